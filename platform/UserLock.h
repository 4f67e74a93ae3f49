#pragma once

#include <chrono>
#include <string>

namespace platform {

// An exclusive lock shared by the processes of this user alone: a flock on a file of the given
// name in the user's runtime folder, where no other user can create or hold it. Held from
// construction to destruction; the system drops it when the holder dies. Separate objects
// exclude each other, also within one process.
class UserLock {
public:
    // Waits at most `wait` for a holder to let go.
    UserLock(const std::string &name, std::chrono::milliseconds wait);
    ~UserLock();
    UserLock(const UserLock &) = delete;
    UserLock &operator=(const UserLock &) = delete;

    bool held() const { return m_fd >= 0; }

    // "$XDG_RUNTIME_DIR/NAME"; without that variable "/tmp/runtime-UID/NAME", whose folder is
    // made 0700 and serves only while it is this user's and reached through no link.
    static std::string pathFor(const std::string &name);

private:
    int m_fd = -1;
};

} // namespace platform
