#include "platform/FileReplacement.h"

#include "platform/ScratchFile.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform {

namespace {

void (*s_trace)(const char *, const std::string &) = nullptr;

void traced(const char *step, const std::string &path)
{
    if (s_trace)
        s_trace(step, path);
}

std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file `path` names through any chain of links; itself when it is none, or names nothing yet.
int followLinks(const std::string &path, std::string *real)
{
    *real = path;
    for (int hops = 0; hops <= 40; ++hops) {
        char target[PATH_MAX];
        const ssize_t n = readlink(real->c_str(), target, sizeof target);
        if (n < 0)
            return errno == EINVAL || errno == ENOENT ? 0 : errno;
        if (size_t(n) == sizeof target)
            return ENAMETOOLONG;
        const std::string next(target, size_t(n));
        *real = next.front() == '/' ? next : folderOf(*real) + "/" + next;
    }
    return ELOOP;
}

// Short, so that any name the file system takes can be a target beside it.
constexpr char TemporaryPrefix[] = ".inkwarden-";

std::string temporaryName(const std::string &folder)
{
    static thread_local std::mt19937 random{std::random_device{}()};
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = folder + "/" + TemporaryPrefix;
    for (int i = 0; i < 8; ++i)
        name += letters[random() % (sizeof letters - 1)];
    return name;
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

int flushData(int fd, const std::string &path)
{
    if (fdatasync(fd) != 0)
        return errno;
    traced("flush", path);
    return 0;
}

int flushFolder(const std::string &folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // Some file systems flush a folder with its files, and refuse to be asked.
    const int error = fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    if (!error)
        traced("flush folder", folder);
    return error;
}

int renamed(const std::string &from, const std::string &to)
{
    if (rename(from.c_str(), to.c_str()) != 0)
        return errno;
    traced("rename", to);
    return 0;
}

// Gives the nameless file `fd` the name `path`: at once when it is new, else a short name of its
// own beside it first, renamed over it.
int linkNameless(int fd, const std::string &path)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const auto link = [&self](const std::string &name) {
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
            return errno;
        traced("link", name);
        return 0;
    };
    int error = link(path);
    if (error != EEXIST)
        return error;
    std::string name;
    for (int attempt = 0; (error = link(name = temporaryName(folderOf(path)))) == EEXIST && attempt < 100; ++attempt) {
    }
    if (!error && (error = renamed(name, path)) != 0)
        unlink(name.c_str());
    return error;
}

// Entries beyond the owner, group and others, which the permissions alone cannot carry over.
bool hasAccessList(const std::string &file)
{
    return getxattr(file.c_str(), "system.posix_acl_access", nullptr, 0) > 0;
}

// The replaced file's owner and group, then its permissions (a change of owner drops set-id bits).
int keepOwnerAndMode(int fd, const struct stat &replaced)
{
    struct stat made;
    if (fstat(fd, &made) != 0)
        return errno;
    if ((made.st_uid != replaced.st_uid || made.st_gid != replaced.st_gid)
        && fchown(fd, replaced.st_uid, replaced.st_gid) != 0)
        return errno;
    return fchmod(fd, replaced.st_mode & 07777) == 0 ? 0 : errno;
}

} // namespace

void FileReplacement::setTrace(void (*trace)(const char *step, const std::string &path))
{
    s_trace = trace;
}

int FileReplacement::publish(const ScratchFile &file)
{
    const std::string folder = folderOf(m_path);
    sweep(folder);
    if (!file.nameless())
        return failed(renameCopyOver(file, m_path, nullptr), m_path);
    int error = flushData(file.fd(), m_path);
    if (!error)
        error = linkNameless(file.fd(), m_path);
    if (!error)
        error = flushFolder(folder);
    return failed(error, m_path);
}

int FileReplacement::putCopyOf(const ScratchFile &source, const Checks &checks)
{
    std::string file;
    if (const int error = followLinks(m_path, &file))
        return failed(error, m_path);
    const std::string folder = folderOf(file);
    sweep(folder);
    struct stat replaced;
    if (stat(file.c_str(), &replaced) != 0) {
        if (errno != ENOENT)
            return failed(errno, file);
        const int error = renameCopyOver(source, file, nullptr);
        return failed(error, error == EACCES || error == EPERM ? folder : file);
    }
    if (!S_ISREG(replaced.st_mode))
        return failed(EISDIR, file);
    if (checks.unchanged) {
        const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const bool same = fd >= 0 && checks.unchanged(fd);
        if (fd >= 0)
            ::close(fd);
        if (!same)
            return failed(ESTALE, file);
    }
    // Renaming over it would succeed even when the file itself is write-protected.
    if (!(replaced.st_mode & S_IWUSR) || access(file.c_str(), W_OK) != 0)
        return failed(EACCES, file);
    // Each of its names is to hold the new document; an access list of its own is not copied.
    if (replaced.st_nlink > 1 || hasAccessList(file))
        return writeInPlace(source, file, checks);
    const int error = renameCopyOver(source, file, &replaced);
    // The folder takes no new file, or the copy cannot be given the owner and group: the file itself.
    if (error == EACCES || error == EPERM)
        return writeInPlace(source, file, checks);
    return failed(error, file);
}

// A copy of `source`, flushed under no name or a short one of its own beside `file`, then renamed
// over it; `replaced` (none for a new file) gives the owner, group and permissions.
int FileReplacement::renameCopyOver(const ScratchFile &source, const std::string &file, const struct stat *replaced)
{
    const std::string folder = folderOf(file);
    std::string name;
    int fd = openNameless(folder);
    if (fd == -EOPNOTSUPP || fd == -EISDIR)
        fd = namedTemporary(folder, &name);
    if (fd < 0)
        return -fd;
    const ScratchFile copy(fd);
    int error = replaced ? keepOwnerAndMode(fd, *replaced) : 0;
    if (!error)
        error = source.copyInto(fd);
    if (!error)
        error = flushData(fd, file);
    if (!error)
        error = name.empty() ? linkNameless(fd, file) : renamed(name, file);
    if (error && !name.empty())
        unlink(name.c_str());
    return error ? error : flushFolder(folder);
}

// The signed document is complete and flushed elsewhere before this begins.
int FileReplacement::writeInPlace(const ScratchFile &source, const std::string &file, const Checks &checks)
{
    const int fd = open(file.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failed(errno, file);
    struct stat opened;
    int error = fstat(fd, &opened) != 0 ? errno : S_ISREG(opened.st_mode) ? 0 : EISDIR;
    if (!error && checks.keepCopy)
        error = checks.keepCopy();
    if (!error) {
        m_partlyWritten = true;
        error = source.writeOver(fd);
    }
    if (!error)
        error = flushData(fd, file);
    ::close(fd);
    if (!error)
        m_partlyWritten = false;
    m_inPlace = !error;
    return failed(error, file);
}

int FileReplacement::failed(int error, const std::string &obstacle)
{
    if (error)
        m_obstacle = obstacle == m_path ? std::string() : obstacle;
    return error;
}

int FileReplacement::openNameless(const std::string &folder)
{
    const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0)
        return -errno;
    lockFile(fd);
    return fd;
}

int FileReplacement::namedTemporary(const std::string &folder, std::string *name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = temporaryName(folder);
        const int fd = open(name->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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

void FileReplacement::sweep(const std::string &folder)
{
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent *entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, TemporaryPrefix, sizeof TemporaryPrefix - 1) != 0)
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

} // namespace platform
