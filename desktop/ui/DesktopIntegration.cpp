#include "desktop/ui/DesktopIntegration.h"

#include "desktop/ui/DesktopManager.h"
#include "platform/GlobalHotkeys.h"
#include "platform/Workspaces.h"
#include "resources/KestrovaIds.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

DesktopIntegration::DesktopIntegration(QWidget *mainWindow)
    : QObject(mainWindow), m_window(mainWindow), m_hotkeys(std::make_unique<GlobalHotkeys>())
{
    // Workspaces and global hotkeys exist only on an X11 display; elsewhere
    // (the offscreen platform of tests) the program simply has neither.
    m_active = QGuiApplication::platformName() == QLatin1String("xcb");
    if (!m_active) {
        CDesktopManager::LogError(
            QStringLiteral("\nDesktopIntegration:\tno X11 display, workspaces are off"));
        return;
    }

    // A copy started by a move is told which workspace it belongs to; the
    // variable goes no further than this process.
    const QByteArray placement = qgetenv(CDesktopManager::PlacementVariable());
    qunsetenv(CDesktopManager::PlacementVariable());
    bool ok = false;
    const int target = placement.toInt(&ok);
    if (ok && target >= 0) {
        m_placeOn = target;
        CDesktopManager::SetHomeDesktop(target);
        if (m_window && m_window->isVisible())
            Workspaces::PlaceWindow(m_window->winId(), target, true);
        else if (m_window)
            m_window->installEventFilter(this);
    } else {
        CDesktopManager::SetHomeDesktop(Workspaces::Current());
    }

    // The second workspace is asked for only once the window manager
    // answers: one started a moment ago may publish its workspaces before
    // it acts on requests, and would add the workspace late, unnamed, after
    // the program had given up on it.
    if (Workspaces::ManagerAnswers()) {
        AddSecondWorkspace();
        return;
    }
    CDesktopManager::LogError(
        QStringLiteral("\nDesktopIntegration:\twaiting for the window manager"));
    RegisterHotkeys(); // Ctrl+Shift+1 at once; Ctrl+Shift+2 once the workspace exists
    m_managerWait.start();
    auto *poll = new QTimer(this);
    poll->setInterval(kManagerPollMs);
    connect(poll, &QTimer::timeout, this, [this, poll] {
        const bool answers = Workspaces::ManagerAnswers();
        if (!answers && m_managerWait.elapsed() < kManagerWaitMs)
            return;
        poll->stop(); // a box shown below runs its own loop
        poll->deleteLater();
        // None answered in all that time: the list as it stands decides, and
        // a failure is told as at any other time.
        AddSecondWorkspace();
    });
    poll->start();
}

void DesktopIntegration::AddSecondWorkspace()
{
    CDesktopManager::PopulateDesktopList();
    if (CDesktopManager::FindDesktopExact(DesktopNames::kSecond) < 0)
        CDesktopManager::CreateDesktop();
    m_hotkeys->UnregisterAll();
    m_mainHotkey = m_secondHotkey = -1;
    RegisterHotkeys();
}

DesktopIntegration::~DesktopIntegration()
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_hotkeys->UnregisterAll();
    CDesktopManager::ClearDesktopList();
}

void DesktopIntegration::RegisterHotkeys()
{
    m_hotkeys->SetHandler([this](int id) { OnHotkey(id); });
    CDesktopManager::PopulateDesktopList();
    const Qt::KeyboardModifiers mods = Qt::ControlModifier | Qt::ShiftModifier;
    for (int i = 0; i < CDesktopManager::DesktopCount(); ++i) {
        const QString name = CDesktopManager::DesktopName(i);
        const int id = kid::HOTKEY_DESKTOP_BASE + i;
        // A combination held by another program is simply missing.
        if (name == DesktopNames::kDefault) {
            if (m_hotkeys->Register(id, mods, Qt::Key_1))
                m_mainHotkey = id;
        } else if (name == DesktopNames::kSecond) {
            if (m_hotkeys->Register(id, mods, Qt::Key_2))
                m_secondHotkey = id;
        }
    }
}

void DesktopIntegration::OnHotkey(int id)
{
    if (id == m_mainHotkey)
        MoveToMainDesktop();
    else if (id == m_secondHotkey)
        MoveToSecondDesktop();
}

void DesktopIntegration::MoveToMainDesktop()
{
    MoveToDesktop(DesktopNames::kDefault, m_window);
}

void DesktopIntegration::MoveToSecondDesktop()
{
    // The tray and the hotkeys name it in lower case; names match without case.
    MoveToDesktop(DesktopNames::kSecond.toLower(), m_window);
}

bool DesktopIntegration::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Show && m_placeOn >= 0) {
        // The native window exists but is not mapped yet: the hint set now is
        // what the window manager reads when it takes the window; the request
        // covers a window manager that took it already.
        const int target = m_placeOn;
        m_placeOn = -1;
        m_window->removeEventFilter(this);
        Workspaces::PlaceWindow(m_window->winId(), target, false);
        Workspaces::PlaceWindow(m_window->winId(), target, true);
    }
    return QObject::eventFilter(watched, event);
}
