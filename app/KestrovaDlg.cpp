#include "app/KestrovaDlg.h"

#include "app/DlgAbout.h"
#include "app/DlgJiZhang.h"
#include "app/DlgTool.h"
#include "app/DlgWeb.h"
#include "app/TrayIcon.h"
#include "bookkeeping/ui/DlgProject.h"
#include "bookkeeping/ui/DlgZiJinLiuShui.h"
#include "bookkeeping/ui/UGZiJinLiuShui.h"
#include "data/ui/ReloadAfterRestore.h"
#include "desktop/ui/DesktopIntegration.h"
#include "organiser/ui/CategoryList.h"
#include "organiser/ui/DlgAddressBook.h"
#include "organiser/ui/DlgMemo.h"
#include "organiser/ui/DlgWebsite.h"
#include "organiser/ui/RecordGrid.h"
#include "platform/AppFolders.h"
#include "platform/BrowserLauncher.h"
#include "platform/MakerSettings.h"
#include "platform/WindowStates.h"
#include "platform/Workspaces.h"
#include "resources/KestrovaIds.h"
#include "settings/ui/DlgRecycleBin.h"
#include "settings/ui/DlgSet.h"
#include "skin/ui/SkinPaint.h"

#include <QCoreApplication>
#include <QGuiApplication>
#ifdef KESTROVA_HAVE_GL_MARKER
#include <QOpenGLWidget>
#endif
#include <QDir>
#include <QKeyEvent>
#include <QProcess>

// The frame numbers its buttons; the program's ids name the same numbers.
static_assert(kid::IDC_FRAME_CLOSE == CDlgBase::IdClose);
static_assert(kid::IDC_FRAME_MINIMIZE == CDlgBase::IdMinimize);
static_assert(kid::IDC_NAV_MEMO == CDlgBase::IdNavFirst);
static_assert(kid::IDC_NAV_ABOUT == CDlgBase::IdNavLast);

FrameConfig CKestrovaDlg::MakeConfig()
{
    return FrameConfig{}; // the frame's defaults are this program's values
}

CKestrovaDlg::CKestrovaDlg(AppContext &context, QWidget *parent, Desktop desktop)
    : CDlgBase(MakeConfig(), parent), m_context(context)
{
#ifdef KESTROVA_HAVE_GL_MARKER
    // The navigation page's browser draws through OpenGL and is made on its
    // first show. Saying so before the window first appears keeps Qt from
    // replacing the native window (a flicker and a new window id) then.
    // The offscreen and minimal platforms (tests) have no OpenGL windows.
    const QString platform = QGuiApplication::platformName();
    if (platform != u"offscreen" && platform != u"minimal") {
        auto *glMarker = new QOpenGLWidget(this);
        glMarker->setGeometry(0, 0, 0, 0);
        glMarker->hide();
    }
#endif

    // Pages in creation order; each places itself. Notes is shown first.
    Database &database = m_context.database;
    m_dlgMemo = new CDlgMemo(database, this);
    m_dlgAddressBook = new CDlgAddressBook(database, this);
    m_dlgJiZhang = new CDlgJiZhang(database, this);
    m_dlgWeb = new CDlgWeb(database, this);
    m_dlgSet = new CDlgSet(database, this);
    m_dlgAbout = new CDlgAbout(this);
    m_dlgTool = new CDlgTool(database, this);
    SetNavigationPage(kid::IDC_NAV_MEMO, m_dlgMemo);
    SetNavigationPage(kid::IDC_NAV_ADDRESSBOOK, m_dlgAddressBook);
    SetNavigationPage(kid::IDC_NAV_JIZHANG, m_dlgJiZhang);
    SetNavigationPage(kid::IDC_NAV_WEB, m_dlgWeb);
    SetNavigationPage(kid::IDC_NAV_TOOL, m_dlgTool);
    SetNavigationPage(kid::IDC_NAV_SET, m_dlgSet);
    SetNavigationPage(kid::IDC_NAV_ABOUT, m_dlgAbout);
    SetSwitchOrder(
        {m_dlgMemo, m_dlgAddressBook, m_dlgJiZhang, m_dlgWeb, m_dlgSet, m_dlgAbout, m_dlgTool});
    ShowPage(m_dlgMemo);

    // A restore replaced every record: each page reads its lists again, with
    // the search, item kind and date range it shows. A page not shown yet
    // reads them when it is first shown.
    connect(m_dlgSet, &CDlgSet::DatabaseRestored, this, &CKestrovaDlg::ReloadRestoredPages);
    // Records another computer made or changed: the same reading again.
    connect(m_dlgSet, &CDlgSet::SyncChangedRecords, this, &CKestrovaDlg::ReloadSyncedPages);
    // Records put back from the bin show on their pages at once.
    connect(m_dlgTool->RecycleBin(), &CDlgRecycleBin::restored, this,
            &CKestrovaDlg::ReloadRestoredPages);

    // No taskbar button: the state is set whenever the window is shown.
    m_icon = QIcon(LoadPngImage(kid::IDR_MAINFRAME));
    setWindowIcon(m_icon);

    // A tray host that goes away while the window is hidden would leave
    // nothing to bring it back: the window comes back iconified then.
    m_trayWatch.setInterval(2000);
    connect(&m_trayWatch, &QTimer::timeout, this, [this] {
        if (!isHidden() || m_tornDown) {
            m_trayWatch.stop();
        } else if (!m_tray || !m_tray->CanBringBack()) {
            m_trayWatch.stop();
            IconifyWithoutTray();
        }
    });

    connect(this, &CDlgBase::DialogEnded, this, &CKestrovaDlg::Teardown);

    if (desktop == Desktop::AttachNow)
        AttachToDesktop();
}

void CKestrovaDlg::AttachToDesktop()
{
    if (m_attached || m_tornDown)
        return;
    m_attached = true;
    m_tray = new CTrayIcon(this);
    m_tray->Create(this, m_icon);
    connect(m_tray, &CTrayIcon::Command, this, &CKestrovaDlg::OnCommand);

    m_hookLibrary.Install(ExecutableFolder());

    // Workspace list, second workspace, hotkeys.
    m_desktop = new DesktopIntegration(this);
}

void CKestrovaDlg::ReloadRestoredPages()
{
    for (QWidget *page : findChildren<QWidget *>())
        if (auto *reloading = dynamic_cast<ReloadAfterRestore *>(page))
            reloading->OnDatabaseRestored();
}

void CKestrovaDlg::ReloadSyncedPages(const QStringList &tables)
{
    for (QWidget *page : findChildren<QWidget *>())
        if (auto *reloading = dynamic_cast<ReloadAfterRestore *>(page))
            reloading->OnRecordsSynced(tables);
}

CKestrovaDlg::~CKestrovaDlg()
{
    Teardown();
}

void CKestrovaDlg::Teardown()
{
    if (m_tornDown)
        return;
    m_tornDown = true;
    m_trayWatch.stop();
    if (m_tray)
        m_tray->Remove();
    m_hookLibrary.Uninstall();
    delete m_desktop; // releases the hotkeys and the workspace list
    m_desktop = nullptr;
}

void CKestrovaDlg::OnCommand(int id)
{
    switch (id) {
    case kid::ID_TRAY_SHOW:
        showNormal();
        raise();
        activateWindow();
        break;
    case kid::ID_TRAY_MAIN_DESKTOP:
        if (m_desktop)
            m_desktop->MoveToMainDesktop();
        break;
    case kid::ID_TRAY_SECOND_DESKTOP:
        if (m_desktop)
            m_desktop->MoveToSecondDesktop();
        break;
    case kid::ID_TRAY_UPGRADE:
        OpenInBrowser(MakerSite());
        break;
    case kid::ID_TRAY_EXIT:
        OnCloseButton(); // ends the dialog; the program quits
        break;
    default:
        break;
    }
}

void CKestrovaDlg::ShowOnCurrentWorkspace()
{
    if (m_tornDown)
        return;
    const int current = Workspaces::Current();
    if (current >= 0)
        Workspaces::PlaceWindow(winId(), current, isVisible());
    OnCommand(kid::ID_TRAY_SHOW);
    if (current >= 0)
        Workspaces::PlaceWindow(winId(), current, true);
}

void CKestrovaDlg::OnNavigationClick(int id)
{
    if (id == kid::IDC_NAV_SHOP) {
        StartShopping();
        return;
    }
    CDlgBase::OnNavigationClick(id);
}

void CKestrovaDlg::StartShopping()
{
    // Cartwyn from our own folder; its own guard refuses a second copy.
    const QString program =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Cartwyn"));
    QProcess::startDetached(program, {});
}

skin::HitArea CKestrovaDlg::NcHitTest(QPoint) const
{
    return skin::HitArea::Client; // never resized from the edges
}

bool CKestrovaDlg::FilterKey(QWidget *receiver, QKeyEvent *event)
{
    // Esc and Enter never reach the pages, except a widget that asks for them
    // (the category list's in-place editor commits on Enter, cancels on Esc).
    if (event->key() == Qt::Key_Escape) {
        for (QWidget *w = receiver; w && w != this; w = w->parentWidget())
            if (w->property("skinPassEscape").toBool())
                return false;
        return true;
    }
    return CDlgBase::FilterKey(receiver, event);
}

void CKestrovaDlg::HideToTray()
{
    if (m_tray && m_tray->CanBringBack()) {
        hide();
        m_trayWatch.start();
        return;
    }
    IconifyWithoutTray();
}

void CKestrovaDlg::IconifyWithoutTray()
{
    // No tray to come back from: iconify, with the taskbar button and the
    // window-switcher entry as the way back.
    WindowStates::SetSkipTaskbar(winId(), false);
    showMinimized();
}

void CKestrovaDlg::showEvent(QShowEvent *event)
{
    m_trayWatch.stop();
    // Out of the taskbar only while the tray icon can bring the window back.
    WindowStates::SetSkipTaskbar(winId(), m_tray && m_tray->CanBringBack());
    CDlgBase::showEvent(event);
}
