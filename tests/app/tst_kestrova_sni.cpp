// Kestrova's tray icon on a StatusNotifierItem host (as KDE, LXQt and GNOME's
// AppIndicator extension run one): a host of the test's own (sni_host.py) on
// a private session bus takes the icon, and its activation, the one thing a
// left click there sends, shows the hidden window.
#include "DataFolderFixture.h"
#include "app/KestrovaDlg.h"
#include "app/TrayIcon.h"
#include "data/ui/Notice.h"

#include <QProcess>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

pid_t g_busPid = 0;

void StopBus()
{
    if (g_busPid > 0)
        ::kill(g_busPid, SIGTERM);
}

// A session bus of our own, before anything in this process connects to one.
bool StartPrivateBus()
{
    FILE *out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    if (!out)
        return false;
    char address[512] = {};
    char pid[32] = {};
    const bool read = std::fgets(address, sizeof address, out) && std::fgets(pid, sizeof pid, out);
    ::pclose(out);
    if (!read)
        return false;
    g_busPid = pid_t(QByteArray(pid).trimmed().toInt());
    std::atexit(StopBus);
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray(address).trimmed());
    return g_busPid > 0;
}

} // namespace

class KestrovaSniTest : public QObject
{
    Q_OBJECT
public:
    static void initMain()
    {
        PrepareProcessForPages();
        s_bus = StartPrivateBus();
    }

private Q_SLOTS:
    void initTestCase();
    void activationShowsHiddenWindow();
    void cleanupTestCase();

private:
    QByteArray HostLine();

    static inline bool s_bus = false;
    DataFolderFixture m_data;
    QProcess m_host;
    std::unique_ptr<CKestrovaDlg> m_w;
};

QByteArray KestrovaSniTest::HostLine()
{
    // The event loop turns meanwhile: the tray icon registers over D-Bus
    // from it.
    if (!QTest::qWaitFor([this] { return m_host.canReadLine(); }, 10000))
        return {};
    return m_host.readLine().trimmed();
}

void KestrovaSniTest::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs the X session (scripts/x11-session)");
    QVERIFY2(s_bus, "dbus-daemon did not start");
    QVERIFY(m_data.Prepare());
    // A slow window manager may miss the workspace's creation; its notice
    // would wait for a click no one makes.
    SetAlertsShown(false);
    // Debian's own Python, which has the D-Bus and GLib modules.
    m_host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_host.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(KESTROVA_SOURCE_DIR "/tests/app/sni_host.py")});
    QVERIFY(m_host.waitForStarted(5000));
    QCOMPARE(HostLine(), QByteArray("ready"));

    // The host is there before the first tray icon of the process, as it is
    // in a desktop session: the toolkit decides once.
    m_w = std::make_unique<CKestrovaDlg>(m_data.Context());
    QVERIFY(m_w->TrayIcon()->OnStatusNotifierHost());
    const QByteArray registered = HostLine();
    QVERIFY2(registered.startsWith("registered "),
             qPrintable(QStringLiteral("host said \"%1\"; host %2")
                            .arg(QString::fromUtf8(registered), m_host.state() == QProcess::Running
                                                                    ? QStringLiteral("running")
                                                                    : QStringLiteral("ended"))));
}

void KestrovaSniTest::activationShowsHiddenWindow()
{
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    QVERIFY(m_w->TrayIcon()->CanBringBack());
    m_w->hide();
    QVERIFY(m_w->isHidden());
    m_host.write("activate\n");
    QTRY_VERIFY_WITH_TIMEOUT(m_w->isVisible(), 10000);
    QCOMPARE(HostLine(), QByteArray("activated"));
}

void KestrovaSniTest::cleanupTestCase()
{
    m_w.reset();
    if (m_host.state() != QProcess::NotRunning) {
        m_host.closeWriteChannel();
        if (!m_host.waitForFinished(5000))
            m_host.kill();
    }
}

QTEST_MAIN(KestrovaSniTest)
#include "tst_kestrova_sni.moc"
