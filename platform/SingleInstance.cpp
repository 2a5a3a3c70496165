#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder only we can enter: made by us or found as a real directory (not
// a link) owned by us with no access for anyone else. Another local user who
// made it first could otherwise hold our lock and keep us from starting.
bool PrivateFolder(const QString &dir)
{
    const QByteArray native = QFile::encodeName(dir);
    ::mkdir(native.constData(), 0700);
    struct stat st
    {
    };
    return ::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

QString LockFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        struct stat st
        {
        };
        if (::stat(runtime.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid())
            return QFile::decodeName(runtime);
    }
    // A private folder of our own under /tmp.
    const QString name = QStringLiteral("kestrova-%1").arg(::getuid());
    const QString dir = QDir::tempPath() + QLatin1Char('/') + name;
    if (PrivateFolder(dir))
        return dir;
    // Taken by someone else: the per-user cache folder is ours alone.
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    QDir().mkpath(cache);
    const QString fallback = cache + QLatin1Char('/') + name;
    return PrivateFolder(fallback) ? fallback : QString();
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString &name) : m_name(name) {}

SingleInstanceGuard::~SingleInstanceGuard()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock; the file stays for the next run
}

QString SingleInstanceGuard::LockPath() const
{
    const QString folder = LockFolder();
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + m_name + QStringLiteral(".lock");
}

bool SingleInstanceGuard::TryAcquire()
{
    if (m_held)
        return true;
    if (m_fd < 0) {
        const QString lockPath = LockPath();
        if (lockPath.isEmpty())
            return false;
        const QByteArray path = QFile::encodeName(lockPath);
        // Never through a link, and only onto a plain file.
        m_fd =
            ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (m_fd < 0)
            return false;
        struct stat st
        {
        };
        if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(m_fd);
            m_fd = -1;
            return false;
        }
    }
    int rc;
    do {
        rc = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    m_held = rc == 0;
    return m_held;
}
