// Kestrova's main window in a session without a tray host, on an X server of
// the test's own: the caption buttons iconify the window and it keeps its
// taskbar button, so something can always bring it back; and when the tray
// host goes away while the window is hidden, the window comes back iconified.
#include "DataFolderFixture.h"
#include "PrivateXServer.h"
#include "app/KestrovaDlg.h"
#include "app/TrayIcon.h"
#include "common/X11Tools.h"
#include "data/ui/Notice.h"
#include "skin/ui/ControlBase.h"

#include <QSignalSpy>
#include <QTest>

using x11test::Xdotool;

namespace {

QString Prop(WId id, const char *name)
{
    return x11test::Run(QStringLiteral("xprop"),
                        {QStringLiteral("-id"), QString::number(id), QString::fromLatin1(name)},
                        10000);
}

bool Iconic(WId id)
{
    return Prop(id, "WM_STATE").contains(QStringLiteral("Iconic"));
}

bool SkipsTaskbar(WId id)
{
    return Prop(id, "_NET_WM_STATE").contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"));
}

// A real click on a caption element, through the X server.
void ClickElement(CDlgBase *frame, int id)
{
    const QPoint c = frame->mapToGlobal(frame->Control(id)->m_rect.center());
    Xdotool({QStringLiteral("mousemove"), QString::number(c.x()), QString::number(c.y())}, 10000);
    QTest::qWait(150);
    Xdotool({QStringLiteral("click"), QStringLiteral("1")}, 10000);
}

} // namespace

class KestrovaNoTrayTest : public QObject
{
    Q_OBJECT
public:
    static void initMain()
    {
        PrepareProcessForPages();
        if (!qEnvironmentVariableIsEmpty("DISPLAY") && privatex::Start())
            s_started = true;
    }

private Q_SLOTS:
    void initTestCase();
    void captionButtonsIconify_data();
    void captionButtonsIconify();
    void trayHostGoingAwayBringsWindowBack();

private:
    static inline bool s_started = false;
    DataFolderFixture m_data;
};

void KestrovaNoTrayTest::initTestCase()
{
    if (!s_started || QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs the X session (scripts/x11-session) with Xvfb and openbox");
    QVERIFY(m_data.Prepare());
    // A slow window manager may miss the workspace's creation; its notice
    // would wait for a click no one makes.
    SetAlertsShown(false);
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
}

void KestrovaNoTrayTest::captionButtonsIconify_data()
{
    QTest::addColumn<int>("element");
    QTest::newRow("close") << 1;
    QTest::newRow("minimise") << 4;
}

void KestrovaNoTrayTest::captionButtonsIconify()
{
    QFETCH(int, element);
    CKestrovaDlg w(m_data.Context());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.TrayIcon()->CanBringBack());
    // Nothing else would bring the window back: it keeps its taskbar button.
    QTest::qWait(300);
    QVERIFY(!SkipsTaskbar(w.winId()));

    QSignalSpy ended(&w, &CDlgBase::DialogEnded);
    ClickElement(&w, element);
    QTRY_VERIFY_WITH_TIMEOUT(Iconic(w.winId()), 5000);
    QVERIFY(!SkipsTaskbar(w.winId()));
    QCOMPARE(ended.count(), 0); // still running

    // The window manager brings it back, as the taskbar would.
    Xdotool({QStringLiteral("windowactivate"), QString::number(w.winId())}, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!Iconic(w.winId()), 5000);
}

void KestrovaNoTrayTest::trayHostGoingAwayBringsWindowBack()
{
    const pid_t host = privatex::StartTrayHost();
    QVERIFY(host > 0);
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);

    CKestrovaDlg w(m_data.Context());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY_WITH_TIMEOUT(w.TrayIcon()->CanBringBack(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(SkipsTaskbar(w.winId()), 5000);
    ClickElement(&w, 4);
    QTRY_VERIFY_WITH_TIMEOUT(w.isHidden(), 5000); // the tray is the way back

    privatex::Stop(host);
    QTRY_VERIFY_WITH_TIMEOUT(!QSystemTrayIcon::isSystemTrayAvailable(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!w.isHidden(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(Iconic(w.winId()), 5000);
    QVERIFY(!SkipsTaskbar(w.winId()));
}

QTEST_MAIN(KestrovaNoTrayTest)
#include "tst_kestrova_notray.moc"
