// A file as a user meets it when it can only be read: its write permission
// taken away while this lives. Root opens any file for writing whatever its
// permission bits say, so for root the calling thread also gives up passing
// over them (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) for as long, and the
// program's own open then falls back to reading, as it does for a user.
// Threads started before keep their rights; the check is the calling
// thread's.
#pragma once

#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(const QString &path) : m_path(path)
    {
        m_permissions = QFile::permissions(path);
        if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther))
            return;
        m_ok = true;
        if (::geteuid() != 0)
            return;
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0) {
            m_ok = false;
            return;
        }
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
        m_ok = m_lowered;
    }
    ~ReadOnlyFile()
    {
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
        QFile::setPermissions(m_path, m_permissions);
    }
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    // True when the file cannot be opened for writing by this thread.
    bool Ok() const { return m_ok; }

private:
    QString m_path;
    QFile::Permissions m_permissions;
    bool m_ok = false;
    bool m_lowered = false;
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
};
