// Kestrova start-up: make the context (the database path), wait until one second after the
// process started (building the window meanwhile), take the single-instance
// guard (or ask the running copy to show its window), bring the schema up to
// date, run the main window.
#include "app/AppContext.h"
#include "app/KestrovaDlg.h"
#include "app/StartupWindow.h"
#include "data/ui/DbErrorBox.h"
#include "data/ui/Notice.h"
#include "desktop/ui/DesktopManager.h"
#include "platform/AppFolders.h"
#include "platform/DisplayPlatform.h"
#include "platform/PrivateProfile.h"
#include "platform/ProcessClock.h"
#include "platform/SingleInstance.h"
#include "settings/logic/AutoBackup.h"
#include "settings/logic/SafeFileCopy.h"
#include "skin/ui/FocusReturn.h"
#include "skin/ui/QtTranslations.h"
#include "skin/ui/SkinAccessible.h"
#include "skin/ui/SkinPaint.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

namespace {

const QString kFailureKey = QStringLiteral("LastFailure");

int AutoBackupKeep(const QString &db)
{
    return AutoBackupKeepFrom(PrivateProfile::GetInt(AutoBackupSection(), AutoBackupKeepKey(), 0,
                                                     AutoBackupSettingsFile(db)));
}

void SayBackupFailed(const QString &text)
{
    QMetaObject::invokeMethod(
        qApp, [text] { ShowAlert(AlertIcon::Critical, QStringLiteral("提示"), text); },
        Qt::QueuedConnection);
}

// The first start of a day copies the database, off the window's thread. A
// failed copy is said once: this one now, one of the last close here.
void StartDailyBackup(const QString &db)
{
    const QString settings = AutoBackupSettingsFile(db);
    const QString lastFailure =
        PrivateProfile::GetString(AutoBackupSection(), kFailureKey, QString(), settings);
    if (!lastFailure.isEmpty()) {
        // Said now either way; a file that keeps it says it once more.
        static_cast<void>(
            PrivateProfile::WriteString(AutoBackupSection(), kFailureKey, QString(), settings));
        SayBackupFailed(lastFailure);
    }
    const QDateTime now = AutoBackupClock();
    const QString folder = AutoBackupFolder(db);
    if (!QFileInfo(db).isFile() || !DailyBackupDue(folder, now.date()))
        return;
    const int keep = AutoBackupKeep(db);
    QThreadPool::globalInstance()->start([db, folder, now, keep] {
        const AutoBackupResult r = MakeAutoBackup(db, folder, now, keep);
        if (!r.ok)
            SayBackupFailed(AutoBackupFailureText(r));
    });
}

// The copy made as the program closes, its window gone; a failure is said
// at the next start.
void ClosingBackup(const QString &db)
{
    QThreadPool::globalInstance()->waitForDone();
    if (!QFileInfo(db).isFile())
        return;
    const AutoBackupResult r =
        MakeAutoBackup(db, AutoBackupFolder(db), AutoBackupClock(), AutoBackupKeep(db));
    // The window is gone: a note that cannot be written is lost silently.
    if (!r.ok)
        static_cast<void>(PrivateProfile::WriteString(AutoBackupSection(), kFailureKey,
                                                      AutoBackupFailureText(r),
                                                      AutoBackupSettingsFile(db)));
}

} // namespace

int main(int argc, char *argv[])
{
    // The embedded web pages need one shared GL context, set before the app.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Workspaces, hotkeys and the tray need X11: XWayland in a Wayland session.
    PreferX11Display display(argc, argv);
    // The navigation page's web engine speaks Chinese too (its error page),
    // unless the user named a language on the command line.
    std::vector<char *> args = WithChineseWebEngine(argc, argv);
    int count = int(args.size()) - 1;
    QApplication app(count, args.data());
    display.Forget();
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    QApplication::setOrganizationName(QStringLiteral("Tallymoor"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's own dialogs speak the interface's language; the skinned windows
    // tell screen readers their painted buttons and the fields' labels.
    LoadQtTranslations();
    skin::InstallAccessibility();
    skin::InstallFocusReturn(app);

    // What the whole run shares; the window and its pages are handed it.
    AppContext context(DataFolder() + QLatin1Char('/') + QString::fromUtf16(kDatabaseFileName));

    SingleInstanceGuard guard(QStringLiteral("kestrovaapplication2.0"));
    // Until the guard is ours nothing here touches another copy: the skin's
    // pictures and fonts are read and the window is built, its pages reading
    // nothing before they are shown and the window meeting the desktop (tray,
    // hotkeys) only once the guard is ours. A copy that gives up at the guard
    // never shows it.
    PrepareSkin(QStringLiteral("记事本通讯录记账网址导航工具设置关于新增修改删除查询"));
    const std::unique_ptr<CKestrovaDlg> window = BuildMainWindow(context);
    if (qEnvironmentVariableIsSet(CDesktopManager::PlacementVariable())) {
        // A copy that replaces us on another workspace starts while we are
        // still quitting: it waits for the guard, long enough for a slow exit.
        if (!guard.WaitToAcquire(10000))
            return 0;
    } else {
        // Every start waits one second before it looks for a running copy.
        // The second counts from the process's start, so loading the program,
        // the display connection and the work above happen inside it.
        SleepUntilProcessAge(1000);
        if (!guard.TryAcquire()) {
            // Already running: bring that copy's window to the user (if it
            // is closing and does not answer, there is nothing more to do).
            static_cast<void>(guard.AskHolderToShow());
            return 0;
        }
    }

    // Copies killed before their rename leave their temporary files; with
    // the guard taken no copy of ours can be running.
    RemoveStaleTempFiles(context.database.Path());

    // Database failures of start-up (a file another program holds, a damaged
    // file) are told once, after the window appears, not once per page.
    DbErrorBatch startupErrors;
    PrepareDatabase(context.database, startupErrors);
    // A database start-up found wanting (held, damaged, only readable) has
    // been said already; no copy of it is tried, nor said to fail again.
    const QString database = context.database.Path();
    const bool backups = startupErrors.IsEmpty();
    if (backups)
        StartDailyBackup(database);

    const int code = RunMainWindow(app, *window, context.database, startupErrors, &guard);
    if (backups)
        ClosingBackup(database);
    return code;
}
