/*
 * Puts the window manager's workspaces behind CDesktopManager's static calls and moves the
 * program's windows between them. One file-local WorkspaceList holds the names and the home
 * position; most calls refill it from Workspaces before reading it, so they see workspaces added
 * meanwhile. Failures go to the kestrova.desktop log category, and those the user must see are
 * also shown as alerts with no owner. MoveToDesktop ties these together: it finds the target,
 * carries the main window and its open dialogs there, records the target as home and then
 * switches.
 */
#include "desktop/ui/DesktopManager.h"

#include "data/ui/Notice.h"
#include "platform/Workspaces.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QWidget>

// With QtInfoMsg as the category's threshold, debug messages are off by default, so LogError's
// qCDebug output stays hidden until the category is enabled.
Q_LOGGING_CATEGORY(lcDesktop, "kestrova.desktop", QtInfoMsg)

namespace {
// Shared by every CDesktopManager call and by MoveToDesktop; the home set here is what
// IsCurrentDesktop falls back to.
WorkspaceList g_workspaces;

// The boxes of the workspaces carry the program's name, as all its boxes.
const QString kCaption = QStringLiteral("Tallymoor");
} // namespace

void CDesktopManager::LogError(const QString &text, int errorNumber,
                               const QString &systemDescription)
{
    // A nonzero error number switches to the three-field layout; otherwise the text is logged as
    // given.
    if (errorNumber != 0) {
        qCDebug(lcDesktop).noquote()
            << QStringLiteral("\nError Number :\t%1\nCusrom Error Description:\t%2\nSystem Error "
                              "Description:\t%3")
                   .arg(errorNumber)
                   .arg(text, systemDescription);
    } else {
        qCDebug(lcDesktop).noquote() << text;
    }
}

bool CDesktopManager::PopulateDesktopList()
{
    // False when the window manager publishes no names, and then the previous list stays in place.
    return g_workspaces.Refill(Workspaces::Names());
}

void CDesktopManager::ClearDesktopList()
{
    g_workspaces.Clear();
}

int CDesktopManager::DesktopCount()
{
    return g_workspaces.Count();
}

QString CDesktopManager::DesktopName(int position, const QString &fallback)
{
    return g_workspaces.Name(position, fallback);
}

int CDesktopManager::FindDesktop(const QString &name)
{
    return g_workspaces.Find(name);
}

int CDesktopManager::FindDesktopExact(const QString &name)
{
    return g_workspaces.FindExact(name);
}

bool CDesktopManager::CreateDesktop()
{
    if (!Workspaces::Available()) {
        const QString reason = QStringLiteral("The window manager offers no workspaces.");
        ShowAlert(AlertIcon::Critical, kCaption, reason);
        LogError(QStringLiteral("\nCDesktopManager::CreateDesktop:\tException Caught In "
                                "CDesktopManager::CreateDesktop."));
        LogError(QStringLiteral("\n\t\t") + reason);
        return false;
    }
    PopulateDesktopList();
    // Case is ignored here, so an existing workspace named in any letter case counts as present
    // and nothing is appended.
    if (g_workspaces.Find(DesktopNames::kSecond) < 0) {
        LogError(QStringLiteral("\nCDesktopManager::CreateDesktop:\tCreating New Desktop"));
        // The session's desktop shell (panel, tray) already spans every
        // workspace, so nothing is started on the new one.
        if (!Workspaces::Append(DesktopNames::kSecond)) {
            const QString reason =
                QStringLiteral("The window manager did not add the workspace \"%1\".")
                    .arg(DesktopNames::kSecond);
            ShowAlert(AlertIcon::Critical, kCaption, reason);
            LogError(QStringLiteral("\nCDesktopManager::CreateDesktop:\tException Caught In "
                                    "CDesktopManager::CreateDesktop."));
            LogError(QStringLiteral("\n\t\t") + reason);
            // Refreshed so the list reflects whatever the window manager now has, even after the
            // failure.
            PopulateDesktopList();
            return false;
        }
    }
    // True when the final refresh found any names, which includes the workspace just appended.
    return PopulateDesktopList();
}

bool CDesktopManager::SwitchDesktop(const QString &name)
{
    if (name.isEmpty()) {
        LogError(QStringLiteral("\nCDesktopManager::SwitchDesktop:\tNULL DesktopName in "
                                "CDesktopManager::SwitchToDesktop"));
        return false;
    }
    PopulateDesktopList();
    // The name matches without regard to case, against a list refreshed just above; a missing name
    // is only logged, never shown.
    const int index = FindDesktop(name);
    if (index < 0) {
        LogError(QStringLiteral("\nCDesktopManager::SwitchDesktop:\tOpenDesktop Failed in "
                                "CDesktopManager::SwitchToDesktop. Last Error : %1")
                     .arg(QStringLiteral("no workspace is named \"%1\"").arg(name)));
        return false;
    }
    if (!Workspaces::Switch(index)) {
        // The workspace exists but the window manager refused to show it.
        ShowAlert(AlertIcon::Information, kCaption,
                  QStringLiteral("Failed to switch to %1 desktop.\n\t %2")
                      .arg(name, QStringLiteral("The window manager did not show the workspace.")));
        LogError(QStringLiteral("\nCDesktopManager::SwitchDesktop:\tSwitchDesktop Failed in "
                                "CDesktopManager::SwitchToDesktop"));
        return false;
    }
    return true;
}

bool CDesktopManager::IsCurrentDesktop(const QString &name, QWidget *window)
{
    PopulateDesktopList();
    const int index = FindDesktop(name);
    if (index < 0)
        return false;
    int ours = -1;
    // A hidden window or one with no native handle is not asked, so ours stays -1 and the stored
    // home answers.
    if (window && window->isVisible() && window->windowHandle())
        ours = Workspaces::WindowWorkspace(window->winId());
    // current matters only for a window on all workspaces; for any other answer it is ignored.
    const int current = ours == Workspaces::kAllWorkspaces ? Workspaces::Current() : -1;
    return g_workspaces.ResolveWindowWorkspace(ours, Workspaces::kAllWorkspaces, current) == index;
}

bool CDesktopManager::LaunchApplication(const QString &path, const QString &desktopName)
{
    if (path.isEmpty() || desktopName.isEmpty()) {
        LogError(QStringLiteral("Invalid Argument."));
        LogError(QStringLiteral("\nCDesktopManager::LaunchApplication\tCustom Exception caught in "
                                "CDesktopManager::IsCurrentDesktop."));
        return false;
    }
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable()) {
        LogError(QStringLiteral("Invalid File Extension"));
        LogError(QStringLiteral("\nCDesktopManager::LaunchApplication\tCustom Exception caught in "
                                "CDesktopManager::IsCurrentDesktop."));
        return false;
    }
    // No refresh here: the index comes from the list as it stands, and a name not in it starts the
    // program without a placement.
    const int index = FindDesktop(desktopName);

    QProcess process;
    process.setProgram(info.absoluteFilePath());
    process.setArguments({});
    process.setWorkingDirectory(info.absolutePath());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (index >= 0)
        env.insert(QString::fromLatin1(PlacementVariable()), QString::number(index));
    process.setProcessEnvironment(env);
    qint64 pid = 0;
    // startDetached lets the child outlive this QProcess object; the result is logged whether or
    // not it started.
    const bool started = process.startDetached(&pid);
    LogError(QStringLiteral("\n\t\t") +
             (started ? QStringLiteral("The operation completed successfully.")
                      : process.errorString()));
    if (!started)
        LogError(QStringLiteral("\nCDesktopManager::LaunchApplication\tException caught in "
                                "CDesktopManager::IsCurrentDesktop."));
    return started;
}

void CDesktopManager::SetHomeDesktop(int position)
{
    g_workspaces.SetHome(position);
}

void MoveToDesktop(const QString &name, QWidget *mainWindow)
{
    // Workspaces exist only on X11; elsewhere the request is only logged.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        CDesktopManager::LogError(QStringLiteral("\nMoveToDesktop:\tno X11 display"));
        return;
    }
    const bool shown = mainWindow && mainWindow->isVisible();
    if (shown) {
        mainWindow->raise();
        mainWindow->activateWindow();
    }
    // Already there: the window has been raised and nothing else is done.
    if (CDesktopManager::IsCurrentDesktop(name, mainWindow))
        return;
    const int index = CDesktopManager::FindDesktop(name);
    if (index < 0) {
        CDesktopManager::LogError(QStringLiteral("\nMoveToDesktop:\tno workspace ") + name);
        return;
    }
    // An X11 workspace can take another one's windows: the window itself
    // goes, with everything in it as the user left it (the page, a search,
    // the selected row, a dialog being filled in), and the user follows it.
    if (mainWindow) {
        const quintptr window = mainWindow->winId();
        // Its open dialogs and boxes go along (window managers do not all
        // move a window's dialogs with it).
        for (QWidget *other : QApplication::topLevelWidgets())
            if (other != mainWindow && other->isVisible() && other->isWindow() &&
                other->windowType() != Qt::Popup && other->windowType() != Qt::ToolTip &&
                other->windowHandle())
                Workspaces::PlaceWindow(other->winId(), index, true);
        // A hidden window is moved too, only with the flag telling it is not shown, and nothing
        // waits for it.
        Workspaces::PlaceWindow(window, index, shown);
        if (shown) {
            // The window manager moves it before it switches, so the user
            // never sees the window leave.
            QElapsedTimer waited;
            waited.start();
            // Polls every 20 ms for at most a second; the event loop is blocked meanwhile, and on
            // timeout the switch goes ahead anyway.
            while (Workspaces::WindowWorkspace(window) != index && waited.elapsed() < 1000)
                QThread::msleep(20);
        }
    }
    // Set before switching, so a later IsCurrentDesktop for a hidden window already answers this
    // workspace.
    CDesktopManager::SetHomeDesktop(index);
    // A failed switch has already been logged and, when refused, shown by SwitchDesktop.
    if (!CDesktopManager::SwitchDesktop(name))
        return;
    // Raised again after the switch, so the moved window has focus on the new workspace.
    if (shown) {
        mainWindow->raise();
        mainWindow->activateWindow();
    }
}
