// The workspace operations when the window manager does not play along. The
// workspace calls are pointed at a second, private X server: first with no
// window manager at all, then with workspace properties that nobody answers
// for. The boxes appear on the test's own display and are read and closed.
#include "desktop/ui/DesktopManager.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <X11/Xlib.h>

using namespace Qt::StringLiterals;

class TestX11DesktopFailures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void noWorkspacesAtAll();
    void workspaceNotAdded();
    void switchNotHonoured();

private:
    void SetRoot(const char *property, const char *format, const QString &value);
    void SetNames(const QByteArray &zeroSeparated);
    // Reads and closes the next message box; empty caption if none came.
    void ExpectBox();

    QProcess m_server;
    QByteArray m_sessionDisplay;
    QString m_bareDisplay;
    QString m_caption;
    QString m_text;
    QMessageBox::Icon m_icon = QMessageBox::NoIcon;
    bool m_onTopModal = false;
};

void TestX11DesktopFailures::initTestCase()
{
    if (QGuiApplication::platformName() != u"xcb"_s)
        QSKIP("needs the X session (scripts/x11-session)");
    m_server.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"320x240x24"_s,
                               u"-nolisten"_s, u"tcp"_s, u"-noreset"_s});
    QVERIFY(m_server.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_server.canReadLine(), 10000);
    m_bareDisplay = u":"_s + QString::fromLatin1(m_server.readLine().trimmed());
    m_sessionDisplay = qgetenv("DISPLAY");
    // The program's window stays on the session; only the workspace calls,
    // which open their own connections, go to the bare server.
    qputenv("DISPLAY", m_bareDisplay.toLatin1());
}

void TestX11DesktopFailures::cleanupTestCase()
{
    if (!m_sessionDisplay.isEmpty())
        qputenv("DISPLAY", m_sessionDisplay);
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }
}

void TestX11DesktopFailures::SetRoot(const char *property, const char *format, const QString &value)
{
    QProcess p;
    p.start(u"xprop"_s,
            {u"-display"_s, m_bareDisplay, u"-root"_s, u"-f"_s, QString::fromLatin1(property),
             QString::fromLatin1(format), u"-set"_s, QString::fromLatin1(property), value});
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 0);
}

void TestX11DesktopFailures::SetNames(const QByteArray &zeroSeparated)
{
    Display *display = XOpenDisplay(m_bareDisplay.toLatin1().constData());
    QVERIFY(display);
    XChangeProperty(display, DefaultRootWindow(display),
                    XInternAtom(display, "_NET_DESKTOP_NAMES", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(zeroSeparated.constData()),
                    static_cast<int>(zeroSeparated.size()));
    XSync(display, False);
    XCloseDisplay(display);
}

void TestX11DesktopFailures::ExpectBox()
{
    m_caption.clear();
    m_text.clear();
    m_icon = QMessageBox::NoIcon;
    m_onTopModal = false;
    auto *timer = new QTimer(this);
    timer->setInterval(50);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (box && box->isVisible()) {
                m_caption = box->windowTitle();
                m_text = box->text();
                m_icon = box->icon();
                m_onTopModal = (box->windowFlags() & Qt::WindowStaysOnTopHint) &&
                               box->windowModality() == Qt::ApplicationModal;
                box->accept();
                timer->deleteLater();
                return;
            }
        }
    });
    timer->start();
    // Stops looking after a while, so a missing box fails instead of hanging.
    QTimer::singleShot(10000, timer, &QObject::deleteLater);
}

void TestX11DesktopFailures::noWorkspacesAtAll()
{
    QVERIFY(!CDesktopManager::PopulateDesktopList());
    ExpectBox();
    QVERIFY(!CDesktopManager::CreateDesktop());
    QCOMPARE(m_caption, u"Tallymoor"_s);
    QVERIFY(m_onTopModal);
    QCOMPARE(m_icon, QMessageBox::Critical);
    QCOMPARE(m_text, u"The window manager offers no workspaces."_s);

    // Nothing to switch to: only logged, no box, and the program stays.
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bool quit = false;
    connect(qApp, &QCoreApplication::aboutToQuit, this, [&quit] { quit = true; });
    ExpectBox();
    MoveToDesktop(u"kestrovadesktop"_s, &window);
    QTest::qWait(200);
    QVERIFY(m_caption.isEmpty());
    QVERIFY(!quit);
}

void TestX11DesktopFailures::workspaceNotAdded()
{
    // Published workspaces, but no window manager to add one.
    SetRoot("_NET_NUMBER_OF_DESKTOPS", "32c", u"2"_s);
    SetRoot("_NET_CURRENT_DESKTOP", "32c", u"0"_s);
    QVERIFY(CDesktopManager::PopulateDesktopList());
    QCOMPARE(CDesktopManager::DesktopCount(), 2);
    QCOMPARE(CDesktopManager::DesktopName(0), u"Default"_s);
    QCOMPARE(CDesktopManager::DesktopName(5, u"unchanged"_s), u"unchanged"_s);
    ExpectBox();
    QVERIFY(!CDesktopManager::CreateDesktop());
    QCOMPARE(m_caption, u"Tallymoor"_s);
    QVERIFY(m_onTopModal);
    QCOMPARE(m_icon, QMessageBox::Critical);
    QCOMPARE(m_text, u"The window manager did not add the workspace \"KestrovaDesktop\"."_s);
    QCOMPARE(CDesktopManager::FindDesktop(u"KestrovaDesktop"_s), -1);
}

void TestX11DesktopFailures::switchNotHonoured()
{
    SetRoot("_NET_NUMBER_OF_DESKTOPS", "32c", u"3"_s);
    SetNames(QByteArray("1\0desktop 2\0KestrovaDesktop\0", 28));
    SetRoot("_NET_CURRENT_DESKTOP", "32c", u"0"_s);
    // Already there: nothing to do, the switch succeeds at once.
    QVERIFY(CDesktopManager::SwitchDesktop(u"Default"_s));
    QCOMPARE(CDesktopManager::FindDesktopExact(u"KestrovaDesktop"_s), 2);
    // The first workspace answers to "Default" whatever it is called.
    QCOMPARE(CDesktopManager::DesktopName(0), u"Default"_s);
    QCOMPARE(CDesktopManager::DesktopName(1), u"desktop 2"_s);

    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bool quit = false;
    connect(qApp, &QCoreApplication::aboutToQuit, this, [&quit] { quit = true; });
    CDesktopManager::SetHomeDesktop(0);
    ExpectBox();
    // The name as the tray and the hotkeys pass it, in lower case.
    MoveToDesktop(u"kestrovadesktop"_s, &window);
    QCOMPARE(m_caption, u"Tallymoor"_s);
    QVERIFY(m_onTopModal);
    QCOMPARE(m_icon, QMessageBox::Information);
    QCOMPARE(m_text, u"Failed to switch to kestrovadesktop desktop.\n\t The window manager did "
                     u"not show the workspace."_s);
    QTest::qWait(200);
    QVERIFY(!quit);
    QVERIFY(window.isVisible());
}

QTEST_MAIN(TestX11DesktopFailures)
#include "tst_x11_desktop_failures.moc"
