#include "platform/ScratchFile.h"

#include "platform/FileCopy.h"

#include <cerrno>
#include <fcntl.h>
#include <dirent.h>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Short, so that any name the file system takes can be a target beside it.
constexpr char TemporaryPrefix[] = ".inkwarden-";
constexpr char TemporaryLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t TemporaryLength = 8; // letters after the prefix

std::string temporaryName(const std::string &folder)
{
    static thread_local std::mt19937 random{std::random_device{}()};
    std::string name = folder + "/" + TemporaryPrefix;
    for (size_t i = 0; i < TemporaryLength; ++i)
        name += TemporaryLetters[random() % (sizeof TemporaryLetters - 1)];
    return name;
}

// Only a name made by temporaryName(): a user's own ".inkwarden-notes.txt" is not one.
bool isTemporaryName(const char *name)
{
    const std::string_view text(name), letters(TemporaryLetters);
    const size_t prefix = sizeof TemporaryPrefix - 1;
    return text.size() == prefix + TemporaryLength && text.substr(0, prefix) == TemporaryPrefix
           && text.find_first_not_of(letters, prefix) == std::string_view::npos;
}

// Held while any descriptor of the file is open, and dropped by the system when its maker dies.
bool lockFile(int fd)
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool isNamed(int fd, const std::string &name)
{
    struct stat open, named;
    return fstat(fd, &open) == 0 && lstat(name.c_str(), &named) == 0 && open.st_dev == named.st_dev
           && open.st_ino == named.st_ino;
}

// Readable by the owner alone until its owner gives it the mode it is to have.
constexpr mode_t PrivateMode = 0600;

// An empty file without a name in `folder`, locked, so that a sweep leaves its name alone between
// link and rename: the descriptor, or minus the error (EOPNOTSUPP or EISDIR where the file system
// makes none).
int openNameless(const std::string &folder)
{
    const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, PrivateMode);
    if (fd < 0)
        return -errno;
    lockFile(fd);
    return fd;
}

// A new file under a short name of its own in `folder`, locked: the descriptor, or minus the error.
int namedTemporary(const std::string &folder, std::string *name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = temporaryName(folder);
        const int fd = open(name->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, PrivateMode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -errno;
        }
        // A sweep may have taken it before the lock; a file system without locks has none to take.
        const bool locked = lockFile(fd) || (errno != EAGAIN && errno != EACCES);
        if (locked && isNamed(fd, *name))
            return fd;
        ::close(fd);
    }
    return -EEXIST;
}

// The regular file at `path`, open for reading; a pipe or a device is refused with EINVAL
// without waiting for a writer or for the device.
int openRegular(const std::string &path, int *fd, struct stat *info)
{
    *fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (*fd < 0)
        return errno;
    const int error = fstat(*fd, info) != 0 ? errno : S_ISREG(info->st_mode) ? 0 : EINVAL;
    if (error) {
        ::close(*fd);
        *fd = -1;
    }
    return error;
}

} // namespace

ScratchFile::~ScratchFile()
{
    close();
}

void ScratchFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_nameless = false;
}

int ScratchFile::create(const std::string &folder, std::string *name)
{
    close();
    std::string named;
    if (name)
        name->clear();
    m_fd = openNameless(folder);
    m_nameless = m_fd >= 0;
    if (m_nameless)
        return 0;
    if (m_fd != -EOPNOTSUPP && m_fd != -EISDIR)
        return -std::exchange(m_fd, -1);
    // No nameless files here: a name until its owner renames or removes it.
    m_fd = namedTemporary(folder, &named);
    if (m_fd < 0)
        return -std::exchange(m_fd, -1);
    if (name)
        *name = named;
    else
        unlink(named.c_str()); // the descriptor serves
    return 0;
}

int ScratchFile::link(const std::string &path) const
{
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

int ScratchFile::linkBeside(const std::string &folder, std::string *name) const
{
    int error = EEXIST;
    for (int attempt = 0; error == EEXIST && attempt < 100; ++attempt)
        error = link(*name = temporaryName(folder));
    return error;
}

int ScratchFile::copyOf(const std::string &path, const std::string &folder)
{
    int from = -1;
    struct stat info;
    if (const int error = openRegular(path, &from, &info))
        return error;
    sweep(folder);
    int error = create(folder);
    if (!error)
        error = FileCopy::contents(from, m_fd, info.st_size);
    ::close(from);
    if (error)
        close();
    return error;
}

int ScratchFile::openFile(const std::string &path)
{
    close();
    struct stat info;
    return openRegular(path, &m_fd, &info);
}

void ScratchFile::sweep(const std::string &folder)
{
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent *entry = readdir(dir)) {
        if (!isTemporaryName(entry->d_name))
            continue;
        const std::string name = folder + "/" + entry->d_name;
        const int fd = open(name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info;
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && lockFile(fd) && isNamed(fd, name))
            unlink(name.c_str());
        ::close(fd);
    }
    closedir(dir);
}

int64_t ScratchFile::size() const
{
    struct stat info;
    return fstat(m_fd, &info) == 0 ? int64_t(info.st_size) : -1;
}

bool ScratchFile::readAt(int64_t offset, void *data, size_t size) const
{
    char *bytes = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t n = pread(m_fd, bytes, size, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        offset += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace platform
