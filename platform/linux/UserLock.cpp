#include "platform/UserLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

std::string runtimeFolder()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime == '/' ? runtime : "";
}

std::string fallbackFolder()
{
    return "/tmp/runtime-" + std::to_string(::geteuid());
}

// Another user may have made the fallback folder first: it serves only as this user's own,
// narrowed to 0700 if it was not.
bool isPrivateFolder(const std::string &folder)
{
    ::mkdir(folder.c_str(), 0700);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    const bool own = fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid()
                     && ((st.st_mode & 077) == 0 || ::fchmod(fd, 0700) == 0);
    if (fd >= 0)
        ::close(fd);
    return own;
}

} // namespace

std::string UserLock::pathFor(const std::string &name)
{
    const std::string runtime = runtimeFolder();
    return (runtime.empty() ? fallbackFolder() : runtime) + "/" + name;
}

UserLock::UserLock(const std::string &name, std::chrono::milliseconds wait)
{
    if (runtimeFolder().empty() && !isPrivateFolder(fallbackFolder()))
        return;
    const int fd = ::open(pathFor(name).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // Polled, not waited for: a holder that never lets go costs the caller `wait`, not its life.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_fd = fd;
}

UserLock::~UserLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace platform
