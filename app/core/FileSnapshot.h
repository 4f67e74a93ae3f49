#pragma once

#include <QByteArray>

#include <sys/stat.h>

// What a file held when it was last seen. Its metadata moves for many reasons that change no
// byte (a chmod, a new link, a rename, an access list), and a rewrite can put its times back:
// metadata that stayed put means the same file, metadata that moved is settled by the bytes.
class FileSnapshot
{
public:
    FileSnapshot() = default;
    // A file seen with the metadata `seen`, its bytes being those of `digest`.
    FileSnapshot(const struct stat &seen, const QByteArray &digest);
    // The same, its bytes those of the file open at `bytesFd` (a private copy of them), read only
    // when first needed: `bytesFd` must stay open and unchanged.
    FileSnapshot(const struct stat &seen, int bytesFd);

    // From now on the file is to hold bytes of this digest, whatever its metadata says.
    void expect(const QByteArray &digest);
    // The file open at `fd` holds the bytes seen; once shown by its bytes, its metadata as it is
    // now counts as seen.
    bool holdsSame(int fd);
    // The file open at `fd` is the one seen (or the one last shown by its bytes).
    bool isFile(int fd) const;

    // SHA-256 of the bytes of the file open at `fd`, read from its start; empty when unreadable.
    static QByteArray digestOf(int fd);

private:
    bool metadataSame(const struct stat &now) const;

    struct stat m_seen = {};
    bool m_seenValid = false; // the metadata is still what the bytes were seen with
    int m_bytesFd = -1;
    QByteArray m_digest;
};
