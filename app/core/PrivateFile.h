#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Files of the program's own: 0600 whatever the umask, and never written through a link that
// stands in their place (another user's before the folder was private, or one planted).
class PrivateFile
{
public:
    // A new file with `bytes`, renamed over `path`: a link there is replaced, not followed.
    static bool save(const QString &path, const QByteArray &bytes);
    // The same with the picture as PNG.
    static bool savePng(const QString &path, const QImage &image);
    // At the end of `path`, created if missing; a link there is removed first.
    static bool append(const QString &path, const QByteArray &bytes);
    // Narrows the file at `path` (not a link's target) to 0600.
    static bool narrow(const QString &path);
};
