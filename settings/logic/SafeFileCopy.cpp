#include "settings/logic/SafeFileCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where a path really lies, its symbolic links followed; empty when it
// cannot be resolved. realpath() hands back a buffer we must free.
QByteArray RealPath(const QByteArray &path)
{
    const std::unique_ptr<char, decltype(&::free)> real(::realpath(path.constData(), nullptr),
                                                        &::free);
    return real ? QByteArray(real.get()) : QByteArray();
}

CopyWriteFn &WriteFunction()
{
    static CopyWriteFn fn;
    return fn;
}

ssize_t WriteSome(int fd, const void *buffer, size_t size)
{
    if (const CopyWriteFn &fn = WriteFunction())
        return fn(fd, buffer, size);
    return ::write(fd, buffer, size);
}

CopyResult Fail(int err)
{
    CopyError kind = CopyError::Other;
    switch (err) {
    case EEXIST:
        kind = CopyError::TargetExists;
        break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        kind = CopyError::NoSpace;
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        kind = CopyError::NoPermission;
        break;
    default:
        break;
    }
    return {kind, err};
}

// Closes a descriptor when it goes out of scope.
class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    // Closes now and reports the close's own error (NFS reports late write
    // failures there).
    int close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd >= 0 ? ::close(fd) : 0;
    }

private:
    int m_fd;
};

// Removes the temporary file unless the copy got to its rename.
class TempGuard
{
public:
    explicit TempGuard(QByteArray path) : m_path(std::move(path)) {}
    TempGuard(const TempGuard &) = delete;
    TempGuard &operator=(const TempGuard &) = delete;
    ~TempGuard()
    {
        if (!m_path.isEmpty())
            ::unlink(m_path.constData());
    }
    void release() { m_path.clear(); }

private:
    QByteArray m_path;
};

QByteArray FolderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

// A dot file beside the target whose name never ends like a backup or a
// database, so a leftover after a crash is never taken for one. Keep
// RemoveStaleTempFiles' pattern in step with this name.
Fd CreateTemp(const QByteArray &target, QByteArray *tempPath, mode_t mode)
{
    const QByteArray folder = FolderOf(target);
    const QByteArray base = target.mid(target.lastIndexOf('/') + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate =
            folder + '/' + '.' + base + '.' +
            QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".part";
        const int fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            *tempPath = candidate;
            return Fd(fd);
        }
        if (errno != EEXIST)
            return Fd(-1);
    }
    errno = EEXIST;
    return Fd(-1);
}

void SyncFolder(const QByteArray &path)
{
    Fd dir(::open(FolderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

// Gives the temporary file the target's name without replacing anything.
// renameat2 is atomic; file systems without it get link(), and those without
// hard links (FAT sticks on old kernels) a look-up right before the rename.
int RenameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        return errno;
    struct stat st;
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    if (::rename(from.constData(), to.constData()) != 0)
        return errno;
    return 0;
}

CopyResult Copy(const QString &source, const QString &target, bool replace)
{
    const QByteArray src = QFile::encodeName(source);
    QByteArray dst = QFile::encodeName(target);
    if (replace) {
        // A database kept behind a symbolic link is replaced where it really
        // lies; the link stays.
        if (QByteArray real = RealPath(dst); !real.isEmpty())
            dst = real;
    }

    Fd in(::open(src.constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return errno == ENOENT ? CopyResult{CopyError::SourceMissing, ENOENT} : Fail(errno);
    struct stat srcStat;
    if (::fstat(in.get(), &srcStat) != 0)
        return Fail(errno);
    if (!S_ISREG(srcStat.st_mode))
        return {CopyError::SourceMissing, EISDIR};

    // Fail early instead of copying a whole file only to find the name taken.
    struct stat dstStat;
    const bool targetThere = ::lstat(dst.constData(), &dstStat) == 0;
    if (targetThere && !replace)
        return {CopyError::TargetExists, EEXIST};

    // A restored database keeps the permissions it had; a new copy takes the
    // source's.
    const mode_t mode = (targetThere ? dstStat.st_mode : srcStat.st_mode) & 07777;
    QByteArray tempPath;
    Fd out = CreateTemp(dst, &tempPath, mode);
    if (out.get() < 0)
        return Fail(errno);
    TempGuard guard(tempPath);
    ::fchmod(out.get(), mode); // the umask may have narrowed it; FAT refuses, harmlessly

    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer.data(), size_t(buffer.size()));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Fail(errno);
        }
        if (got == 0)
            break;
        const char *p = buffer.constData();
        size_t left = size_t(got);
        while (left > 0) {
            const ssize_t put = WriteSome(out.get(), p, left);
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return Fail(errno);
            }
            if (put == 0)
                return Fail(ENOSPC);
            p += put;
            left -= size_t(put);
        }
    }
    if (::fsync(out.get()) != 0)
        return Fail(errno);
    if (out.close() != 0)
        return Fail(errno);

    if (replace) {
        if (::rename(tempPath.constData(), dst.constData()) != 0)
            return Fail(errno);
    } else if (const int err = RenameNoReplace(tempPath, dst)) {
        return Fail(err);
    }
    guard.release();
    SyncFolder(dst);
    return {};
}

} // namespace

CopyResult CopyFileNoReplace(const QString &source, const QString &target)
{
    return Copy(source, target, false);
}

CopyResult CopyFileReplace(const QString &source, const QString &target)
{
    return Copy(source, target, true);
}

int RemoveStaleTempFiles(const QString &target)
{
    QStringList targets{target};
    if (const QByteArray real = RealPath(QFile::encodeName(target)); !real.isEmpty())
        targets << QFile::decodeName(real);
    int removed = 0;
    for (const QString &path : targets) {
        const QFileInfo info(path);
        // "." + name + "." + a base-36 number + ".part", as CreateTemp names it.
        const QRegularExpression ours(QStringLiteral("^\\.%1\\.[0-9a-z]+\\.part$")
                                          .arg(QRegularExpression::escape(info.fileName())));
        QDir folder = info.absoluteDir();
        const QStringList names =
            folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
        for (const QString &name : names) {
            if (ours.match(name).hasMatch() && folder.remove(name))
                ++removed;
        }
    }
    return removed;
}

void SetCopyWriteFunctionForTesting(CopyWriteFn fn)
{
    WriteFunction() = std::move(fn);
}
