// Two copies of the real Kestrova, each with a data folder of its own (the
// program keeps its data beside a copy it may write into) and one sync folder
// shared by both, as two computers whose folders a sync engine keeps alike:
// a note typed into one with the keyboard appears in the other's notes grid
// with no click there. Both are read over the accessibility bus and ended by
// the test.
#include "common/Accessibility.h"
#include "common/X11Tools.h"
#include "data/logic/CppSQLite3.h"
#include "data/logic/SchemaUpgrade.h"
#include "sync/logic/SyncEngine.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

#include <unistd.h>

using namespace Qt::StringLiterals;
using x11test::Xdotool;

namespace {

// Sends the keys with 60 ms between strokes, then waits 300 ms so the program can react before the
// next step reads the accessibility tree or types more.
void Key(const QString &keys)
{
    Xdotool({u"key"_s, u"--delay"_s, u"60"_s, keys});
    QThread::msleep(300);
}

// One computer: a copy of the program in a folder of its own, its database
// joined to the shared folder under `name`.
struct Computer
{
    // Holds the program copy, its database, config.ini, the run folder and stderr.log;
    // QTemporaryDir removes the folder with everything in it when the Computer goes away.
    QTemporaryDir dir;
    QString database;
    QProcess app;
    // The main window's X id as the decimal text xdotool prints; it stays empty until Start finds
    // it and is compared with ActiveWindow() through toULongLong().
    QString window;

    // Stops at the first step that fails and puts its message in *error, so error must not be
    // null; it runs once per Computer, since QFile::copy refuses an existing target.
    bool Prepare(const QString &syncFolder, const QString &name, QString *error)
    {
        const auto fail = [error](const QString &what) {
            *error = what;
            return false;
        };
        if (!QFile::copy(QStringLiteral(KESTROVA_BIN_DIR "/Kestrova"), dir.filePath(u"Kestrova"_s)))
            return fail(u"the program could not be copied"_s);
        database = dir.filePath(u"Kestrova.db3"_s);
        // The database is made and brought to the current schema before the program first runs,
        // and before JoinSyncGroup is given the same path.
        if (!UpgradeSchema(Database(database)).ok())
            return fail(u"the database could not be made"_s);
        // The name given here is what the other copy's 同步 dialog later lists as a table cell, for
        // example "desk". The join's result is not checked.
        JoinSyncGroup(Database(database), syncFolder, name);
        QFile ini(dir.filePath(u"config.ini"_s));
        if (!ini.open(QIODevice::WriteOnly))
            return fail(u"config.ini could not be written"_s);
        ini.write("[Maker]\r\nWebHost=127.0.0.1:9\r\n"); // nothing listens there
        ini.close();
        // Each copy gets its own owner-only runtime folder; the single-instance guard lives there,
        // so the two copies do not find each other's guard and quit.
        const QString run = dir.filePath(u"run"_s);
        QDir().mkpath(run);
        QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_RUNTIME_DIR"_s, run);
        env.insert(QString::fromLatin1(a11ytest::kAlwaysOn), u"1"_s);
        // When running as root, Chromium's sandbox is switched off through QtWebEngine's flags
        // variable.
        if (::geteuid() == 0)
            env.insert(u"QTWEBENGINE_CHROMIUM_FLAGS"_s, u"--no-sandbox"_s);
        app.setProcessEnvironment(env);
        app.setWorkingDirectory(dir.path());
        // Standard output is thrown away; standard error goes to stderr.log so Said() can quote it
        // in failure messages.
        app.setStandardOutputFile(QProcess::nullDevice());
        app.setStandardErrorFile(dir.filePath(u"stderr.log"_s));
        return true;
    }

    // Returns false if the process does not start, or if no visible window titled exactly
    // "Tallymoor 2.0" appears within 30 s. On success, window holds that window's id.
    bool Start()
    {
        app.start(dir.filePath(u"Kestrova"_s), {});
        if (!app.waitForStarted())
            return false;
        return x11test::WaitFor(
            [this] {
                // xdotool prints one id per line; only the first line is kept.
                window =
                    Xdotool({u"search"_s, u"--all"_s, u"--onlyvisible"_s, u"--pid"_s,
                             QString::number(app.processId()), u"--name"_s, u"^Tallymoor 2.0$"_s})
                        .section(u'\n', 0, 0);
                return !window.isEmpty();
            },
            30000);
    }

    qint64 Pid() const { return app.processId(); }

    // Opens the database file on a connection of its own while the program may still be running,
    // and returns the single integer that sql yields.
    int Count(const QString &sql) const
    {
        CppSQLite3DB db;
        db.Open(database);
        const int n = db.QueryInt(sql);
        db.Close();
        return n;
    }

    // Returns the last 2000 bytes of standard error, or an empty string if the log cannot be
    // opened; the byte cut may split a multibyte character.
    QString Said() const
    {
        QFile log(dir.filePath(u"stderr.log"_s));
        return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll().right(2000))
                                             : QString();
    }

    // Kills the process if it still runs and waits up to 5 s; it does nothing if the process has
    // already ended.
    void End()
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(5000);
        }
    }
};

} // namespace

// Both copies are started once in initTestCase and kept running, so QtTest runs the slots in
// declaration order against the same two processes and their data.
class TestSyncE2E : public QObject
{
    Q_OBJECT

    a11ytest::Bus m_bus;
    // Its Sync subfolder is the folder both databases join.
    QTemporaryDir m_shared;
    Computer m_desk;
    Computer m_laptop;

private Q_SLOTS:
    // Skips if the program is not built, and fails without a display or accessibility bus. Both
    // copies are prepared before either starts. It then waits up to 30 s for each copy's 记事 button
    // to show on the bus.
    void initTestCase()
    {
        QVERIFY(qEnvironmentVariableIsSet("DISPLAY"));
        if (!QFile::exists(QStringLiteral(KESTROVA_BIN_DIR "/Kestrova")))
            QSKIP("Kestrova is not built");
        QVERIFY2(m_bus.Start(), "no accessibility bus (a private session bus and at-spi2-core)");
        const QString folder = m_shared.filePath(u"Sync"_s);
        QVERIFY(QDir().mkpath(folder));
        QString error;
        QVERIFY2(m_desk.Prepare(folder, u"desk"_s, &error), qPrintable(error));
        QVERIFY2(m_laptop.Prepare(folder, u"laptop"_s, &error), qPrintable(error));
        QVERIFY2(m_desk.Start(),
                 qPrintable(u"the desk copy's window did not appear: "_s + m_desk.Said()));
        QVERIFY2(m_laptop.Start(),
                 qPrintable(u"the laptop copy's window did not appear: "_s + m_laptop.Said()));
        // Both on the accessibility bus.
        for (const Computer *c : {&m_desk, &m_laptop}) {
            if (a11ytest::WaitFor(c->Pid(), u"push button"_s, u"记事"_s, 30000))
                continue;
            QStringList seen;
            for (const a11ytest::Node &n : a11ytest::Tree(c->Pid()))
                seen.append(n.role + u':' + n.name);
            // On failure it lists every role:name pair the copy exposes, plus its standard error.
            QFAIL(qPrintable(u"a copy is not on the accessibility bus; it shows "_s +
                             seen.join(u", "_s) + u"; it said:\n"_s + c->Said()));
        }
    }

    // The QTemporaryDir members remove the folders only after the processes are killed here.
    void cleanupTestCase()
    {
        m_desk.End();
        m_laptop.End();
    }

    void noteTypedInOneShowsInTheOther()
    {
        const QString title = u"sync e2e note 7"_s;
        // The desk's window takes the keys; its notes page adds a note.
        Xdotool({u"windowactivate"_s, u"--sync"_s, m_desk.window});
        QVERIFY(x11test::WaitFor(
            [this] { return x11test::ActiveWindow() == m_desk.window.toULongLong(); }, 10000));
        Key(u"alt+1"_s);
        // If Tab never reaches the button, the failure lists every role:name pair the desk
        // exposes.
        if (!a11ytest::TabTo(m_desk.Pid(), u"新增"_s)) {
            QStringList seen;
            for (const a11ytest::Node &n : a11ytest::Tree(m_desk.Pid()))
                seen.append(n.role + u':' + n.name);
            QFAIL(qPrintable(u"Tab never reached 新增; the copy shows "_s + seen.join(u", "_s)));
        }
        Key(u"space"_s);
        QVERIFY2(a11ytest::WaitFor(m_desk.Pid(), u"dialog"_s, u"新增记事"_s),
                 "the new-note dialog did not open");
        QVERIFY2(a11ytest::TabTo(m_desk.Pid(), u"标题"_s), "Tab never reached 标题");
        // The characters go to whichever field TabTo left focused, 40 ms apart.
        Xdotool({u"type"_s, u"--delay"_s, u"40"_s, title});
        QVERIFY2(a11ytest::TabTo(m_desk.Pid(), u"保存"_s), "Tab never reached 保存");
        Key(u"space"_s);
        // Polls the desk's own database for up to 10 s. The SQL literal must match title.
        QTRY_COMPARE_WITH_TIMEOUT(
            m_desk.Count(u"select count(*) from Memo where Title='sync e2e note 7'"_s), 1, 10000);
        // The dialog closed, and the keys went back to the window.
        QVERIFY(x11test::WaitFor(
            [this] { return !a11ytest::Find(m_desk.Pid(), u"dialog"_s, u"新增记事"_s); }));
        QVERIFY(x11test::WaitFor(
            [this] { return x11test::ActiveWindow() == m_desk.window.toULongLong(); }, 5000));

        // The laptop, untouched, lists it in its notes grid.
        QVERIFY2(a11ytest::WaitFor(m_laptop.Pid(), u"table cell"_s, title, 60000),
                 qPrintable(u"the note never showed in the other copy's grid; it said:\n"_s +
                            m_laptop.Said()));
        // Exactly one row, not two: the note reached the laptop once.
        QCOMPARE(m_laptop.Count(u"select count(*) from Memo where Title='sync e2e note 7'"_s), 1);
        // If KESTROVA_SHOT_DIR is set, ImageMagick's import grabs the whole root window into that
        // folder.
        if (const QString shots = qEnvironmentVariable("KESTROVA_SHOT_DIR"); !shots.isEmpty())
            x11test::Run(u"import"_s,
                         {u"-window"_s, u"root"_s, shots + u"/kestrova-sync-e2e.png"_s});
    }

    // The laptop's settings page says whom it syncs with; 同步设置… lists the
    // desk and when it last wrote, and Esc gives the keys back to the button.
    void settingsPageShowsTheOtherComputer()
    {
        Xdotool({u"windowactivate"_s, u"--sync"_s, m_laptop.window});
        QVERIFY(x11test::WaitFor(
            [this] { return x11test::ActiveWindow() == m_laptop.window.toULongLong(); }, 10000));
        // Opens the settings page.
        Key(u"alt+7"_s);
        // Keeps the last matching line so that the failure message can show what it said.
        QString status;
        QVERIFY2(x11test::WaitFor(
                     [&] {
                         // The whole tree is read on each poll; when several names start with 同步：,
                         // the last one wins.
                         for (const a11ytest::Node &n : a11ytest::Tree(m_laptop.Pid()))
                             if (n.name.startsWith(u"同步："_s))
                                 status = n.name;
                         return status.contains(u"1 台其他计算机"_s);
                     },
                     20000),
                 qPrintable(u"the 同步 line says: "_s + status));
        const QString shots = qEnvironmentVariable("KESTROVA_SHOT_DIR");
        if (!shots.isEmpty())
            x11test::Run(u"import"_s,
                         {u"-window"_s, u"root"_s, shots + u"/kestrova-sync-settings.png"_s});
        QVERIFY2(a11ytest::TabTo(m_laptop.Pid(), u"同步设置"_s), "Tab never reached 同步设置");
        Key(u"space"_s);
        QVERIFY2(a11ytest::WaitFor(m_laptop.Pid(), u"dialog"_s, u"同步"_s), "no 同步 dialog");
        // "desk" is the name the desk copy was given in Prepare.
        QVERIFY2(x11test::WaitFor([this] {
                     const auto peer = a11ytest::Find(m_laptop.Pid(), u"table cell"_s, u"desk"_s);
                     return peer.has_value();
                 }),
                 "the dialog does not list the desk");
        if (!shots.isEmpty())
            x11test::Run(u"import"_s,
                         {u"-window"_s, u"root"_s, shots + u"/kestrova-sync-dialog.png"_s});
        // Once the dialog has closed, focus must land back on the 同步设置 button that opened it.
        Key(u"Escape"_s);
        QVERIFY(x11test::WaitFor(
            [this] { return !a11ytest::Find(m_laptop.Pid(), u"dialog"_s, u"同步"_s); }));
        QVERIFY(x11test::WaitFor([this] {
            const auto f = a11ytest::Focused(m_laptop.Pid());
            return f && f->name == u"同步设置"_s;
        }));
    }
};

QTEST_GUILESS_MAIN(TestSyncE2E)
#include "tst_sync_e2e.moc"
