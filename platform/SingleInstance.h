// A per-user, named single-instance guard. The kernel drops it when the
// process ends in any way, SIGKILL included.
#pragma once

#include <QString>

class SingleInstanceGuard
{
public:
    explicit SingleInstanceGuard(const QString &name);
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard &) = delete;
    SingleInstanceGuard &operator=(const SingleInstanceGuard &) = delete;

    // True when this process now holds the guard; false when another does
    // (or the guard cannot be made at all, which is treated the same way).
    bool TryAcquire();
    bool Held() const { return m_fd >= 0 && m_held; }

    // The lock file's path, for tests.
    QString LockPath() const;

private:
    QString m_name;
    int m_fd = -1;
    bool m_held = false;
};
