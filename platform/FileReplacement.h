#pragma once

#include <functional>
#include <string>
#include <sys/stat.h>

namespace platform {

class ScratchFile;

// Puts complete bytes under a file's name. A file of the program's own, or any other file of one
// name in a folder that takes new files, is replaced by a copy renamed over it, so the name holds
// the old file or the new one and never part of either. A file that must stay the same file (more
// names than one, an access list of its own, an owner or group the copy cannot be given, a folder
// that takes no new file) is written over in place instead, keeping its owner, group, links and
// access lists. Every folder
// written to loses the short-named leftovers of copies of the program that died.
class FileReplacement
{
public:
    explicit FileReplacement(const std::string &path) : m_path(path) {}

    // What the caller decides while the replaced file is held.
    struct Checks {
        // Before anything is written, `fd` open for reading the file about to be replaced: false
        // refuses the replacement with ESTALE. Not called when there is no file yet.
        std::function<bool(int fd)> unchanged;
        // Once the file is to be written over in place, before its first byte: 0, or an error
        // that refuses the replacement with the file unchanged.
        std::function<int()> keepCopy;
    };

    // Each returns 0, or the system's error number; obstacle() then names what stood in the way.
    // Gives a file of the program's own, complete, the name.
    int publish(const ScratchFile &file);
    // Puts a copy of `source` in place of the file that the name leads to through any links, with
    // its owner, group and permissions, or those of a new file. EACCES for a write-protected file,
    // EISDIR for anything but a file, ELOOP for links that lead round in a loop.
    int putCopyOf(const ScratchFile &source, const Checks &checks = {});
    // After success: the file stayed the same file, written over in place.
    bool wroteInPlace() const { return m_inPlace; }

    // The file, folder or link that failed: the name itself unless a link led elsewhere.
    const std::string &obstacle() const { return m_obstacle; }
    // The failure came while the file was written over: it holds neither document whole.
    bool partlyWritten() const { return m_partlyWritten; }

    // An empty file without a name in `folder`, locked, so that a sweep leaves its name alone
    // between link and rename: the descriptor, or minus the error (EOPNOTSUPP or EISDIR where
    // the file system makes none).
    static int openNameless(const std::string &folder);
    // A new file under a short name of its own in `folder`, locked: the descriptor, or minus the error.
    static int namedTemporary(const std::string &folder, std::string *name);
    // Removes the short-named files of copies of the program that died before renaming or removing
    // them: a live maker holds the lock of its own.
    static void sweep(const std::string &folder);
    // Each step that made a file's bytes or name lasting, once taken ("flush", "link", "rename",
    // "flush folder"), for the log.
    static void setTrace(void (*trace)(const char *step, const std::string &path));

private:
    int renameCopyOver(const ScratchFile &source, const std::string &file, const struct stat *replaced);
    int writeInPlace(const ScratchFile &source, const std::string &file, const Checks &checks);
    int failed(int error, const std::string &obstacle);

    std::string m_path;
    std::string m_obstacle;
    bool m_partlyWritten = false;
    bool m_inPlace = false;
};

} // namespace platform
