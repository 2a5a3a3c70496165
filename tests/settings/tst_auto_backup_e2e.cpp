// The real Kestrova started and closed on given days (its backup clock set
// through KESTROVA_TEST_CLOCK): the first start of a day and every close
// leave one automatic backup each, a whole database equal to the one the
// program had at that moment, and the rotation keeps the count the settings
// file asks for.
#include "SettingsFixture.h"
#include "common/X11Tools.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

using x11test::Run;
using x11test::WaitFor;

// Schema and rows of every table, for comparing a backup with its source.
QString Dump(const QString &path)
{
    CppSQLite3DB db;
    db.Open(path);
    QString out;
    QStringList tables;
    {
        CppSQLite3Query q = db.Query(QStringLiteral(
            "select name, sql from sqlite_master where type in ('table','index') order by name;"));
        for (; !q.AtEnd(); q.Next()) {
            out += q.ColumnText(0) + u':' + q.ColumnText(1) + u'\n';
            if (q.ColumnText(1).startsWith(QStringLiteral("CREATE TABLE"), Qt::CaseInsensitive))
                tables << q.ColumnText(0);
        }
        q.Finalize();
    }
    for (const QString &t : tables) {
        // Sorted as text: the text index's tables have no rowid to order by.
        CppSQLite3Query q = db.Query(QStringLiteral("select * from \"%1\";").arg(t));
        QStringList rows;
        for (; !q.AtEnd(); q.Next()) {
            QString row = t + u'|';
            for (int c = 0; c < q.ColumnCount(); ++c)
                row += q.ColumnText(c) + u'|';
            rows << row;
        }
        q.Finalize();
        rows.sort();
        out += rows.join(u'\n') + u'\n';
    }
    CppSQLite3Query check = db.Query(QStringLiteral("PRAGMA integrity_check;"));
    out += QStringLiteral("integrity:") + check.ColumnText(0);
    check.Finalize();
    db.Close();
    return out;
}

} // namespace

class TestAutoBackupE2E : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QString m_folder;
    QString m_db;
    QProcessEnvironment m_env;

    // Starts the copy with its clock at `clock`, waits for its window (and,
    // when `backupAtStart` names one, for that backup), then closes it as the
    // window manager's close does and waits for the program to end.
    void RunOnce(const QString &clock, const QString &backupAtStart)
    {
        QProcessEnvironment env = m_env;
        env.insert(QStringLiteral("KESTROVA_TEST_CLOCK"), clock);
        QProcess kestrova;
        kestrova.setProcessEnvironment(env);
        kestrova.setStandardOutputFile(QProcess::nullDevice());
        kestrova.setStandardErrorFile(m_home.filePath(QStringLiteral("stderr.log")));
        kestrova.start(m_folder + QStringLiteral("/Kestrova"), {});
        QVERIFY(kestrova.waitForStarted());
        // The window the window manager manages: the program has others of
        // the same title that a close request would not reach.
        QString window;
        QVERIFY(WaitFor(
            [&] {
                const QStringList lines =
                    Run(QStringLiteral("wmctrl"), {QStringLiteral("-lp")}).split(u'\n');
                for (const QString &line : lines) {
                    const QStringList f = line.simplified().split(u' ');
                    if (f.size() >= 4 && f[2] == QString::number(kestrova.processId()) &&
                        line.contains(QStringLiteral("Tallymoor 2.0"))) {
                        window = f[0];
                        return true;
                    }
                }
                return false;
            },
            30000));
        if (!backupAtStart.isEmpty())
            QVERIFY2(WaitFor([&] { return QFileInfo::exists(Backup(backupAtStart)); }, 20000),
                     qPrintable(backupAtStart));
        // Closed as the window manager closes a window; asked again while the
        // window may still be settling in.
        bool ended = false;
        for (int attempt = 0; attempt < 10 && !ended; ++attempt) {
            QTest::qWait(1000);
            Run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), window});
            ended = kestrova.waitForFinished(3000);
        }
        if (!ended && !qEnvironmentVariableIsEmpty("KESTROVA_SHOT_DIR"))
            Run(QStringLiteral("import"),
                {QStringLiteral("-window"), QStringLiteral("root"),
                 qEnvironmentVariable("KESTROVA_SHOT_DIR") + QStringLiteral("/auto-backup.png")});
        QVERIFY2(ended, "the program did not end on close");
        QCOMPARE(kestrova.exitStatus(), QProcess::NormalExit);
    }

    QString Backup(const QString &name) const
    {
        return m_folder + QStringLiteral("/自动备份/") + name;
    }

    QStringList Backups() const
    {
        return QDir(m_folder + QStringLiteral("/自动备份"))
            .entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    void Change(const QString &name) const
    {
        CppSQLite3DB db;
        db.Open(m_db);
        db.Execute(QStringLiteral("INSERT INTO AddressBook(Name) VALUES(?);"), {name});
        db.Close();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the X session");
        if (Run(QStringLiteral("wmctrl"), {QStringLiteral("-m")}).isEmpty())
            QSKIP("needs wmctrl and a window manager");
        m_folder = m_home.filePath(QStringLiteral("记账 copy"));
        QVERIFY(QDir().mkpath(m_folder));
        QVERIFY(QFile::copy(QStringLiteral(KESTROVA_BIN_DIR "/Kestrova"),
                            m_folder + QStringLiteral("/Kestrova")));
        m_db = m_folder + QStringLiteral("/Kestrova.db3");
        fixture::MakeDatabase(m_db, QStringLiteral("第一天"), 20);
        const QString run = m_home.filePath(QStringLiteral("run"));
        QDir().mkpath(run);
        QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner);
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        m_env.insert(QStringLiteral("HOME"), m_home.path());
        if (::geteuid() == 0)
            m_env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                         QStringLiteral("--no-sandbox"));
    }

    void backupsOverThreeStarts()
    {
        // Day one: a backup at the first start, one at the close.
        const QString dayOneStart = Dump(m_db);
        QVERIFY(dayOneStart.endsWith(QStringLiteral("integrity:ok")));
        RunOnce(QStringLiteral("2026-12-16T09:00:00"), QStringLiteral("20261216090000.data"));
        const QString dayOneEnd = Dump(m_db);
        QCOMPARE(Backups(), (QStringList{"20261216090000-1.data", "20261216090000.data"}));
        QCOMPARE(Dump(Backup(QStringLiteral("20261216090000.data"))), dayOneStart);
        QCOMPARE(Dump(Backup(QStringLiteral("20261216090000-1.data"))), dayOneEnd);

        // Changed between runs (another program, or the user's edits).
        Change(QStringLiteral("第二天"));
        const QString dayTwoStart = Dump(m_db);
        RunOnce(QStringLiteral("2026-12-17T08:00:00"), QStringLiteral("20261217080000.data"));
        const QString dayTwoEnd = Dump(m_db);
        QCOMPARE(Dump(Backup(QStringLiteral("20261217080000.data"))), dayTwoStart);
        QCOMPARE(Dump(Backup(QStringLiteral("20261217080000-1.data"))), dayTwoEnd);
        QVERIFY(dayTwoStart.contains(QStringLiteral("第二天")));
        QVERIFY(!dayOneEnd.contains(QStringLiteral("第二天")));
        QCOMPARE(Backups().size(), 4);

        // Later the same day, three kept: no start backup, the close's, and
        // only the newest three stay.
        QVERIFY(fixture::WriteAll(m_folder + QStringLiteral("/Kestrova.ini"),
                                  "[AutoBackup]\r\nKeep=3\r\n"));
        Change(QStringLiteral("第二天下午"));
        RunOnce(QStringLiteral("2026-12-17T15:30:00"), QString());
        const QString afternoonEnd = Dump(m_db);
        QCOMPARE(Backups(), (QStringList{"20261217080000-1.data", "20261217080000.data",
                                         "20261217153000.data"}));
        QCOMPARE(Dump(Backup(QStringLiteral("20261217153000.data"))), afternoonEnd);
        QVERIFY(afternoonEnd.contains(QStringLiteral("第二天下午")));
        QCOMPARE(Dump(Backup(QStringLiteral("20261217080000.data"))), dayTwoStart);
        // Nothing half-written stays.
        QVERIFY(QDir(m_folder + QStringLiteral("/自动备份"))
                    .entryList({QStringLiteral("*.part")}, QDir::Files)
                    .isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAutoBackupE2E)
#include "tst_auto_backup_e2e.moc"
