// The main window's side of the second workspace: prepares the workspace
// list at start, grabs the global hotkeys, and moves the program between
// workspaces. Owned by the main window; its destructor releases the hotkeys
// and empties the list.
#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <memory>

class QWidget;
class GlobalHotkeys;

class DesktopIntegration : public QObject
{
    Q_OBJECT
public:
    // Fills the workspace list, creates "KestrovaDesktop" when missing and
    // grabs Ctrl+Shift+1 / Ctrl+Shift+2 for mainWindow. Nothing else is
    // grabbed: a global grab takes the combination from every other program.
    explicit DesktopIntegration(QWidget *mainWindow);
    ~DesktopIntegration() override;

    // Tray commands 32799 / 32800 and the hotkeys.
    void MoveToMainDesktop();
    void MoveToSecondDesktop();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // How often and how long start-up waits for a window manager that does
    // not answer yet (_NET_SUPPORTING_WM_CHECK) before it asks for the
    // second workspace.
    static constexpr int kManagerPollMs = 100;
    static constexpr int kManagerWaitMs = 10000;

    void RegisterHotkeys();
    // Creates "KestrovaDesktop" when missing, then grabs the hotkeys again
    // for the list as it now is.
    void AddSecondWorkspace();
    void OnHotkey(int id);

    QWidget *m_window;
    std::unique_ptr<GlobalHotkeys> m_hotkeys;
    int m_mainHotkey = -1;
    int m_secondHotkey = -1;
    int m_placeOn = -1; // workspace for our window when it first shows
    bool m_active = false;
    QElapsedTimer m_managerWait;
};
