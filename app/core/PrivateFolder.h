#pragma once

#include <QString>

// The program's folders hold documents, signatures and fingerprints: only their owner may
// enter them, whatever the umask or the mode of the folders above.
class PrivateFolder
{
public:
    // Makes `path` with its missing parents, each 0700. The part of it that is the program's
    // own (its per-user data, settings and cache folders and what lies in them) must be
    // folders of this user's, reached through no link; those an earlier run left open are
    // narrowed to 0700. Returns the clean absolute path, or an empty text when it cannot be had.
    static QString make(const QString &path);
};
