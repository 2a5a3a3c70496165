#include "app/StartupWindow.h"

#include "app/KestrovaDlg.h"
#include "data/logic/CppSQLite3.h"
#include "data/logic/DatabaseProbe.h"
#include "data/logic/SchemaUpgrade.h"
#include "data/ui/DbErrorBox.h"
#include "organiser/ui/DlgMemo.h"
#include "platform/AppFolders.h"
#include "platform/SingleInstance.h"
#include "skin/ui/FirstShowLoad.h"
#include "sync/logic/SyncCapture.h"
#include "sync/logic/SyncEngine.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>
#include <QWindow>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <future>
#include <optional>
#include <thread>

namespace {

bool FileWritable(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    return ::access(native.constData(), W_OK) == 0;
}

// The upgrade on a thread of its own while this one keeps answering: a
// step that takes a while on a large file (indexing every note) shows a
// progress window saying how far it has come, instead of a program that
// seems not to start.
SchemaUpgradeResult UpgradeShowingProgress(const Database &database)
{
    std::optional<SchemaUpgradeResult> result;
    QEventLoop loop;
    std::promise<void> finished;
    std::future<void> done = finished.get_future();
    std::thread worker([&result, &loop, &finished, database] {
        result = UpgradeSchema(database);
        finished.set_value();
        // The loop outlives this: the thread is joined before it goes.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Nearly every start has nothing or little to do: it waits here, and no
    // event of the start-up is handled before the file is ready.
    if (done.wait_for(std::chrono::milliseconds(300)) == std::future_status::ready) {
        worker.join();
        return *result;
    }
    QProgressDialog progress(QStringLiteral("正在更新数据库，请稍候…"), QString(), 0, 0);
    progress.setObjectName(QStringLiteral("SchemaUpgradeProgress"));
    progress.setWindowTitle(QApplication::applicationName());
    progress.setCancelButton(nullptr);
    progress.setMinimumDuration(100); // 0.4 s after the upgrade began
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &progress, [&progress] {
        const SchemaUpgradeProgress p = CurrentSchemaUpgradeProgress();
        if (p.total > 0) {
            progress.setMaximum(static_cast<int>(std::min<qint64>(p.total, INT_MAX)));
            progress.setValue(static_cast<int>(std::min(p.done, p.total)));
            progress.setLabelText(
                QStringLiteral("正在建立查找索引：%1 / %2 条记录…").arg(p.done).arg(p.total));
        } else {
            progress.setMaximum(0); // busy, how long unknown
            progress.setValue(0);
            progress.setLabelText(QStringLiteral("正在更新数据库，请稍候…"));
        }
    });
    poll.start(100);
    loop.exec();
    worker.join();
    poll.stop();
    progress.close();
    return *result;
}

} // namespace

void PrepareDatabase(Database &database, DbErrorBatch &startupErrors)
{
    database.SetBusyTimeout(kUiBusyTimeoutMs);
    const QString &path = database.Path();
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(path).isFile() && (!FileWritable(path) || !FolderWritable(folder))) {
        startupErrors.Add(QStringLiteral("数据库只能读取，修改将无法保存：\n%1")
                              .arg(QFileInfo(path).absoluteFilePath()));
    }
    if (const auto failure = ProbeDatabase(path, kUiBusyTimeoutMs)) {
        startupErrors.Add(*failure);
        // Every page would wait its turn for the same lock; they fail at once
        // instead, and the window keeps the short wait once it is up.
        if (failure->IsBusy())
            database.SetBusyTimeout(0);
        // The upgrade runs once the file answers: the first connection
        // opened after the other program lets go.
        PutOffSchemaUpgrade(path);
        return;
    }
    // A newer program's file is said once here; the connections then only
    // read it, so a save fails with the read-only message. A failed step left
    // the file as it was and is said once here too.
    const SchemaUpgradeResult schema = UpgradeShowingProgress(database);
    if (!schema.ok())
        startupErrors.Add(schema);
    // A database in a sync group records its changes from the first write;
    // the upgrade's connection said whether it is in one, so a database that
    // never joined costs no connection and no session.
    if (schema.ok() && schema.syncMember)
        StartRecording(database.Path());
}

std::unique_ptr<CKestrovaDlg> BuildMainWindow(AppContext &context)
{
    // The pages read their rows when first shown, after the window's first
    // paint: the window appears as fast on a large database as on an empty one.
    FirstShowLoad::SetDeferred(true);
    auto window =
        std::make_unique<CKestrovaDlg>(context, nullptr, CKestrovaDlg::Desktop::AttachLater);
    // What showing would do first, done now: the styles worked out for every
    // widget and the native window made (not mapped: nobody sees it yet).
    window->ensurePolished();
    window->winId();
    return window;
}

namespace {
// Activates `window` at its first exposure, then goes.
class ActivateWhenExposed : public QObject
{
public:
    explicit ActivateWhenExposed(QWidget &window) : QObject(&window), m_window(window)
    {
        if (QWindow *handle = window.windowHandle())
            handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && m_window.windowHandle()->isExposed()) {
            watched->removeEventFilter(this);
            m_window.activateWindow();
            deleteLater();
        }
        return false;
    }

private:
    QWidget &m_window;
};
} // namespace

int RunMainWindow(QApplication &app, CKestrovaDlg &window, Database &database,
                  DbErrorBatch &startupErrors, SingleInstanceGuard *guard)
{
    window.AttachToDesktop();
    QObject::connect(&window, &CDlgBase::DialogEnded, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    // Without the listener a second start finds the lock and ends all the
    // same; the window is not brought forward, which is all that is lost.
    if (guard)
        static_cast<void>(
            guard->ListenForShowRequests([&window] { window.ShowOnCurrentWorkspace(); }));
    window.show();
    // The user started the program: its window takes the keys. Asked again
    // once the window is mapped: a request made before may be dropped by the
    // window manager, and a window mapped before any input is not always
    // given the keys on its own.
    window.activateWindow();
    new ActivateWhenExposed(window);
    // After the window appears and the page shown first has read its rows:
    // one message for all that start-up collected, that read included.
    const auto tell = [&window, &database, &startupErrors] {
        database.SetBusyTimeout(kUiBusyTimeoutMs);
        startupErrors.Show(&window);
    };
    FirstShowLoad *first = window.Memo()->RowsLoad();
    if (!first || first->Loaded()) {
        QTimer::singleShot(0, &window, tell);
    } else {
        QObject::connect(
            first, &FirstShowLoad::loaded, &window,
            [&window, tell] { QTimer::singleShot(0, &window, tell); }, Qt::SingleShotConnection);
    }
    return app.exec();
}
