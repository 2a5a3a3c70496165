#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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
    QString dir = QDir::tempPath() + QLatin1Char('/') + name;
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

// A local socket address for `path`; false when the path does not fit.
bool SocketAddress(const QString &path, sockaddr_un *address)
{
    const QByteArray native = QFile::encodeName(path);
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (native.isEmpty() || size_t(native.size()) >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, native.constData(), size_t(native.size()));
    return true;
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString &name) : m_name(name) {}

SingleInstanceGuard::~SingleInstanceGuard()
{
    m_notifier.reset();
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        // Still ours: the lock is held until the close below.
        ::unlink(QFile::encodeName(RequestPath()).constData());
    }
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock; the file stays for the next run
}

QString SingleInstanceGuard::RequestPath() const
{
    const QString folder = LockFolder();
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + m_name + QStringLiteral(".show");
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

bool SingleInstanceGuard::WaitToAcquire(int timeoutMs)
{
    for (int waited = 0;; waited += 100) {
        if (TryAcquire())
            return true;
        if (waited >= timeoutMs)
            return false;
        QThread::msleep(100);
    }
}

bool SingleInstanceGuard::ListenForShowRequests(std::function<void()> onShow)
{
    if (!Held() || m_listenFd >= 0)
        return false;
    sockaddr_un address;
    if (!SocketAddress(RequestPath(), &address))
        return false;
    // Whatever is at the path was left by an earlier holder (we hold the
    // lock now), and the folder is ours alone.
    ::unlink(address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0) {
        ::close(fd);
        return false;
    }
    m_listenFd = fd;
    m_onShow = std::move(onShow);
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { OnRequest(); });
    return true;
}

void SingleInstanceGuard::OnRequest()
{
    // The connection is the request; nothing is read from it.
    bool asked = false;
    for (;;) {
        const int client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            break;
        ::close(client);
        asked = true;
    }
    if (asked && m_onShow)
        m_onShow();
}

bool SingleInstanceGuard::AskHolderToShow() const
{
    sockaddr_un address;
    if (!SocketAddress(RequestPath(), &address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool reached =
        ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return reached;
}
