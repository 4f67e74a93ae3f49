#include "platform/FileReplacement.h"

#include "platform/FileCopy.h"
#include "platform/ScratchFile.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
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

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The system's own rule for sticky folders that others may write into: a link there leads on only
// when it is the follower's own or the folder owner's. This program follows links itself, so the
// system never gets to apply it.
bool followable(const std::string &link, const struct stat &info)
{
    struct stat folder;
    if (stat(folderOf(link).c_str(), &folder) != 0)
        return true; // the link was just read there; what it leads to fails on its own
    const bool shared = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || info.st_uid == geteuid() || info.st_uid == folder.st_uid;
}

// The file `path` names through any chain of links, itself when it is none or names nothing yet;
// on EACCES `real` is the link not followed.
int followLinks(const std::string &path, std::string *real)
{
    *real = path;
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat info;
        if (lstat(real->c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return 0; // what is missing or refused here, the steps that follow tell
        if (!followable(*real, info))
            return EACCES;
        char target[PATH_MAX];
        const ssize_t n = readlink(real->c_str(), target, sizeof target);
        if (n < 0)
            return errno;
        if (size_t(n) == sizeof target)
            return ENAMETOOLONG;
        const std::string next(target, size_t(n));
        *real = next.front() == '/' ? next : folderOf(*real) + "/" + next;
    }
    return ELOOP;
}

// Another save may hold the file this long, looked at again at every pause; the wait runs where
// the operator asked for the save, so it never waits unbounded.
constexpr auto LockWait = std::chrono::seconds(10);
constexpr auto LockPause = std::chrono::milliseconds(25);
constexpr int LockAttempts = 20; // files put in its place by other saves meanwhile

// A lock of the open file description, which other processes and network file systems honour:
// 0, or EWOULDBLOCK while another save still held it at `deadline`.
int waitForLock(int fd, std::chrono::steady_clock::time_point deadline)
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    while (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        if (errno != EAGAIN && errno != EACCES)
            return 0; // a file system without locks: there is none to wait for
        if (std::chrono::steady_clock::now() >= deadline)
            return EWOULDBLOCK;
        std::this_thread::sleep_for(LockPause);
    }
    return 0;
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

// Gives the nameless `file` the name `path`: at once when it is new, else a short name of its own
// beside it first, renamed over it.
int linkNameless(const ScratchFile &file, const std::string &path)
{
    int error = file.link(path);
    if (!error)
        traced("link", path);
    if (error != EEXIST)
        return error;
    std::string name;
    if ((error = file.linkBeside(folderOf(path), &name)) != 0)
        return error;
    traced("link", name);
    if ((error = renamed(name, path)) != 0)
        unlink(name.c_str());
    return error;
}

// Entries beyond the owner, group and others, which the permissions alone cannot carry over; a
// list that cannot be read may be there all the same.
bool mayHaveAccessList(int fd)
{
    const ssize_t size = fgetxattr(fd, "system.posix_acl_access", nullptr, 0);
    return size > 0 || (size < 0 && errno != ENODATA && errno != EOPNOTSUPP);
}

// What a file made in `folder` gets when its maker asks for 0666: the system applies the folder's
// default access list where it has one, the umask where not, so it is asked with a nameless file
// dropped at once. Where it makes none, the umask (read where reading it changes nothing for the
// other threads).
mode_t newFileMode(const std::string &folder)
{
    const int probe = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    struct stat made;
    const bool asked = probe >= 0 && fstat(probe, &made) == 0;
    if (probe >= 0)
        ::close(probe);
    if (asked)
        return made.st_mode & 0666;
    unsigned mask = 022;
    if (FILE *status = fopen("/proc/self/status", "re")) {
        char line[256];
        while (fgets(line, sizeof line, status) && sscanf(line, "Umask: %o", &mask) != 1) {
        }
        fclose(status);
    }
    return 0666 & ~mode_t(mask);
}

bool refusesNewNames(int error)
{
    return error == EACCES || error == EPERM;
}

} // namespace

void FileReplacement::setTrace(void (*trace)(const char *step, const std::string &path))
{
    s_trace = trace;
}

int FileReplacement::publish(const ScratchFile &file)
{
    const std::string folder = folderOf(m_path);
    ScratchFile::sweep(folder);
    bool mustStay = false;
    if (!file.nameless())
        return renameCopyOver(file, m_path, nullptr, 0600, &mustStay);
    if (const int error = flushData(file.fd(), m_path))
        return failed(error, m_path, Obstacle::File);
    if (const int error = linkNameless(file, m_path))
        return refusesNewNames(error) ? failed(error, folder, Obstacle::Folder) : failed(error, m_path, Obstacle::File);
    if (const int error = flushFolder(folder))
        return failed(error, folder, Obstacle::Folder);
    return 0;
}

int FileReplacement::putCopyOf(const ScratchFile &source, const Checks &checks)
{
    m_partlyWritten = m_leftUnchanged = m_wroteInPlace = false;
    std::string file;
    if (const int error = followLinks(m_path, &file))
        return failed(error, error == EACCES ? file : m_path, Obstacle::Link);
    const std::string folder = folderOf(file);
    // A missing folder is told by the name when it is the name's own, else by the folder a link led into.
    struct stat info;
    if (const int error = stat(folder.c_str(), &info) != 0 ? errno : S_ISDIR(info.st_mode) ? 0 : ENOTDIR)
        return failed(error, file == m_path ? m_path : folder, Obstacle::Folder);
    ScratchFile::sweep(folder);
    return replaceLocked(source, file, checks);
}

// Locks the file that is there, checks it, replaces it and lets it go; a file put in its place
// meanwhile by another save is locked in turn.
int FileReplacement::replaceLocked(const ScratchFile &source, const std::string &file, const Checks &checks)
{
    const auto deadline = std::chrono::steady_clock::now() + LockWait;
    for (int attempt = 0; attempt < LockAttempts; ++attempt) {
        struct stat info;
        if (lstat(file.c_str(), &info) != 0) {
            bool mustStay = false;
            return errno == ENOENT ? renameCopyOver(source, file, nullptr, newFileMode(folderOf(file)), &mustStay)
                                   : failed(errno, file, Obstacle::File);
        }
        if (S_ISDIR(info.st_mode))
            return failed(EISDIR, file, Obstacle::Folder);
        if (!S_ISREG(info.st_mode))
            return failed(EINVAL, file, Obstacle::Special);
        // Renaming over it would succeed even when the file itself is write-protected.
        if (!(info.st_mode & S_IWUSR))
            return failed(EACCES, file, Obstacle::File);
        const int fd = open(file.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT || errno == ELOOP)
                continue; // taken away or replaced by a link meanwhile: looked at again
            return failed(errno, file, Obstacle::File);
        }
        int error = waitForLock(fd, deadline);
        struct stat named;
        if (!error && (fstat(fd, &info) != 0 || lstat(file.c_str(), &named) != 0 || !sameFile(info, named))) {
            ::close(fd);
            continue; // another save renamed its file over this one while it was waited for
        }
        if (!error && checks.unchanged && !checks.unchanged(fd))
            error = ESTALE;
        if (error) {
            ::close(fd);
            return failed(error, file, Obstacle::File);
        }
        // Each of its names is to hold the new document; an access list of its own is not copied.
        bool mustStay = info.st_nlink > 1 || mayHaveAccessList(fd);
        if (!mustStay)
            error = renameCopyOver(source, file, &info, info.st_mode & 07777, &mustStay);
        if (mustStay)
            error = writeInPlace(source, fd, file, checks);
        ::close(fd); // and with it the lock
        return error;
    }
    return failed(EWOULDBLOCK, file, Obstacle::File);
}

// A copy of `source`, its owner's alone until it is complete and flushed, then given `mode` and
// renamed over `file`; `replaced` (none for a new file) gives the owner and group.
// `mustStay`: the folder takes no new name, or the copy cannot be given the owner and group.
int FileReplacement::renameCopyOver(const ScratchFile &source, const std::string &file, const struct stat *replaced,
                                    mode_t mode, bool *mustStay)
{
    const std::string folder = folderOf(file);
    // Where the folder refuses a new name, a new file cannot be made and an old one stays itself.
    const auto refused = [&](int error) {
        *mustStay = refusesNewNames(error);
        return *mustStay && !replaced ? failed(error, folder, Obstacle::Folder) : failed(error, file, Obstacle::File);
    };
    std::string name;
    ScratchFile copy;
    if (const int error = copy.create(folder, &name))
        return refused(error);
    const auto unnamed = [&name](int error) {
        if (!name.empty())
            unlink(name.c_str());
        return error;
    };
    const int fd = copy.fd();
    // The owner and group at once; nobody else may read the copy before it has its mode.
    struct stat made;
    if (replaced && fstat(fd, &made) == 0 && (made.st_uid != replaced->st_uid || made.st_gid != replaced->st_gid)
        && fchown(fd, replaced->st_uid, replaced->st_gid) != 0) {
        const int error = errno;
        *mustStay = error == EPERM;
        return unnamed(failed(error, file, Obstacle::File));
    }
    int error = FileCopy::contents(source.fd(), fd, off_t(source.size()));
    if (!error)
        error = flushData(fd, file);
    // Complete and flushed: now its mode (after the owner, whose change drops set-id bits).
    if (!error && fchmod(fd, mode) != 0)
        error = errno;
    if (error)
        return unnamed(failed(error, file, Obstacle::File));
    if ((error = name.empty() ? linkNameless(copy, file) : renamed(name, file)) != 0)
        return unnamed(refused(error));
    return failed(flushFolder(folder), folder, Obstacle::Folder);
}

// Over `file`, open as `fd` and locked: room for the whole document first, so that a full disk
// leaves the file as it was; then the caller's copy; then the bytes, the end and a flush.
int FileReplacement::writeInPlace(const ScratchFile &source, int fd, const std::string &file, const Checks &checks)
{
    const off_t end = off_t(source.size());
    int error = end > 0 && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, end) != 0 && errno != EOPNOTSUPP ? errno : 0;
    if (!error && checks.keepCopy)
        error = checks.keepCopy();
    if (error) {
        m_leftUnchanged = true;
        return failed(error, file, Obstacle::File);
    }
    off_t written = 0;
    error = FileCopy::range(source.fd(), fd, 0, end, &written);
    if (!error && ftruncate(fd, end) != 0)
        error = errno;
    if (!error)
        error = flushData(fd, file);
    if (error) {
        m_partlyWritten = written > 0;
        m_leftUnchanged = !m_partlyWritten;
        return failed(error, file, Obstacle::File);
    }
    m_wroteInPlace = true;
    return 0;
}

int FileReplacement::failed(int error, const std::string &obstacle, Obstacle kind)
{
    if (error) {
        m_obstacle = obstacle;
        m_kind = kind;
    }
    return error;
}

} // namespace platform
