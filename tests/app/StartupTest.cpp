// The real Kestrova executable, copied into a folder of its own: where its
// database lands, and how a second copy behaves while the first runs.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

namespace {

QString Program()
{
    return QStringLiteral(KESTROVA_BIN_DIR "/Kestrova");
}

// Visible top-level windows of a process, as the X server sees them.
int WindowsOf(qint64 pid)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
             QString::number(pid)});
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).size();
}

bool WaitFor(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (condition())
            return true;
        QTest::qWait(100);
    }
    return condition();
}

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    // A private copy of the program with a private runtime and config area.
    QProcess *Start(const QString &folder)
    {
        auto *p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("HOME"), m_home.path());
        p->setProcessEnvironment(env);
        p->setProgram(folder + QStringLiteral("/Kestrova"));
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
    void initTestCase()
    {
        QVERIFY(QFile::exists(Program()));
        QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
        QDir(m_home.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(m_home.filePath(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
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
        QVERIFY(WaitFor([&] { return QFile::exists(folder + QStringLiteral("/Kestrova.db3")); }, 10000));
        QVERIFY(WaitFor([&] { return WindowsOf(first->processId()) > 0; }, 10000));

        // A second copy waits its second, finds the guard taken and leaves
        // quietly, without a window.
        QProcess *second = Start(folder);
        QVERIFY(second->waitForStarted());
        QVERIFY(second->waitForFinished(4000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);

        // Killed outright, the first copy leaves no guard behind.
        Kill(first);
        QProcess *third = Start(folder);
        QVERIFY(third->waitForStarted());
        QVERIFY(WaitFor([&] { return WindowsOf(third->processId()) > 0; }, 10000));
        QCOMPARE(third->state(), QProcess::Running);
        Kill(third);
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
};

QTEST_GUILESS_MAIN(StartupTest)
#include "StartupTest.moc"
