/*
 * Keeps one process-wide list of path callbacks behind a mutex: adding hands out ids that only
 * grow from 1, removing drops by id, and notifying calls each listener on the caller's thread.
 */
#include "sync/logic/SyncRecorded.h"

#include <QList>
#include <QMutex>

#include <utility>

namespace {

struct Listener
{
    int id = 0;
    std::function<void(const QString &)> call;
};

QMutex g_mutex;
QList<Listener> g_listeners;
int g_nextId = 1;

} // namespace

int AddRecordedListener(std::function<void(const QString &path)> listener)
{
    const QMutexLocker lock(&g_mutex);
    const int id = g_nextId++;
    g_listeners.append({id, std::move(listener)});
    return id;
}

void RemoveRecordedListener(int id)
{
    const QMutexLocker lock(&g_mutex);
    g_listeners.removeIf([id](const Listener &l) { return l.id == id; });
}

void NotifyRecorded(const QString &path)
{
    QList<Listener> listeners;
    {
        const QMutexLocker lock(&g_mutex);
        // Listeners are called on a copy made under the lock, after the lock is released, so a
        // listener may add or remove listeners without blocking on the mutex.
        listeners = g_listeners;
    }
    for (const Listener &l : std::as_const(listeners))
        l.call(path);
}
