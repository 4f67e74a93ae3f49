// Preloaded: O_TMPFILE is refused as by a network folder or a FAT stick; with NONAMELESS_KILL_AT_FLUSH=N
// the program is killed at its Nth fdatasync, when a file about to take a name is there.
// NONAMELESS_SLOW_FILE=PATH paces each write into the file PATH names as a busy network folder would:
// at most 4 KiB, then 5 ms asleep (NONAMELESS_SLOW_MS=M: M ms); NONAMELESS_KILL_AT_WRITE=N kills the
// program before the Nth such write, NONAMELESS_FAIL_AT_WRITE=N fails it with EIO.
// NONAMELESS_CREATED=LOG gets a line "MODE NAME" (octal) for each file open makes, its mode at that moment.
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int number(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::atoi(value) : 0;
}

// How much of `size` bytes to write into `fd` now: all, unless it is the paced file; -1: fail.
ssize_t paced(int fd, size_t size)
{
    static int writes = 0;
    const char *slow = std::getenv("NONAMELESS_SLOW_FILE");
    struct stat file, named;
    if (!slow || fstat(fd, &file) != 0 || stat(slow, &named) != 0 || file.st_ino != named.st_ino || file.st_dev != named.st_dev)
        return ssize_t(size);
    if (++writes == number("NONAMELESS_KILL_AT_WRITE"))
        std::raise(SIGKILL);
    if (writes == number("NONAMELESS_FAIL_AT_WRITE"))
        return errno = EIO, -1;
    usleep(useconds_t(std::getenv("NONAMELESS_SLOW_MS") ? number("NONAMELESS_SLOW_MS") : 5) * 1000);
    return ssize_t(size < 4096 ? size : 4096);
}

} // namespace

extern "C" int open(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(args, int)) : 0;
    va_end(args);
    if ((flags & O_TMPFILE) == O_TMPFILE)
        return errno = EOPNOTSUPP, -1;
    const auto opened = reinterpret_cast<int (*)(const char *, int, ...)>(dlsym(RTLD_NEXT, "open"));
    const int fd = opened(path, flags, mode);
    const char *log = std::getenv("NONAMELESS_CREATED");
    struct stat info;
    if (fd >= 0 && (flags & O_CREAT) && log && fstat(fd, &info) == 0) {
        const int to = opened(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        dprintf(to, "%o %s\n", unsigned(info.st_mode & 07777), path);
        close(to);
    }
    return fd;
}

extern "C" int fdatasync(int fd)
{
    static int calls = 0;
    const char *killAt = std::getenv("NONAMELESS_KILL_AT_FLUSH");
    if (killAt && ++calls == std::atoi(killAt))
        std::raise(SIGKILL);
    return reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"))(fd);
}

extern "C" ssize_t pwrite(int fd, const void *data, size_t size, off_t at)
{
    const ssize_t now = paced(fd, size);
    using Write = ssize_t (*)(int, const void *, size_t, off_t);
    return now < 0 ? now : reinterpret_cast<Write>(dlsym(RTLD_NEXT, "pwrite"))(fd, data, size_t(now), at);
}

extern "C" ssize_t copy_file_range(int from, off_t *in, int to, off_t *out, size_t size, unsigned flags)
{
    using Copy = ssize_t (*)(int, off_t *, int, off_t *, size_t, unsigned);
    const ssize_t now = paced(to, size);
    return now < 0 ? now : reinterpret_cast<Copy>(dlsym(RTLD_NEXT, "copy_file_range"))(from, in, to, out, size_t(now), flags);
}
