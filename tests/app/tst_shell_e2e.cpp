// The real Kestrova executable in a folder of its own, driven with xdotool:
// the 购物 cell starts the program "Cartwyn" beside it (a stand-in that
// records each start), and a double click on it starts it twice; the close
// button hides the window and the program goes on running; a second start
// shows the hidden window and ends; a copy started by a workspace move waits
// for the running one to go (and gives up after a bound).
#include "common/X11Tools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

using x11test::Xdotool;

int Lines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromUtf8(f.readAll()).count(u'\n');
}

} // namespace

class ShellE2ETest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void shoppingCellStartsCartwynBesideIt();
    void closeHidesAndProgramStays();
    void secondStartShowsHiddenWindow();
    void movedCopyWaitsForTheOldOne();
    void cleanupTestCase();

private:
    bool Mapped(const QString &window) const;
    QString MainWindowOf(qint64 pid);

    QPoint Cell(int k) const { return m_origin + QPoint(40 + 76 * k, 60); }
    void ClickAt(QPoint p, int repeat = 1);

    QTemporaryDir m_dir;
    QProcess m_kestrova;
    QString m_window;
    QPoint m_origin;
    QString m_starts;
    QProcessEnvironment m_env;
    QProcess m_successor;
};

bool ShellE2ETest::Mapped(const QString &window) const
{
    return x11test::Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}, 5000)
        .contains(QStringLiteral("IsViewable"));
}

// The shown main window (920 x 680, "Tallymoor 2.0") of a process, if any.
QString ShellE2ETest::MainWindowOf(qint64 pid)
{
    const QStringList ids = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                     QStringLiteral("--pid"), QString::number(pid),
                                     QStringLiteral("--name"), QStringLiteral("^Tallymoor 2\\.0$")})
                                .split(u'\n', Qt::SkipEmptyParts);
    for (const QString &id : ids) {
        const QString geo =
            Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
        if (geo.contains(QStringLiteral("WIDTH=920")) && geo.contains(QStringLiteral("HEIGHT=680")))
            return id;
    }
    return {};
}

void ShellE2ETest::ClickAt(QPoint p, int repeat)
{
    Xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
    QTest::qWait(250); // past the hover bounce
    Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(repeat),
             QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
}

void ShellE2ETest::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs the X session (scripts/x11-session)");
    QVERIFY(m_dir.isValid());
    const QString folder = m_dir.filePath(QStringLiteral("app"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(QStringLiteral(KESTROVA_BIN_DIR "/Kestrova"),
                        folder + QStringLiteral("/Kestrova")));
    m_starts = m_dir.filePath(QStringLiteral("cartwyn-starts.txt"));
    QFile fake(folder + QStringLiteral("/Cartwyn"));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    fake.write("#!/bin/sh\necho \"$#\" >> \"" + m_starts.toLocal8Bit() + "\"\n");
    fake.close();
    fake.setPermissions(fake.permissions() | QFileDevice::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--no-sandbox"));
    QDir().mkpath(m_dir.filePath(QStringLiteral("run")));
    QFile::setPermissions(m_dir.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_env = env;
    m_kestrova.setProcessEnvironment(env);
    m_kestrova.setProgram(folder + QStringLiteral("/Kestrova"));
    m_kestrova.start();
    QVERIFY(m_kestrova.waitForStarted());
    // The main window is the 920 x 680 one among the program's windows named
    // "Tallymoor 2.0" (a notice box carries the same title). The program waits
    // a second before its guard; a loaded machine takes longer.
    int x = 0, y = 0;
    auto findWindow = [&] {
        const QStringList ids =
            Xdotool({QStringLiteral("search"), QStringLiteral("--pid"),
                     QString::number(m_kestrova.processId()), QStringLiteral("--name"),
                     QStringLiteral("^Tallymoor 2\\.0$")})
                .split(u'\n', Qt::SkipEmptyParts);
        for (const QString &id : ids) {
            int w = 0, h = 0;
            const QString geo =
                Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
            for (const QString &line : geo.split(u'\n')) {
                const int value = line.section(u'=', 1).toInt();
                if (line.startsWith(QStringLiteral("X=")))
                    x = value;
                else if (line.startsWith(QStringLiteral("Y=")))
                    y = value;
                else if (line.startsWith(QStringLiteral("WIDTH=")))
                    w = value;
                else if (line.startsWith(QStringLiteral("HEIGHT=")))
                    h = value;
            }
            if (w == 920 && h == 680) {
                m_window = id;
                return true;
            }
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(findWindow() || m_kestrova.state() != QProcess::Running, 30000);
    QVERIFY(!m_window.isEmpty());
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_window});
    QTest::qWait(1000);
    QVERIFY(findWindow());
    m_origin = QPoint(x, y);
}

void ShellE2ETest::shoppingCellStartsCartwynBesideIt()
{
    ClickAt(Cell(3));
    QTRY_COMPARE_WITH_TIMEOUT(Lines(m_starts), 1, 10000);
    QFile f(m_starts);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().trimmed(), QByteArray("0")); // no arguments
    f.close();
    // A double click is two clicks: two starts (the real program refuses the second).
    ClickAt(Cell(3), 2);
    QTRY_COMPARE_WITH_TIMEOUT(Lines(m_starts), 3, 10000);
}

void ShellE2ETest::closeHidesAndProgramStays()
{
    ClickAt(m_origin + QPoint(905, 8));
    QTRY_VERIFY_WITH_TIMEOUT(!Mapped(m_window), 10000);
    QTest::qWait(500);
    QCOMPARE(m_kestrova.state(), QProcess::Running);
}

void ShellE2ETest::secondStartShowsHiddenWindow()
{
    // The window is hidden (the test before): starting the program again
    // brings it back, on the workspace the user sees, and the start ends.
    QVERIFY(!Mapped(m_window));
    QProcess again;
    again.setProcessEnvironment(m_env);
    again.start(m_kestrova.program(), {});
    QVERIFY(again.waitForFinished(15000));
    QCOMPARE(again.exitStatus(), QProcess::NormalExit);
    QCOMPARE(again.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(Mapped(m_window), 10000);
    QCOMPARE(m_kestrova.state(), QProcess::Running);
    const QString desktop = Xdotool({QStringLiteral("get_desktop_for_window"), m_window});
    QCOMPARE(desktop, Xdotool({QStringLiteral("get_desktop")}));
}

void ShellE2ETest::movedCopyWaitsForTheOldOne()
{
    QProcessEnvironment env = m_env;
    env.insert(QStringLiteral("KESTROVA_WORKSPACE"), QStringLiteral("0"));

    // The old copy never goes: the new one gives up after its bound and asks
    // for nothing.
    QProcess stuck;
    stuck.setProcessEnvironment(env);
    stuck.start(m_kestrova.program(), {});
    QVERIFY(stuck.waitForStarted());
    QTest::qWait(3000);
    QCOMPARE(stuck.state(), QProcess::Running); // still waiting, past the old second
    QVERIFY(stuck.waitForFinished(15000));
    QCOMPARE(stuck.exitCode(), 0);
    QCOMPARE(m_kestrova.state(), QProcess::Running);

    // A slow exit: the new copy takes over once the old one is gone.
    m_successor.setProcessEnvironment(env);
    m_successor.start(m_kestrova.program(), {});
    QVERIFY(m_successor.waitForStarted());
    QTest::qWait(3000);
    QCOMPARE(m_successor.state(), QProcess::Running);
    m_kestrova.terminate();
    QVERIFY(m_kestrova.waitForFinished(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!MainWindowOf(m_successor.processId()).isEmpty(), 30000);
}

void ShellE2ETest::cleanupTestCase()
{
    for (QProcess *p : {&m_successor}) {
        if (p->state() == QProcess::Running) {
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
            p->waitForFinished(5000);
        }
    }
    if (m_kestrova.state() == QProcess::Running) {
        m_kestrova.terminate();
        if (!m_kestrova.waitForFinished(5000))
            m_kestrova.kill();
        m_kestrova.waitForFinished(5000);
    }
}

QTEST_MAIN(ShellE2ETest)
#include "tst_shell_e2e.moc"
