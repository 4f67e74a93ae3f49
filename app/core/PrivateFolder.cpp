#include "PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// At or below one of the program's per-user folders. Without an application name (at exit)
// those are the user's shared folders, which are never the program's.
bool isOwn(const QString &folder)
{
    const std::pair<QStandardPaths::StandardLocation, QStandardPaths::StandardLocation> places[] = {
        {QStandardPaths::AppDataLocation, QStandardPaths::GenericDataLocation},
        {QStandardPaths::AppConfigLocation, QStandardPaths::GenericConfigLocation},
        {QStandardPaths::CacheLocation, QStandardPaths::GenericCacheLocation},
    };
    for (const auto &[own, shared] : places) {
        const QString root = QDir::cleanPath(QStandardPaths::writableLocation(own));
        if (root != QDir::cleanPath(QStandardPaths::writableLocation(shared))
            && (folder == root || folder.startsWith(root + QLatin1Char('/'))))
            return true;
    }
    return false;
}

// An open folder of the program's own: this user's, and 0700 if it was not.
bool keptPrivate(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && ((st.st_mode & 07777) == 0700 || ::fchmod(fd, 0700) == 0);
}

} // namespace

QString PrivateFolder::make(const QString &path)
{
    const QString folder = QDir::cleanPath(QDir(path).absolutePath());
    int at = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    QString walked;
    // Each folder is opened from its parent: what was checked is what the next step goes into.
    for (const QString &name : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (at < 0)
            return QString();
        walked += QLatin1Char('/') + name;
        const bool own = isOwn(walked);
        const QByteArray local = QFile::encodeName(name);
        const int flags = O_DIRECTORY | O_CLOEXEC | (own ? O_RDONLY | O_NOFOLLOW : O_PATH);
        int next = ::openat(at, local.constData(), flags);
        if (next < 0 && errno == ENOENT && (::mkdirat(at, local.constData(), 0700) == 0 || errno == EEXIST))
            next = ::openat(at, local.constData(), flags);
        ::close(at);
        at = next;
        if (own && at >= 0 && !keptPrivate(at)) {
            ::close(at);
            at = -1;
        }
    }
    if (at < 0)
        return QString();
    ::close(at);
    return folder;
}
