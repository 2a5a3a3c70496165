// The real Kestrova, copied into a private folder with its counting library,
// moved between workspaces with its hotkeys in the X session: the window
// goes over, the process stays.
#include "WorkspaceProbe.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

// The slots run in the order declared and share state: initTestCase makes the private copy,
// startPreparesSecondWorkspaceAndCounter launches it and records its pid in m_pid, and each
// hotkeysMoveTheProgram row then checks that this same process and window survive the move.
class TestE2eDesktop : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void startPreparesSecondWorkspaceAndCounter();
    void hotkeysMoveTheProgram_data();
    void hotkeysMoveTheProgram();

private:
    // Polls every 100 ms, so 30 seconds means up to 300 tries. It succeeds once exactly one
    // process runs the copy, that process is not notPid, its window sits on `desktop`, and that
    // workspace is the current one; the pid is then stored in m_pid.
    bool WaitForOneCopy(qint64 notPid, int desktop, int seconds);
    void StopAll();

    QTemporaryDir m_dir;
    QString m_program;
    // Stays 0 until a launch is confirmed, so the hotkey rows fail on their first check instead of
    // acting on no process.
    qint64 m_pid = 0;
};

void TestE2eDesktop::initTestCase()
{
    // Skipping here leaves m_program empty, which is what tells cleanupTestCase that there is
    // nothing to undo.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs the X session (scripts/x11-session)");
    const QString built = QStringLiteral(KESTROVA_BIN_DIR "/Kestrova");
    if (!QFile::exists(built))
        QSKIP("Kestrova is not built");
    QVERIFY(m_dir.isValid());
    m_program = m_dir.filePath(u"Kestrova"_s);
    QVERIFY(QFile::copy(built, m_program));
    // Gives the owner execute rights on the copy, so it can be started from the temporary folder.
    QFile::setPermissions(m_program, QFile::permissions(m_program) | QFile::ExeOwner);
    QVERIFY(QFile::copy(QStringLiteral(KESTROVA_BIN_DIR "/libKestrovaHook.so"),
                        m_dir.filePath(u"libKestrovaHook.so"_s)));
    // Starts from two workspaces with the first one current, so the workspace the program adds at
    // start shows up as the third.
    probe::Run(u"wmctrl"_s, {u"-n"_s, u"2"_s});
    probe::Run(u"wmctrl"_s, {u"-s"_s, u"0"_s});
    // The window manager may apply the change later, so the count is polled instead of read once.
    QTRY_COMPARE(probe::ReadDesktops().names.size(), 2);
}

void TestE2eDesktop::cleanupTestCase()
{
    if (m_program.isEmpty())
        return;
    StopAll();
    // Switches to the first workspace before cutting the count back to two, so the current
    // workspace is not the one dropped.
    probe::Run(u"wmctrl"_s, {u"-s"_s, u"0"_s});
    probe::Run(u"wmctrl"_s, {u"-n"_s, u"2"_s});
}

void TestE2eDesktop::StopAll()
{
    // Sends SIGTERM to every process running the copy, then waits up to 10 s until /proc lists
    // none of them.
    for (qint64 pid : probe::Pids(m_program))
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(probe::Pids(m_program).isEmpty(), 10000);
}

bool TestE2eDesktop::WaitForOneCopy(qint64 notPid, int desktop, int seconds)
{
    for (int i = 0; i < seconds * 10; ++i) {
        const QList<qint64> pids = probe::Pids(m_program);
        if (pids.size() == 1 && pids.first() != notPid &&
            probe::WindowOf(pids.first()).desktop == desktop &&
            probe::ReadDesktops().current == desktop) {
            m_pid = pids.first();
            return true;
        }
        QTest::qWait(100);
    }
    return false;
}

void TestE2eDesktop::startPreparesSecondWorkspaceAndCounter()
{
    QProcess p;
    p.setProgram(m_program);
    p.setWorkingDirectory(m_dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    env.insert(u"QTWEBENGINE_CHROMIUM_FLAGS"_s, u"--no-sandbox"_s);
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    QVERIFY(p.startDetached());
    // A notPid of 0 rules out no real process. The fresh copy must have its window on workspace 0,
    // and that workspace must be current, within 30 s.
    QVERIFY(WaitForOneCopy(0, 0, 30));

    const probe::Desktops d = probe::ReadDesktops();
    QCOMPARE(d.names.count(u"KestrovaDesktop"_s), 1);
    QCOMPARE(d.names.size(), 3);

    // The odometer page took the counter from the program's own folder.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(m_pid));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    // maps lists the files mapped into the process; finding the private folder's path shows that
    // this copy of the library was loaded.
    QVERIFY(maps.readAll().contains(m_dir.filePath(u"libKestrovaHook.so"_s).toUtf8()));
}

void TestE2eDesktop::hotkeysMoveTheProgram_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<int>("desktop");
    // The rows run in order: the first moves the window to index 2, the third workspace, and the
    // second starts from there and goes back to 0.
    QTest::newRow("to KestrovaDesktop") << u"ctrl+shift+2"_s << 2;
    QTest::newRow("back to Default") << u"ctrl+shift+1"_s << 0;
}

void TestE2eDesktop::hotkeysMoveTheProgram()
{
    QFETCH(QString, combo);
    QFETCH(int, desktop);
    QVERIFY(m_pid > 0);
    const qint64 before = m_pid;
    const QString window = probe::WindowOf(before).id;
    QVERIFY(!window.isEmpty());
    probe::Run(u"xdotool"_s, {u"key"_s, combo});
    // The window itself moves, the user follows it, and nothing restarts:
    // what the window shows is what it showed.
    QVERIFY(WaitForOneCopy(-1, desktop, 30));
    QCOMPARE(m_pid, before);
    QCOMPARE(probe::WindowOf(m_pid).id, window);
    // The database stayed in the private folder.
    QVERIFY(QFile::exists(m_dir.filePath(u"Kestrova.db3"_s)));
}

QTEST_GUILESS_MAIN(TestE2eDesktop)
#include "tst_desktop_e2e.moc"
