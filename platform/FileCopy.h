#pragma once

#include <sys/types.h>

namespace platform {

// Bytes from one open file into another, through the kernel where the file systems allow it.
class FileCopy
{
public:
    // The `size` bytes of `from` into the empty file `to`: 0 or the error. Holes stay holes;
    // where the file system shares blocks between files, none are copied.
    static int contents(int from, int to, off_t size);
    // Bytes `start` to `end` of `from` to the same places in `to`: 0 or the error. `*written`
    // counts the bytes that reached `to`, whatever the outcome.
    static int range(int from, int to, off_t start, off_t end, off_t *written = nullptr);
};

} // namespace platform
