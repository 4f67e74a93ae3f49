#pragma once

#include <functional>
#include <string>
#include <sys/stat.h>

namespace platform {

class ScratchFile;

// The kind of thing a failed replacement names.
enum class Obstacle {
    File,    // the file replaced or made
    Folder,  // the folder the file is in, or a folder where a file was to be
    Link,    // a link on the way to the file
    Special, // not a regular file: a pipe, a device or a socket
};

// Puts complete bytes under a file's name. A file of the program's own, or any other file of one
// name in a folder that takes new files, is replaced by a copy renamed over it, so the name holds
// the old file or the new one and never part of either. A file that must stay the same file (more
// names than one, an access list of its own, an owner or group the copy cannot be given, a folder
// that takes no new file) is written over in place instead, keeping its owner, group, links and
// access lists. Either way a lock on the replaced file, which other copies of the program wait
// for, keeps one save at a time on it. The folder written to loses the short-named leftovers of
// copies of the program that died.
class FileReplacement
{
public:
    // What the caller decides while the replaced file is held.
    struct Checks {
        // With the lock held on the file about to be replaced, before anything is written: `fd` is
        // open for reading it from its start. False refuses the replacement with ESTALE. Unset: no
        // check. Not called when there is no file yet.
        std::function<bool(int fd)> unchanged;
        // Called once the in-place write is certain, before its first byte is written: 0, or an
        // error number that refuses the replacement with the file unchanged. Unset: nothing kept.
        std::function<int()> keepCopy;
    };

    explicit FileReplacement(const std::string &path) : m_path(path) {}

    // Each returns 0, or the system's error number; obstacle() and obstacleKind() then tell what
    // stood in the way.
    // Gives a file of the program's own, complete, the name; it stays its owner's alone.
    int publish(const ScratchFile &file);
    // Puts a copy of `source` in place of the file that the name leads to through any links, with
    // its owner, group and permissions, or those of a new file. Beside the usual errors: EACCES
    // for a write-protected file, or (on a Link) for a link that another user made in a sticky
    // folder others may write into, which the system's own rule would not follow either; EISDIR
    // for a folder; EINVAL (on a Special) for a pipe or a device; ELOOP for links that lead round
    // in a loop; EWOULDBLOCK when another save held the file past the wait; ESTALE when
    // `checks.unchanged` refused.
    int putCopyOf(const ScratchFile &source, const Checks &checks = {});

    // After success: the file stayed the same file and was written over in place.
    bool wroteInPlace() const { return m_wroteInPlace; }
    // After failure: the file, folder or link that failed, named as the system knows it.
    const std::string &obstacle() const { return m_obstacle; }
    Obstacle obstacleKind() const { return m_kind; }
    // The failure came while the file was written over: it holds neither document whole.
    bool partlyWritten() const { return m_partlyWritten; }
    // The failure came on the way to writing over the file in place, before a byte of it changed.
    bool leftUnchanged() const { return m_leftUnchanged; }

    // Each step that made a file's bytes or name lasting, once taken ("flush", "link", "rename",
    // "flush folder"), for the log.
    static void setTrace(void (*trace)(const char *step, const std::string &path));

private:
    int replaceLocked(const ScratchFile &source, const std::string &file, const Checks &checks);
    int renameCopyOver(const ScratchFile &source, const std::string &file, const struct stat *replaced, mode_t mode,
                       bool *mustStay);
    int writeInPlace(const ScratchFile &source, int fd, const std::string &file, const Checks &checks);
    int failed(int error, const std::string &obstacle, Obstacle kind);

    std::string m_path;
    std::string m_obstacle;
    Obstacle m_kind = Obstacle::File;
    bool m_partlyWritten = false;
    bool m_leftUnchanged = false;
    bool m_wroteInPlace = false;
};

} // namespace platform
