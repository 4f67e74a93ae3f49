#include "platform/ScratchFile.h"

#include "platform/FileReplacement.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <utility>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

int copyRange(int from, int to, off_t start, off_t end)
{
    off_t in = start;
    off_t out = start;
    while (in < end) {
        const ssize_t n = copy_file_range(from, &in, to, &out, size_t(end - in), 0);
        if (n > 0)
            continue;
        if (n == 0)
            return EIO; // the file ended early
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            return errno;
        // File systems that cannot copy between each other: through memory.
        std::vector<char> buffer(1 << 20);
        while (in < end) {
            const ssize_t got = pread(from, buffer.data(), std::min<size_t>(buffer.size(), size_t(end - in)), in);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return got < 0 ? errno : EIO;
            for (ssize_t done = 0; done < got;) {
                const ssize_t put = pwrite(to, buffer.data() + done, size_t(got - done), out);
                if (put < 0 && errno == EINTR)
                    continue;
                if (put <= 0)
                    return put < 0 ? errno : EIO;
                done += put;
                out += put;
            }
            in += got;
        }
    }
    return 0;
}

// Copies the data of `from`, `size` bytes long, into the empty `to`; holes stay holes, and
// where the file system shares blocks between files none are copied.
int copyContents(int from, int to, off_t size)
{
    if (ioctl(to, FICLONE, from) == 0)
        return 0;
    for (off_t at = 0; at < size;) {
        const off_t data = lseek(from, at, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                break; // nothing but a hole up to the end
            return copyRange(from, to, at, size);
        }
        off_t hole = lseek(from, data, SEEK_HOLE);
        if (hole < 0 || hole > size)
            hole = size;
        if (const int error = copyRange(from, to, data, hole))
            return error;
        at = hole;
    }
    return ftruncate(to, size) == 0 ? 0 : errno;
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

int ScratchFile::create(const std::string &folder)
{
    close();
    m_fd = FileReplacement::openNameless(folder);
    m_nameless = m_fd >= 0;
    if (m_nameless)
        return 0;
    if (m_fd != -EOPNOTSUPP && m_fd != -EISDIR)
        return -std::exchange(m_fd, -1);
    // No nameless files here: a name only until it is removed again, the descriptor serves.
    FileReplacement::sweep(folder);
    std::string name;
    m_fd = FileReplacement::namedTemporary(folder, &name);
    if (m_fd < 0)
        return -std::exchange(m_fd, -1);
    unlink(name.c_str());
    return 0;
}

int ScratchFile::copyOf(const std::string &path, const std::string &folder)
{
    int from = -1;
    struct stat info;
    if (const int error = openRegular(path, &from, &info))
        return error;
    int error = create(folder);
    if (!error)
        error = copyContents(from, m_fd, info.st_size);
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

int ScratchFile::copyInto(int to) const
{
    return copyContents(m_fd, to, off_t(size()));
}

int ScratchFile::writeOver(int to) const
{
    const off_t end = off_t(size());
    if (const int error = copyRange(m_fd, to, 0, end))
        return error;
    return ftruncate(to, end) == 0 ? 0 : errno;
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
