#include "FileSnapshot.h"

#include <openssl/evp.h>

#include <cerrno>
#include <memory>
#include <unistd.h>
#include <vector>

FileSnapshot::FileSnapshot(const struct stat &seen, const QByteArray &digest)
    : m_seen(seen)
    , m_seenValid(true)
    , m_digest(digest)
{
}

FileSnapshot::FileSnapshot(const struct stat &seen, int bytesFd)
    : m_seen(seen)
    , m_seenValid(true)
    , m_bytesFd(bytesFd)
{
}

bool FileSnapshot::isFile(int fd) const
{
    struct stat now;
    return fstat(fd, &now) == 0 && now.st_dev == m_seen.st_dev && now.st_ino == m_seen.st_ino;
}

void FileSnapshot::expect(const QByteArray &digest)
{
    m_digest = digest;
    m_bytesFd = -1;
    m_seenValid = false;
}

bool FileSnapshot::metadataSame(const struct stat &now) const
{
    const auto same = [](const timespec &a, const timespec &b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
    // Every write moves the change time, and nobody can put it back.
    return m_seenValid && now.st_dev == m_seen.st_dev && now.st_ino == m_seen.st_ino && now.st_size == m_seen.st_size
           && same(now.st_mtim, m_seen.st_mtim) && same(now.st_ctim, m_seen.st_ctim);
}

bool FileSnapshot::holdsSame(int fd)
{
    struct stat now;
    if (fstat(fd, &now) != 0)
        return false;
    if (metadataSame(now))
        return true;
    if (m_digest.isEmpty() && m_bytesFd >= 0)
        m_digest = digestOf(m_bytesFd);
    const QByteArray digest = digestOf(fd);
    if (m_digest.isEmpty() || digest != m_digest)
        return false;
    m_seen = now;
    m_seenValid = true;
    return true;
}

QByteArray FileSnapshot::digestOf(int fd)
{
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return QByteArray();
    std::vector<char> block(1 << 20);
    for (off_t at = 0;;) {
        const ssize_t n = pread(fd, block.data(), block.size(), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || EVP_DigestUpdate(context.get(), block.data(), size_t(n)) != 1)
            return QByteArray();
        if (n == 0)
            break;
        at += n;
    }
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(context.get(), reinterpret_cast<unsigned char *>(digest.data()), &size) != 1)
        return QByteArray();
    digest.resize(int(size));
    return digest;
}
