/*
 * Puts the main window's icon in the system tray with a five-item context menu, and each menu
 * action emits Command with its id. Create must run first: it records the window, builds the menu
 * and shows the icon. CanBringBack tells whether the icon is shown and a tray is available. Remove
 * only hides the icon; the menu and icon objects live until the tray object is destroyed.
 * Activations map to the show command depending on whether Create found a StatusNotifier host.
 */
#include "app/TrayIcon.h"

#include "resources/KestrovaIds.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QMenu>
#include <QWidget>

CTrayIcon::CTrayIcon(QObject *parent) : QObject(parent) {}

CTrayIcon::~CTrayIcon()
{
    Remove();
}

void CTrayIcon::BuildMenu()
{
    // The menu has no Qt parent; m_menu owns it, so it lives exactly as long as the tray object.
    m_menu = std::make_unique<QMenu>();
    m_menu->setObjectName(QString::number(kid::IDR_MENU_TRAY));
    const struct
    {
        int id;
        const char16_t *text;
    } items[] = {
        {kid::ID_TRAY_SHOW, u"显示"},
        {kid::ID_TRAY_MAIN_DESKTOP, u"主桌面       ( Ctrl + Shift + 1 )"},
        {kid::ID_TRAY_SECOND_DESKTOP, u"Kestrova桌面 ( Ctrl + Shift + 2 )"},
        {kid::ID_TRAY_UPGRADE, u"升级"},
        {kid::ID_TRAY_EXIT, u"退出"},
    };
    for (const auto &item : items) {
        QAction *action = m_menu->addAction(QString::fromUtf16(item.text));
        action->setObjectName(QString::number(item.id));
        // The id is copied into the lambda because the local items array is gone once BuildMenu
        // returns.
        const int id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { Q_EMIT Command(id); });
    }
    // The default item is shown in bold.
    QAction *show = m_menu->actions().constFirst();
    QFont bold = show->font();
    bold.setBold(true);
    show->setFont(bold);
    m_menu->setDefaultAction(show);
}

bool CTrayIcon::Create(QWidget *mainWindow, const QIcon &icon)
{
    if (!mainWindow) {
        m_shown = false;
        return false;
    }
    m_window = mainWindow;
    m_statusNotifier = StatusNotifierHostPresent();
    BuildMenu();
    m_icon = std::make_unique<QSystemTrayIcon>(icon);
    m_icon->setObjectName(QString::number(kId));
    m_icon->setToolTip(QStringLiteral("Tallymoor"));
    m_icon->setContextMenu(m_menu.get()); // right click
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, &CTrayIcon::OnTrayMessage);
    m_icon->show();
    // m_shown follows whether the icon really became visible, so without a tray this returns false
    // and CanBringBack stays false.
    m_shown = m_icon->isVisible();
    return m_shown;
}

bool CTrayIcon::CanBringBack() const
{
    return m_shown && m_icon && QSystemTrayIcon::isSystemTrayAvailable();
}

void CTrayIcon::Remove()
{
    if (!m_shown)
        return;
    if (m_icon)
        m_icon->hide();
    m_shown = false;
}

bool CTrayIcon::StatusNotifierHostPresent()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(watcher))
        return false;
    QDBusInterface props(watcher, QStringLiteral("/StatusNotifierWatcher"), watcher, bus);
    return props.isValid() && props.property("IsStatusNotifierHostRegistered").toBool();
}

int CTrayIcon::OnTrayMessage(QSystemTrayIcon::ActivationReason reason)
{
    // An XEmbed tray: the double click shows, a single click (Trigger) does
    // nothing. A StatusNotifierItem host sends only the activation.
    const bool show = reason == QSystemTrayIcon::DoubleClick ||
                      (reason == QSystemTrayIcon::Trigger && m_statusNotifier);
    // The id is read back from the first action's object name, which BuildMenu set to the show
    // command's id.
    if (show && m_menu)
        Q_EMIT Command(m_menu->actions().constFirst()->objectName().toInt()); // "显示"
    // The context menu comes with the icon itself.
    return 1;
}
