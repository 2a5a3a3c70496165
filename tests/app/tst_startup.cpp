// The real Kestrova executable, copied into a folder of its own: where its
// database lands, and how a second copy behaves while the first runs.
#include "common/LockHolder.h"
#include "common/X11Tools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>

using x11test::WaitFor;

namespace {

QString Program()
{
    return QStringLiteral(KESTROVA_BIN_DIR "/Kestrova");
}

// Visible top-level windows of a process, as the X server sees them.
int WindowsOf(qint64 pid)
{
    return x11test::Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                             QStringLiteral("--pid"), QString::number(pid)},
                            5000)
        .split(u'\n', Qt::SkipEmptyParts)
        .size();
}

// Visible windows of a process whose title is exactly `title`: "Tallymoor 2.0"
// is the main window.
QStringList WindowsNamed(qint64 pid, const QString &title)
{
    // --all: xdotool otherwise lists windows that meet either condition.
    return x11test::Xdotool({QStringLiteral("search"), QStringLiteral("--all"),
                             QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                             QString::number(pid), QStringLiteral("--name"),
                             u'^' + QRegularExpression::escape(title) + u'$'},
                            5000)
        .split(u'\n', Qt::SkipEmptyParts);
}

// The process's message boxes: its windows of the dialog type (the tray
// icon's window is none).
QStringList BoxesOf(qint64 pid)
{
    // Every window, mapped or not: a workspace change may hide a box that is
    // still open. A closed box's window is gone.
    const QStringList windows =
        x11test::Xdotool({QStringLiteral("search"), QStringLiteral("--pid"), QString::number(pid)},
                         5000)
            .split(u'\n', Qt::SkipEmptyParts);
    QStringList boxes;
    for (const QString &w : windows) {
        if (x11test::Run(QStringLiteral("xprop"),
                         {QStringLiteral("-id"), w, QStringLiteral("_NET_WM_WINDOW_TYPE")}, 5000)
                .contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DIALOG")))
            boxes << w;
    }
    return boxes;
}

// Closed as the window manager's close button does; a box with only OK takes
// that as OK.
void CloseBox(const QString &window)
{
    x11test::Run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), window});
}

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    // A private copy of the program with a private runtime and config area.
    QProcess *Start(const QString &folder, const QStringList &wrapper = {})
    {
        auto *p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("HOME"), m_home.path());
        p->setProcessEnvironment(env);
        if (wrapper.isEmpty()) {
            p->setProgram(folder + QStringLiteral("/Kestrova"));
        } else {
            p->setProgram(wrapper.first());
            p->setArguments(wrapper.mid(1) + QStringList{folder + QStringLiteral("/Kestrova")});
        }
        p->start();
        return p;
    }

    static void Kill(QProcess *p)
    {
        if (p->state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(p->processId()), SIGKILL);
            p->waitForFinished(5000);
        }
    }

private Q_SLOTS:
    // A copy left running by a failed check would hold the guard and spoil
    // every later case.
    void cleanup()
    {
        for (QProcess *p : findChildren<QProcess *>()) {
            Kill(p);
            delete p;
        }
    }

    void initTestCase()
    {
        QVERIFY(QFile::exists(Program()));
        QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
        QDir(m_home.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(m_home.filePath(QStringLiteral("run")), QFileDevice::ReadOwner |
                                                                          QFileDevice::WriteOwner |
                                                                          QFileDevice::ExeOwner);
    }

    void singleInstance_data()
    {
        QTest::addColumn<QString>("folderName");
        QTest::newRow("plain") << QStringLiteral("kestrova");
        QTest::newRow("chinese and space") << QStringLiteral("我的 账本");
    }
    void singleInstance()
    {
        QFETCH(QString, folderName);
        QTemporaryDir base;
        const QString folder = base.filePath(folderName);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(Program(), folder + QStringLiteral("/Kestrova")));

        QProcess *first = Start(folder);
        QVERIFY(first->waitForStarted());
        // The database appears beside the executable once the wait is over.
        QVERIFY(WaitFor([&] { return QFile::exists(folder + QStringLiteral("/Kestrova.db3")); },
                        10000));
        QVERIFY(WaitFor([&] { return WindowsOf(first->processId()) > 0; }, 10000));

        // The window has the keys from the start.
        // By its title: the tray icon's window belongs to the process too,
        // and may come first in the list.
        QStringList mains;
        QVERIFY(WaitFor(
            [&] {
                mains = WindowsNamed(first->processId(), QStringLiteral("Tallymoor 2.0"));
                return !mains.isEmpty();
            },
            10000));
        const quint64 window = mains.first().toULongLong();
        QVERIFY(window != 0);
        QVERIFY2(WaitFor([&] { return x11test::ActiveWindow() == window; }, 10000),
                 qPrintable(QStringLiteral("active %1, main %2 of %3")
                                .arg(x11test::ActiveWindow())
                                .arg(window)
                                .arg(mains.join(u','))));

        // A second copy waits its second, finds the guard taken and leaves
        // quietly, without a window; the first copy's window, minimised
        // meanwhile, comes back with the keys.
        x11test::Xdotool(
            {QStringLiteral("windowminimize"), QStringLiteral("--sync"), QString::number(window)});
        QVERIFY(WaitFor([&] { return x11test::ActiveWindow() != window; }, 5000));
        QProcess *second = Start(folder);
        QVERIFY(second->waitForStarted());
        QVERIFY(second->waitForFinished(4000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);
        QVERIFY(WaitFor([&] { return x11test::ActiveWindow() == window; }, 5000));

        // Killed outright, the first copy leaves no guard behind.
        Kill(first);
        QProcess *third = Start(folder);
        QVERIFY(third->waitForStarted());
        QVERIFY(WaitFor([&] { return WindowsOf(third->processId()) > 0; }, 10000));
        QCOMPARE(third->state(), QProcess::Running);
        Kill(third);
    }

    // A copy that finds the guard taken leaves before it reads or makes a
    // database, although it builds its window while it waits its second.
    void secondCopyTouchesNoDatabase()
    {
        QTemporaryDir base;
        const QString folder = base.filePath(QStringLiteral("held"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(Program(), folder + QStringLiteral("/Kestrova")));
        // The guard as a running copy holds it.
        QFile guard(m_home.filePath(QStringLiteral("run/kestrovaapplication2.0.lock")));
        QVERIFY(guard.open(QIODevice::ReadWrite));
        QCOMPARE(::flock(guard.handle(), LOCK_EX | LOCK_NB), 0);

        QProcess *copy = Start(folder);
        QVERIFY(copy->waitForStarted());
        QVERIFY(copy->waitForFinished(10000));
        QCOMPARE(copy->exitStatus(), QProcess::NormalExit);
        QCOMPARE(copy->exitCode(), 0);
        QVERIFY(!QFile::exists(folder + QStringLiteral("/Kestrova.db3")));
        ::flock(guard.handle(), LOCK_UN);
    }

    // Temporary files of copies killed before their rename go at start; a
    // second copy that leaves at the guard touches nothing, as the running
    // one may be copying.
    void staleCopiesRemovedAtStart()
    {
        QTemporaryDir base;
        const QString folder = base.filePath(QStringLiteral("stale"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(Program(), folder + QStringLiteral("/Kestrova")));
        const auto write = [&](const QString &name) {
            QFile f(folder + u'/' + name);
            return f.open(QIODevice::WriteOnly) && f.write(QByteArray(40 * 1024, 'x')) > 0;
        };
        const QString stale = QStringLiteral(".Kestrova.db3.k3x9a1.part");
        const QStringList kept{QStringLiteral("20260101000000.data"),
                               QStringLiteral(".Other.db3.k3x9a1.part")};
        QVERIFY(write(stale));
        for (const QString &name : kept)
            QVERIFY(write(name));

        QProcess *first = Start(folder);
        QVERIFY(first->waitForStarted());
        QVERIFY(WaitFor([&] { return WindowsOf(first->processId()) > 0; }, 10000));
        QVERIFY(!QFile::exists(folder + u'/' + stale));
        for (const QString &name : kept)
            QVERIFY2(QFile::exists(folder + u'/' + name), qPrintable(name));

        const QString busy = QStringLiteral(".Kestrova.db3.inuse.part");
        QVERIFY(write(busy));
        QProcess *second = Start(folder);
        QVERIFY(second->waitForStarted());
        QVERIFY(second->waitForFinished(4000));
        QVERIFY(QFile::exists(folder + u'/' + busy));
        Kill(first);
    }

private:
    // The window appears and tells about the database in exactly one box,
    // which, once closed, is not followed by another.
    void ExpectWindowAndOneBox(QProcess *p)
    {
        QVERIFY(p->waitForStarted());
        const qint64 pid = p->processId();
        QVERIFY(WaitFor(
            [&] { return !WindowsNamed(pid, QStringLiteral("Tallymoor 2.0")).isEmpty(); }, 30000));
        QVERIFY(WaitFor([&] { return !BoxesOf(pid).isEmpty(); }, 10000));
        QTest::qWait(1500);
        const QStringList boxes = BoxesOf(pid);
        QCOMPARE(boxes.size(), 1);
        CloseBox(boxes.first());
        QVERIFY(WaitFor([&] { return BoxesOf(pid).isEmpty(); }, 5000));
        QTest::qWait(1500);
        QCOMPARE(BoxesOf(pid).size(), 0);
        QCOMPARE(p->state(), QProcess::Running);
    }

    QString CopyProgram(const QTemporaryDir &base)
    {
        const QString folder = base.filePath(QStringLiteral("kestrova"));
        if (!QDir().mkpath(folder) || !QFile::copy(Program(), folder + QStringLiteral("/Kestrova")))
            return QString();
        return folder;
    }

private Q_SLOTS:
    // Another program holds the database the whole time: the window still
    // comes up and says so once, instead of a frozen start and a box per page.
    void lockedDatabaseAtStart()
    {
        QTemporaryDir base;
        const QString folder = CopyProgram(base);
        QVERIFY(!folder.isEmpty());
        LockHolder other;
        QVERIFY(other.Hold(folder + QStringLiteral("/Kestrova.db3")));
        QProcess *p = Start(folder);
        ExpectWindowAndOneBox(p);
        Kill(p);
    }

    // A damaged file: one message, not one per page.
    void damagedDatabaseGivesOneMessage()
    {
        QTemporaryDir base;
        const QString folder = CopyProgram(base);
        QVERIFY(!folder.isEmpty());
        QFile db(folder + QStringLiteral("/Kestrova.db3"));
        QVERIFY(db.open(QIODevice::WriteOnly));
        db.write(QByteArray(8192, 'k'));
        db.close();
        QProcess *p = Start(folder);
        ExpectWindowAndOneBox(p);
        Kill(p);
        // Nothing was written over the user's file.
        QVERIFY(db.open(QIODevice::ReadOnly));
        QCOMPARE(db.readAll(), QByteArray(8192, 'k'));
    }

    // A FIFO where config.ini belongs would hold start-up forever.
    void fifoAsConfigStillShowsTheWindow()
    {
        QTemporaryDir base;
        const QString folder = CopyProgram(base);
        QVERIFY(!folder.isEmpty());
        const QByteArray fifo = QFile::encodeName(folder + QStringLiteral("/config.ini"));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        QProcess *p = Start(folder);
        QVERIFY(p->waitForStarted());
        QVERIFY(WaitFor([&] { return WindowsOf(p->processId()) > 0; }, 30000));
        Kill(p);
    }

    // The program's folder mounted read-only with the user's database in it:
    // that database is used and said to be read-only; no empty one is made
    // in the per-user folder.
    void readOnlyFolderKeepsItsDatabase()
    {
        if (QProcess::execute(QStringLiteral("unshare"),
                              {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
            QSKIP("needs a private mount namespace (unshare -m, as root)");
        QTemporaryDir base;
        const QString folder = CopyProgram(base);
        QVERIFY(!folder.isEmpty());
        // A first run makes and upgrades the database as usual.
        QProcess *first = Start(folder);
        QVERIFY(first->waitForStarted());
        QVERIFY(WaitFor([&] { return WindowsOf(first->processId()) > 0; }, 30000));
        Kill(first);
        const QString db = folder + QStringLiteral("/Kestrova.db3");
        QVERIFY(QFile::exists(db));

        const QString script =
            QStringLiteral("mount --bind -o ro \"$1\" \"$1\" && shift && exec \"$@\"");
        QProcess *p =
            Start(folder, {QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("sh"),
                           QStringLiteral("-c"), script, QStringLiteral("sh"), folder});
        ExpectWindowAndOneBox(p);
        Kill(p);
        QVERIFY(!QFile::exists(
            m_home.filePath(QStringLiteral("data/Tallymoor/Kestrova/Kestrova.db3"))));
    }
};

QTEST_GUILESS_MAIN(StartupTest)
#include "tst_startup.moc"
