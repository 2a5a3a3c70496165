// A per-user, named single-instance guard. The kernel drops it when the
// process ends in any way, SIGKILL included.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

class SingleInstanceGuard
{
public:
    explicit SingleInstanceGuard(const QString &name);
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard &) = delete;
    SingleInstanceGuard &operator=(const SingleInstanceGuard &) = delete;

    // True when this process now holds the guard; false when another does
    // (or the guard cannot be made at all, which is treated the same way).
    [[nodiscard]] bool TryAcquire();
    // Tries again every tenth of a second for up to timeoutMs: a copy that
    // takes over from a running one starts while that one is still quitting.
    [[nodiscard]] bool WaitToAcquire(int timeoutMs);
    bool Held() const { return m_fd >= 0 && m_held; }

    // The holder: runs onShow (from the event loop) whenever another start
    // asks for the window. False when no request can reach us.
    [[nodiscard]] bool ListenForShowRequests(std::function<void()> onShow);
    // Not the holder: asks the holder to show its window. False when nobody
    // answers.
    [[nodiscard]] bool AskHolderToShow() const;

    // The lock file's path and the holder's request socket, for tests.
    QString LockPath() const;
    QString RequestPath() const;

private:
    void OnRequest();

    QString m_name;
    int m_fd = -1;
    bool m_held = false;
    int m_listenFd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_onShow;
};
