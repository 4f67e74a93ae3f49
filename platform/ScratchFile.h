#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// A file of this process's own, readable by its owner alone, that has no name while it is written,
// so nothing of it is left behind however the process ends; once complete it may take a name
// (FileReplacement). Where the file system makes no nameless files it has a short name of its
// own, locked while its maker lives, so that a sweep of the folder removes only the dead's. Also a
// private copy of a document taken when it is opened, which no later change of the file on disk
// reaches, or the document's file itself where there is no room for one.
class ScratchFile
{
public:
    ScratchFile() = default;
    // Takes over a descriptor open for reading (and writing, for a file to be written).
    explicit ScratchFile(int fd) : m_fd(fd) {}
    ScratchFile(const ScratchFile &) = delete;
    ScratchFile &operator=(const ScratchFile &) = delete;
    ~ScratchFile();

    // Each returns 0, or the system's error number with nothing created; a file at `path`
    // that is not a regular file gives EINVAL at once, whoever holds its other end.
    // An empty file in `folder`. With `name`, a file that could not be made without a name
    // keeps its short name there (empty for a nameless one), for its owner to rename or remove.
    int create(const std::string &folder, std::string *name = nullptr);
    // A copy in `folder` of the regular file at `path` as it is now; holes stay holes.
    int copyOf(const std::string &path, const std::string &folder);
    // The regular file at `path` itself, for reading.
    int openFile(const std::string &path);

    int fd() const { return m_fd; }
    // Made by create() without a name: a name can be given to it.
    bool nameless() const { return m_nameless; }
    // Gives the nameless file the name `path`: 0 or the error (EEXIST when the name is taken).
    int link(const std::string &path) const;
    // Gives the nameless file a short name of its own in `folder`, which a sweep leaves alone
    // while this file is open, for its owner to rename: 0 or the error.
    int linkBeside(const std::string &folder, std::string *name) const;
    int64_t size() const;
    // False unless all of `size` bytes at `offset` were read.
    bool readAt(int64_t offset, void *data, size_t size) const;

    // Removes the short-named files in `folder` of copies of the program that died before
    // renaming or removing them: a live maker holds the lock of its own. Nothing else is touched.
    static void sweep(const std::string &folder);

private:
    void close();

    int m_fd = -1;
    bool m_nameless = false;
};

} // namespace platform
