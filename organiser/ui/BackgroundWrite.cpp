/*
 * Runs a write callback on a worker thread while the window's thread shows a modal progress dialog
 * and runs a local event loop. The two threads share a WriteState. The worker stores its progress
 * count atomically and records an exception's message under the mutex, and a 50 ms timer copies
 * the count into the dialog. When the write ends, the worker posts a quit to the loop, and the
 * window's thread joins it and returns the message, or nullopt on success.
 */
#include "organiser/ui/BackgroundWrite.h"

#include "data/logic/CppSQLite3.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

struct WriteState
{
    std::atomic<int> done{0};
    std::mutex mutex;
    std::optional<QString> error;
};

} // namespace

std::optional<QString>
RunWriteWithProgress(QWidget *parent, const QString &label, int total,
                     const std::function<void(const std::function<void(int)> &)> &write)
{
    // Shared ownership, because the worker's lambdas and this function both hold the state.
    auto state = std::make_shared<WriteState>();
    QEventLoop loop;

    // max(total, 1) keeps the range non-empty when total is 0. The empty cancel text means the
    // dialog shows no cancel button.
    QProgressDialog progress(label, QString(), 0, std::max(total, 1), parent);
    progress.setObjectName(u"WriteProgress"_s);
    progress.setWindowTitle(parent ? parent->windowTitle() : QString());
    progress.setWindowModality(Qt::WindowModal);
    // The dialog shows only if the write lasts longer than 300 ms.
    progress.setMinimumDuration(300);
    // With auto close and auto reset off, reaching the maximum neither hides nor resets the
    // dialog; it closes only below.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    QTimer update;
    QObject::connect(&update, &QTimer::timeout, &progress,
                     [&] { progress.setValue(std::min(state->done.load(), total)); });
    update.start(50);

    // loop is captured by reference. It stays valid because join runs before this function
    // returns.
    std::thread worker([state, write, &loop] {
        try {
            write([state](int done) { state->done.store(done); });
        } catch (const CppSQLite3Exception &e) {
            const std::lock_guard lock(state->mutex);
            state->error = e.Message();
        } catch (const std::exception &e) {
            const std::lock_guard lock(state->mutex);
            state->error = QString::fromLocal8Bit(e.what());
        }
        // The loop outlives this: the window's thread joins the worker only
        // after the loop has ended.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // exec blocks until the queued quit arrives, and events keep being handled meanwhile.
    loop.exec();
    worker.join();
    update.stop();
    progress.close();
    // The lock is taken even after join, because the error was written under it.
    const std::lock_guard lock(state->mutex);
    return state->error;
}
