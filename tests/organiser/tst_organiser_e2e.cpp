// The real Kestrova, copied into a temporary folder and driven with xdotool:
// Enter and Esc typed into the notes page's fields close nothing.
#include "common/X11Tools.h"
#include "data/logic/CppSQLite3.h"
#include "data/logic/SchemaUpgrade.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using x11test::Xdotool;

} // namespace

// Starts the copied program once for all rows, then each data row focuses one field of the notes
// page, types a letter and presses Return, keypad Enter and Escape. After each key, the main
// window must still be listed as visible. m_window and m_origin are found in initTestCase and read
// by every row, so that method must succeed first.
class TestOrganiserE2E : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void enterAndEscCloseNothing_data();
    void enterAndEscCloseNothing();

private:
    // Asks xdotool for every visible window owned by the program's process id, one id per output
    // line. It is true only while the main window's id found at start is among them, so a closed
    // or hidden main window reads as false.
    bool WindowShown() const
    {
        return Xdotool({u"search"_s, u"--onlyvisible"_s, u"--pid"_s,
                        QString::number(m_app.processId())})
            .split(u'\n')
            .contains(m_window);
    }
    // Coordinates are relative to the window's top-left corner read at start, so a row's points do
    // not depend on where the window was placed. The --sync move waits for the pointer to arrive
    // before clicking. A count of 2 gives a double click 80 ms apart, and the 300 ms pause gives
    // the program time to react.
    void Click(int x, int y, int count = 1)
    {
        Xdotool({u"mousemove"_s, u"--sync"_s, QString::number(m_origin.x() + x),
                 QString::number(m_origin.y() + y)});
        Xdotool({u"click"_s, u"--repeat"_s, QString::number(count), u"--delay"_s, u"80"_s, u"1"_s});
        QThread::msleep(300);
    }

    // Holds the copied program, its database, config.ini and the run folder, all removed with the
    // folder when the test object goes away.
    QTemporaryDir m_dir;
    QProcess m_app;
    // Window id as xdotool prints it, kept as text because it is only passed back to xdotool;
    // empty until the search in initTestCase finds it.
    QString m_window;
    QPoint m_origin;
};

void TestOrganiserE2E::initTestCase()
{
    // Without an X display xdotool cannot work, so the case fails here instead of hanging later.
    QVERIFY(qEnvironmentVariableIsSet("DISPLAY"));
    const QString exe = QStringLiteral(KESTROVA_BIN_DIR) + u"/Kestrova"_s;
    if (!QFile::exists(exe))
        QSKIP("Kestrova is not built");
    // The program is started from the temporary folder, with that folder as its working directory,
    // so the database and config.ini written below sit beside it.
    QVERIFY(QFile::copy(exe, m_dir.filePath(u"Kestrova"_s)));
    const QString db = m_dir.filePath(u"Kestrova.db3"_s);
    // Creates the tables in the new file before the note row is inserted into it.
    QVERIFY(UpgradeSchema(db));
    {
        // The connection lives only inside this block and is gone before the program starts; the
        // one note gives the grid a row to click into.
        CppSQLite3DB d;
        d.Open(db);
        d.Execute(u"insert into Memo(MemoTime,Title,Content,CategoryName) values(?,?,?,?)"_s,
                  {u"2011-05-03 09:05"_s, u"first note"_s, u"body"_s, u"默认"_s});
    }
    QFile ini(m_dir.filePath(u"config.ini"_s));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Maker]\r\nWebHost=127.0.0.1:9\r\n"); // nothing listens there
    ini.close();
    // The folder is restricted to its owner, and it becomes the runtime directory below, so the
    // program's instance lock is not shared with any copy already running.
    QDir().mkpath(m_dir.filePath(u"run"_s));
    QFile::setPermissions(m_dir.filePath(u"run"_s),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_RUNTIME_DIR"_s, m_dir.filePath(u"run"_s)); // our own instance lock
    // Chromium refuses to start as root with its sandbox on, so the WebEngine flags turn the
    // sandbox off only in that case.
    if (::geteuid() == 0)
        env.insert(u"QTWEBENGINE_CHROMIUM_FLAGS"_s, u"--no-sandbox"_s);
    m_app.setProcessEnvironment(env);
    m_app.setWorkingDirectory(m_dir.path());
    m_app.start(m_dir.filePath(u"Kestrova"_s), {});
    QVERIFY(m_app.waitForStarted());
    const QString pid = QString::number(m_app.processId());
    // Tries up to 60 times, 500 ms apart, so about 30 seconds; only the first id of the search
    // output is kept.
    for (int i = 0; i < 60 && m_window.isEmpty(); ++i) {
        // By title: the tray icon's window is the process's too.
        // --all: both conditions, not either.
        m_window = Xdotool({u"search"_s, u"--all"_s, u"--onlyvisible"_s, u"--pid"_s, pid,
                            u"--name"_s, u"^Tallymoor 2.0$"_s})
                       .section(u'\n', 0, 0);
        if (m_window.isEmpty())
            QThread::msleep(500);
    }
    QVERIFY2(!m_window.isEmpty(), "the main window did not appear");
    // Activating and waiting for it makes the typed keys go to this window and not to whatever had
    // focus.
    Xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
    const QStringList geometry =
        Xdotool({u"getwindowgeometry"_s, u"--shell"_s, m_window}).split(u'\n');
    // The --shell output has lines such as "X=120" and "Y=45"; mid(2) drops the "X=" or "Y=",
    // giving 120 and 45 for the origin.
    for (const QString &line : geometry) {
        if (line.startsWith(u"X="_s))
            m_origin.setX(line.mid(2).toInt());
        if (line.startsWith(u"Y="_s))
            m_origin.setY(line.mid(2).toInt());
    }
    // Gives the activated window time to settle before the first row clicks.
    QThread::msleep(800);
}

void TestOrganiserE2E::cleanupTestCase()
{
    // When KESTROVA_SHOTS names a folder and the window was found, ImageMagick's import saves a
    // picture of the whole screen there.
    if (const QByteArray shots = qgetenv("KESTROVA_SHOTS");
        !shots.isEmpty() && !m_window.isEmpty()) {
        QProcess::execute(u"import"_s, {u"-window"_s, u"root"_s,
                                        QString::fromUtf8(shots) + u"/kestrova-notes.png"_s});
    }
    // The program does not exit on its own, so it is killed and given up to 5 seconds to finish.
    if (m_app.state() != QProcess::NotRunning) {
        m_app.kill();
        m_app.waitForFinished(5000);
    }
}

void TestOrganiserE2E::enterAndEscCloseNothing_data()
{
    // Places inside the notes page at (1, 96) of the frame.
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("clicks");
    // Each point adds offsets within the notes page to the page's position (1, 96). For the search
    // box, 1+420+60 = 481 and 96+2+12 = 110.
    QTest::newRow("search box") << QPoint(1 + 420 + 60, 96 + 2 + 12) << 1;
    // A click count of 0 marks this row for the path in the test that opens and then closes the
    // field's choice list.
    QTest::newRow("search field choice") << QPoint(1 + 357 + 20, 96 + 2 + 12) << 0;
    QTest::newRow("grid cell") << QPoint(1 + 169 + 40 + 150, 96 + 26 + 25 + 37) << 1;
    // Two clicks make a double click on the category list, which puts the entry into editing.
    QTest::newRow("category editor") << QPoint(1 + 40, 96 + 25 + 12) << 2;
}

void TestOrganiserE2E::enterAndEscCloseNothing()
{
    QFETCH(QPoint, at);
    QFETCH(int, clicks);
    QVERIFY(WindowShown());
    // With a count of 0, one click opens the choice list and Escape closes it, so focus stays on
    // the closed choice field when the keys are sent.
    if (clicks > 0) {
        Click(at.x(), at.y(), clicks);
    } else {
        Click(at.x(), at.y());
        Xdotool({u"key"_s, u"Escape"_s}); // closes the opened choice list
        QThread::msleep(200);
    }
    // Puts text in the focused field first, so each key also meets a field that is not empty.
    Xdotool({u"type"_s, u"--delay"_s, u"50"_s, u"f"_s});
    // Each key is checked on its own, after a 300 ms pause, and the key's name is the failure
    // message, so a failing row shows which key closed the window.
    for (const QString &key : {u"Return"_s, u"KP_Enter"_s, u"Escape"_s}) {
        Xdotool({u"key"_s, key});
        QThread::msleep(300);
        QVERIFY2(WindowShown(), qPrintable(key));
    }
    // The program must also still be running, not merely have its window id listed.
    QCOMPARE(m_app.state(), QProcess::Running);
}

// Only a core application is created here; the GUI under test runs in the separate process.
QTEST_GUILESS_MAIN(TestOrganiserE2E)
#include "tst_organiser_e2e.moc"
