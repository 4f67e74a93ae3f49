#pragma once

#include "Velmora.h"
#include "platform/UserLock.h"

#include <string>

// The lock that serialises the pad exports between the user's processes that load the library.
// A holder that does not let go within a few seconds makes the export fail, not hang.
class ApiLock : public platform::UserLock
{
public:
    static constexpr const char* Name = VELMORA_LOCK_NAME;
    static constexpr std::chrono::milliseconds Wait{VELMORA_LOCK_WAIT_MS};

    ApiLock() : UserLock(Name, Wait) {}

    static std::string lockFilePath() { return pathFor(Name); }
};
