/*
 * Takes a stamp of the database file with one stat and a 100-byte header read, and compares stamps
 * field by field; only a known stamp can match.
 */
#include "bookkeeping/logic/JournalStamp.h"

#include <QFile>

#include <array>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool JournalStamp::Matches(const JournalStamp &other) const
{
    // An unknown stamp matches nothing, not even itself.
    return known && other.known && device == other.device && inode == other.inode &&
           size == other.size && modifiedNs == other.modifiedNs && changedNs == other.changedNs &&
           changeCounter == other.changeCounter;
}

namespace {

constexpr char kHeaderMagic[] = "SQLite format 3"; // 16 bytes with its terminating zero
constexpr size_t kHeaderSize = 100;

qint64 Nanoseconds(const struct timespec &t)
{
    return qint64(t.tv_sec) * 1000000000 + qint64(t.tv_nsec);
}

} // namespace

JournalStamp ReadJournalStamp(const Database &database)
{
    JournalStamp stamp;
    const int fd = ::open(QFile::encodeName(database.Path()).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return stamp;
    struct stat st = {};
    std::array<unsigned char, kHeaderSize> header{};
    ssize_t got = -1;
    // Only a regular file is read; anything else leaves got at -1 and the stamp unknown.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        got = ::pread(fd, header.data(), header.size(), 0);
    ::close(fd);
    if (got < 0)
        return stamp;
    // Nothing read: known only when the file is empty, with the counter left at 0.
    if (got == 0) {
        stamp.known = st.st_size == 0; // an empty file is an empty database
    } else {
        if (size_t(got) < kHeaderSize ||
            std::memcmp(header.data(), kHeaderMagic, sizeof kHeaderMagic) != 0)
            return stamp;
        // File format numbers 2 (bytes 18 and 19): write-ahead logging.
        if (header[18] == 2 || header[19] == 2)
            return stamp;
        // The counter is stored big-endian at offsets 24 to 27.
        stamp.changeCounter = quint32(header[24]) << 24 | quint32(header[25]) << 16 |
                              quint32(header[26]) << 8 | quint32(header[27]);
        stamp.known = true;
    }
    // Identity, size and times are filled on both known paths.
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    stamp.size = qint64(st.st_size);
    stamp.modifiedNs = Nanoseconds(st.st_mtim);
    stamp.changedNs = Nanoseconds(st.st_ctim);
    return stamp;
}
