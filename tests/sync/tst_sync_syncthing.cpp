// Two real Syncthing instances on this machine (own homes, ports on
// 127.0.0.1, no discovery, relays, NAT traversal or usage reports, each given
// the other's address) share one folder between two Kestrova databases: an
// income booked in one shows in the other's journal. Skipped with a message
// where Syncthing is missing or cannot start.
#include "data/logic/CppSQLite3.h"
#include "data/logic/SchemaUpgrade.h"
#include "sync/logic/SyncEngine.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Instance
{
    QString home;
    QString folder;
    QString id;
    int listen = 0;
    int gui = 0;
    QProcess *process = nullptr;
};

QString Config(const Instance &self, const Instance &a, const Instance &b)
{
    const auto device = [](const Instance &i, const QString &name) {
        return u"  <device id=\"%1\" name=\"%2\" compression=\"metadata\"><address>tcp://"
               u"127.0.0.1:%3</address></device>\n"_s.arg(i.id, name)
                   .arg(i.listen);
    };
    return u"<configuration version=\"36\">\n"
           u"  <folder id=\"kestrova\" label=\"kestrova\" path=\"%1\" type=\"sendreceive\" "
           u"rescanIntervalS=\"2\" fsWatcherEnabled=\"true\" fsWatcherDelayS=\"1\">\n"
           u"    <device id=\"%2\"></device>\n    <device id=\"%3\"></device>\n  </folder>\n"_s.arg(
               self.folder, a.id, b.id) +
           device(a, u"a"_s) + device(b, u"b"_s) +
           u"  <gui enabled=\"true\" tls=\"false\"><address>127.0.0.1:%1</address>"
           u"<apikey>kestrova-test</apikey></gui>\n"
           u"  <options>\n"
           u"    <listenAddress>tcp://127.0.0.1:%2</listenAddress>\n"
           u"    <globalAnnounceEnabled>false</globalAnnounceEnabled>\n"
           u"    <localAnnounceEnabled>false</localAnnounceEnabled>\n"
           u"    <relaysEnabled>false</relaysEnabled>\n"
           u"    <natEnabled>false</natEnabled>\n"
           u"    <urAccepted>-1</urAccepted>\n"
           u"    <startBrowser>false</startBrowser>\n"
           u"    <crashReportingEnabled>false</crashReportingEnabled>\n"
           u"    <autoUpgradeIntervalH>0</autoUpgradeIntervalH>\n"
           u"  </options>\n</configuration>\n"_s.arg(self.gui)
               .arg(self.listen);
}

} // namespace

class TestSyncSyncthing : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    Instance m_a;
    Instance m_b;

    static QProcessEnvironment Env()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"STNODEFAULTFOLDER"_s, u"1"_s);
        env.insert(u"STNOUPGRADE"_s, u"1"_s);
        env.insert(u"STNORESTART"_s, u"1"_s);
        return env;
    }

    bool Prepare(Instance &i, const QString &name, int base)
    {
        i.home = m_dir.filePath(name + u"-home"_s);
        i.folder = m_dir.filePath(name + u"-Sync"_s);
        QDir().mkpath(i.home);
        QDir().mkpath(i.folder + u"/.stfolder"_s);
        i.listen = base;
        i.gui = base + 1;
        QProcess gen;
        gen.setProcessEnvironment(Env());
        gen.start(u"syncthing"_s, {u"generate"_s, u"--home="_s + i.home});
        if (!gen.waitForFinished(60000) || gen.exitCode() != 0)
            return false;
        QProcess id;
        id.setProcessEnvironment(Env());
        id.start(u"syncthing"_s, {u"--home="_s + i.home, u"--device-id"_s});
        if (!id.waitForFinished(30000) || id.exitCode() != 0)
            return false;
        i.id = QString::fromUtf8(id.readAllStandardOutput()).trimmed();
        return !i.id.isEmpty();
    }

    bool Start(Instance &i)
    {
        QFile config(i.home + u"/config.xml"_s);
        if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        config.write(Config(i, m_a, m_b).toUtf8());
        config.close();
        i.process = new QProcess(this);
        i.process->setProcessEnvironment(Env());
        i.process->setProcessChannelMode(QProcess::MergedChannels);
        i.process->start(u"syncthing"_s,
                         {u"serve"_s, u"--home="_s + i.home, u"--no-browser"_s, u"--no-restart"_s});
        return i.process->waitForStarted(10000);
    }

    static void Stop(Instance &i)
    {
        if (!i.process)
            return;
        i.process->terminate();
        if (!i.process->waitForFinished(10000)) {
            i.process->kill();
            i.process->waitForFinished(5000);
        }
    }

private Q_SLOTS:
    void cleanupTestCase()
    {
        Stop(m_a);
        Stop(m_b);
    }

    void incomeBookedOnOneShowsOnTheOther()
    {
        if (QStandardPaths::findExecutable(u"syncthing"_s).isEmpty())
            QSKIP("syncthing is not installed (scripts/setup-deps installs it)");
        QVERIFY(m_dir.isValid());
        const int base = 20000 + static_cast<int>(QRandomGenerator::global()->bounded(20000)) * 2;
        if (!Prepare(m_a, u"a"_s, base) || !Prepare(m_b, u"b"_s, base + 2))
            QSKIP("syncthing cannot make its keys here");
        if (!Start(m_a) || !Start(m_b))
            QSKIP("syncthing cannot start here");

        const QString dbA = m_dir.filePath(u"a.db3"_s);
        const QString dbB = m_dir.filePath(u"b.db3"_s);
        for (const QString &db : {dbA, dbB})
            QCOMPARE(UpgradeSchema(Database(db)).state, SchemaState::Current);
        JoinSyncGroup(Database(dbA), m_a.folder, u"台式机"_s);
        JoinSyncGroup(Database(dbB), m_b.folder, u"笔记本"_s);
        {
            CppSQLite3DB db; // an income, as the entry dialog books it
            db.Open(dbA);
            SqlTransaction t(db);
            db.ExecuteChecked(u"insert into Account (AccountDate, AccountCode, ProjectName, "
                              u"AccountType, InAmount, OutAmount, Remark, CreateDate, "
                              u"CompanyName) values ('2026-12-16', 'SZ20261216091500', '工资', "
                              u"'收入', '8800', '0', '十二月', '2026-12-16 09:15:00', '公司')"_s);
            t.Commit();
            db.Close();
        }
        SyncNow(Database(dbA));
        const QDeadlineTimer deadline(120000);
        bool arrived = false;
        while (!deadline.hasExpired() && !arrived) {
            QTest::qWait(1000);
            if (m_a.process->state() != QProcess::Running ||
                m_b.process->state() != QProcess::Running)
                QSKIP(qPrintable(u"syncthing stopped: "_s +
                                 QString::fromUtf8(m_a.process->readAll().right(400))));
            SyncNow(Database(dbB));
            CppSQLite3DB db;
            db.Open(dbB);
            arrived = db.QueryInt(u"select count(*) from Account where AccountCode="
                                  u"'SZ20261216091500' and InAmount='8800'"_s) == 1;
            db.Close();
        }
        QVERIFY2(arrived, qPrintable(QString::fromUtf8(m_b.process->readAll().right(800))));
    }
};

QTEST_GUILESS_MAIN(TestSyncSyncthing)
#include "tst_sync_syncthing.moc"
