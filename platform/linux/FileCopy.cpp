#include "platform/FileCopy.h"

#include <algorithm>
#include <cerrno>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace platform {

int FileCopy::range(int from, int to, off_t start, off_t end, off_t *written)
{
    off_t in = start;
    off_t out = start;
    const auto reached = [&] {
        if (written)
            *written = out - start;
    };
    reached();
    while (in < end) {
        const ssize_t n = copy_file_range(from, &in, to, &out, size_t(end - in), 0);
        reached();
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
                reached();
            }
            in += got;
        }
    }
    return 0;
}

int FileCopy::contents(int from, int to, off_t size)
{
    if (ioctl(to, FICLONE, from) == 0)
        return 0;
    for (off_t at = 0; at < size;) {
        const off_t data = lseek(from, at, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                break; // nothing but a hole up to the end
            return range(from, to, at, size);
        }
        off_t hole = lseek(from, data, SEEK_HOLE);
        if (hole < 0 || hole > size)
            hole = size;
        if (const int error = range(from, to, data, hole))
            return error;
        at = hole;
    }
    return ftruncate(to, size) == 0 ? 0 : errno;
}

} // namespace platform
