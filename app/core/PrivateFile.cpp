#include "PrivateFile.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Regular, this user's, and readable by no one else.
bool keptPrivate(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
           && ((st.st_mode & 07777) == 0600 || ::fchmod(fd, 0600) == 0);
}

} // namespace

bool PrivateFile::save(const QString &path, const QByteArray &bytes)
{
    // Made 0600 whatever the umask.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush()
        || std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    file.setAutoRemove(false);
    return true;
}

bool PrivateFile::savePng(const QString &path, const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    return buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG") && save(path, png);
}

bool PrivateFile::append(const QString &path, const QByteArray &bytes)
{
    const QByteArray local = QFile::encodeName(path);
    // Non-blocking: a pipe in its place must not hold the caller up.
    const int flags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(local.constData(), flags, 0600);
    if (fd < 0 && errno == ELOOP && ::unlink(local.constData()) == 0)
        fd = ::open(local.constData(), flags, 0600);
    if (fd < 0)
        return false;
    QFile file;
    if (!keptPrivate(fd) || !file.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return file.write(bytes) == bytes.size() && file.flush();
}

bool PrivateFile::narrow(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const bool narrowed = fd >= 0 && keptPrivate(fd);
    if (fd >= 0)
        ::close(fd);
    return narrowed;
}
