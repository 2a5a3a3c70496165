// CTrayIcon: Kestrova's icon in the notification area (tip "Tallymoor").
// Right click shows menu 166 ("显示" bold as the default item, then the two
// workspace items, "升级", "退出"); a double click shows the main window
// (command 32796); a single click does nothing. On a StatusNotifierItem host
// (KDE, LXQt, GNOME's AppIndicator) a left click arrives as an activation and
// a double click never comes: there the activation shows the window. Chosen
// items arrive as Command(id).
#pragma once

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>
#include <memory>

class QMenu;
class QWidget;

class CTrayIcon : public QObject
{
    Q_OBJECT
public:
    static constexpr int kId = 166;

    explicit CTrayIcon(QObject *parent = nullptr);
    ~CTrayIcon() override;

    // Adds the icon for mainWindow; false (and not shown) without a window.
    bool Create(QWidget *mainWindow, const QIcon &icon);
    // Takes the icon out of the notification area when it is shown.
    void Remove();
    bool IsShown() const { return m_shown; }
    // Whether a StatusNotifierItem host took the icon (the toolkit's own rule:
    // a watcher on the session bus with a host registered), rather than an
    // XEmbed tray. Decided when the icon is created, as the toolkit does.
    bool OnStatusNotifierHost() const { return m_statusNotifier; }
    static bool StatusNotifierHostPresent();
    // Whether the icon can bring a hidden window back now: it is shown and a
    // tray host takes it (a session may have none, or the host may go away).
    bool CanBringBack() const;

    QSystemTrayIcon *Icon() const { return m_icon.get(); }
    QMenu *Menu() const { return m_menu.get(); }

    // What a mouse event on the icon does; returns 1 (every event is ours).
    int OnTrayMessage(QSystemTrayIcon::ActivationReason reason);

Q_SIGNALS:
    void Command(int id);

private:
    void BuildMenu();

    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    QWidget *m_window = nullptr;
    bool m_shown = false;
    bool m_statusNotifier = false;
};
