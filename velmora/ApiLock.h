#pragma once

#include "platform/UserLock.h"

#include <string>

// The lock that serialises the pad exports between the user's processes that load the library.
// A holder that does not let go within a few seconds makes the export fail, not hang.
class ApiLock : public platform::UserLock
{
public:
    static constexpr const char* Name = "KMB_PDX_LOCKED_PAD_MUTEX";
    static constexpr std::chrono::seconds Wait{3};

    ApiLock() : UserLock(Name, Wait) {}

    static std::string lockFilePath() { return pathFor(Name); }
};
