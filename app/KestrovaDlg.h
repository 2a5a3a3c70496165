// CKestrovaDlg: Kestrova's main window on the skinned frame. No taskbar
// button and not in window switchers (skip-taskbar and skip-pager states),
// the tray icon is the way back; the caption buttons hide it. Without a tray
// host the window keeps its taskbar button and the caption buttons iconify it
// instead, so it is never hidden where nothing can bring it back. Esc and
// Enter never reach its pages (a widget with the dynamic property
// "skinPassEnter" or "skinPassEscape" = true gets that key); the edges do not
// resize it. Loads the outside library "kestrovadesktop" when present.
#pragma once

#include "app/AppContext.h"
#include "app/DesktopHookLibrary.h"
#include "skin/ui/DlgBase.h"

#include <QIcon>
#include <QTimer>

class CDlgMemo;
class CDlgAddressBook;
class CDlgJiZhang;
class CDlgWeb;
class CDlgSet;
class CDlgAbout;
class CDlgTool;
class CTrayIcon;
class DesktopIntegration;

class CKestrovaDlg : public CDlgBase
{
    Q_OBJECT
public:
    // What the window does on the desktop beyond itself: the tray icon, the
    // outside library and the workspaces with their hotkeys. Start-up builds
    // the window while it waits, and attaches it only once it is the one
    // copy that runs; everyone else attaches it at once.
    enum class Desktop { AttachNow, AttachLater };
    explicit CKestrovaDlg(AppContext &context, QWidget *parent = nullptr,
                          Desktop desktop = Desktop::AttachNow);
    ~CKestrovaDlg() override;
    void AttachToDesktop();

    static FrameConfig MakeConfig();

    // Menu and tray commands (32796 show, 32799/32800 workspaces, 32802 upgrade, 32792 quit).
    void OnCommand(int id);
    CTrayIcon *TrayIcon() const { return m_tray; }
    // Another start of the program asked for the window: shown, raised, on
    // the workspace the user sees. Nothing once the window has ended.
    void ShowOnCurrentWorkspace();
    QIcon AppIcon() const { return m_icon; }

    // Pages, in creation order.
    CDlgMemo *Memo() const { return m_dlgMemo; }
    CDlgAddressBook *AddressBook() const { return m_dlgAddressBook; }
    CDlgJiZhang *JiZhang() const { return m_dlgJiZhang; }
    CDlgWeb *Web() const { return m_dlgWeb; }
    CDlgSet *Settings() const { return m_dlgSet; }
    CDlgAbout *About() const { return m_dlgAbout; }
    CDlgTool *Tool() const { return m_dlgTool; }

protected:
    void OnCloseClick() override { HideToTray(); }
    void OnMinimizeClick() override { HideToTray(); }
    void OnNavigationClick(int id) override;
    skin::HitArea NcHitTest(QPoint clientPoint) const override;
    bool FilterKey(QWidget *receiver, QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void StartShopping();
    void HideToTray();
    void IconifyWithoutTray();
    void Teardown();

    // After a restore: every page that shows records reads them again.
    void ReloadRestoredPages();
    // Records came by sync in these tables: the pages showing them read again.
    void ReloadSyncedPages(const QStringList &tables);

    AppContext &m_context;
    CDlgMemo *m_dlgMemo = nullptr;
    CDlgAddressBook *m_dlgAddressBook = nullptr;
    CDlgJiZhang *m_dlgJiZhang = nullptr;
    CDlgWeb *m_dlgWeb = nullptr;
    CDlgSet *m_dlgSet = nullptr;
    CDlgAbout *m_dlgAbout = nullptr;
    CDlgTool *m_dlgTool = nullptr;
    QIcon m_icon;
    CTrayIcon *m_tray = nullptr;
    DesktopHookLibrary m_hookLibrary;
    DesktopIntegration *m_desktop = nullptr;
    bool m_attached = false;
    bool m_tornDown = false;
    // While hidden to the tray: looks whether the tray host is still there.
    QTimer m_trayWatch;
};
