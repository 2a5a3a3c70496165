#include "SingleInstance.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString LockFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        struct stat st {};
        if (::stat(runtime.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
            st.st_uid == ::getuid())
            return QFile::decodeName(runtime);
    }
    // A private folder of our own under /tmp.
    const QString dir = QDir::tempPath() + QStringLiteral("/kestrova-%1").arg(::getuid());
    const QByteArray native = QFile::encodeName(dir);
    ::mkdir(native.constData(), 0700);
    return dir;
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
    return LockFolder() + QLatin1Char('/') + m_name + QStringLiteral(".lock");
}

bool SingleInstanceGuard::TryAcquire()
{
    if (m_held)
        return true;
    if (m_fd < 0) {
        const QByteArray path = QFile::encodeName(LockPath());
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return false;
    }
    int rc;
    do {
        rc = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    m_held = rc == 0;
    return m_held;
}
