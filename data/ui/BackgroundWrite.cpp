/*
 * Runs a write on its own std::thread while the calling thread spins a local QEventLoop, so the
 * window keeps painting and answering. Worker and window share a WriteState through a shared_ptr:
 * the row count and the cancel flag are atomics, and only the error message takes the mutex. The
 * worker posts quit to the loop when write ends and is joined only after the loop returns, so the
 * loop it posts to is still there.
 */
#include "data/ui/BackgroundWrite.h"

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
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::optional<QString> error;
};

std::optional<QString> RunWrite(QWidget *parent, const QString &label, int total, bool cancellable,
                                const std::function<void(WriteState &)> &write, bool *cancelled)
{
    auto state = std::make_shared<WriteState>();
    QEventLoop loop;

    // The maximum is at least 1, so a total of 0 does not make minimum equal maximum, which
    // QProgressDialog shows as a busy indicator.
    QProgressDialog progress(label, cancellable ? u"取消"_s : QString(), 0, std::max(total, 1),
                             parent);
    progress.setObjectName(u"WriteProgress"_s);
    progress.setWindowTitle(parent ? parent->windowTitle() : QString());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    // Neither closes nor resets on reaching the maximum: it closes only after the worker has been
    // joined.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    QTimer update;
    // Every 50 ms the window's thread reads the count, capped at total in case write reports more
    // rows than it announced.
    QObject::connect(&update, &QTimer::timeout, &progress,
                     [&] { progress.setValue(std::min(state->done.load(), total)); });
    // The worker sees the flag only when it next calls progress, so the write stops at its next
    // report.
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&] {
        state->cancelled.store(true);
        progress.setLabelText(u"正在取消…"_s);
    });
    update.start(50);

    std::thread worker([state, write, &loop] {
        try {
            write(*state);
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
    loop.exec();
    worker.join();
    update.stop();
    progress.close();
    if (cancelled)
        *cancelled = state->cancelled.load();
    const std::lock_guard lock(state->mutex);
    return state->error;
}

} // namespace

std::optional<QString>
RunWriteWithProgress(QWidget *parent, const QString &label, int total,
                     const std::function<void(const std::function<void(int)> &)> &write)
{
    return RunWrite(
        parent, label, total, false,
        [&write](WriteState &state) { write([&state](int done) { state.done.store(done); }); },
        nullptr);
}

std::optional<QString>
RunCancellableWrite(QWidget *parent, const QString &label, int total,
                    const std::function<void(const std::function<bool(int)> &)> &write,
                    bool *cancelled)
{
    return RunWrite(
        parent, label, total, true,
        [&write](WriteState &state) {
            write([&state](int done) {
                state.done.store(done);
                return !state.cancelled.load();
            });
        },
        cancelled);
}
