// The main window's side of the second workspace: prepares the workspace
// list at start, grabs the global hotkeys, and moves the program between
// workspaces. Owned by the main window; its destructor releases the hotkeys.
#pragma once

#include <QObject>

class QWidget;

class DesktopIntegration : public QObject
{
    Q_OBJECT
public:
    // Fills the workspace list, creates "KestrovaDesktop" when missing and
    // grabs Ctrl+Shift+1 / Ctrl+Shift+2 / Ctrl+Shift+Z for mainWindow.
    explicit DesktopIntegration(QWidget *mainWindow);
    ~DesktopIntegration() override;

    // Tray commands 32799 / 32800 and the hotkeys.
    void MoveToMainDesktop();
    void MoveToSecondDesktop();

private:
    QWidget *m_window;
};
