// Two real Syncthing instances on this machine (own homes, ports on
// 127.0.0.1, no discovery, relays, NAT traversal or usage reports, each given
// the other's address) share one folder between two Kestrova databases: an
// income booked in one shows in the other's journal; the same record edited
// on both while one instance has the folder paused (through Syncthing's REST
// API) ends with one winner and the other value kept as lost, on both.
// Skipped with a message where Syncthing is missing or cannot start.
#include "data/logic/CppSQLite3.h"
#include "data/logic/SchemaUpgrade.h"
#include "sync/logic/SyncEngine.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// One Syncthing instance under test: its home directory holding keys and config.xml, the folder it
// shares, the device ID read back after key generation, the sync port, the REST port one above it,
// and the serve process once started.
struct Instance
{
    QString home;
    QString folder;
    QString id;
    int listen = 0;
    int gui = 0;
    QProcess *process = nullptr;
};

// Builds config.xml for self. The folder "kestrova" at self's path is shared with both device IDs,
// rescanned every 2 seconds and watched with a 1 second delay so changes travel quickly. Both
// devices get fixed loopback addresses, the REST API sits on self.gui with the fixed key that
// PauseFolder sends, and self listens on self.listen. Both instances receive the same m_a and m_b,
// so the two files differ only in self's fields.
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
    // Set only at the end of the first case, once the income has arrived on B; the second case
    // skips while it is empty.
    QString m_dbA;
    QString m_dbB; // set once both instances run and the databases joined
    // Shared by every PauseFolder request.
    QNetworkAccessManager m_net;

    // Sets the shared folder's "paused" on one instance through its REST API
    // (the config's API key); false when the instance did not take it.
    bool PauseFolder(const Instance &i, bool paused)
    {
        QNetworkRequest request(
            QUrl(u"http://127.0.0.1:%1/rest/config/folders/kestrova"_s.arg(i.gui)));
        request.setRawHeader("X-API-Key", "kestrova-test");
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        request.setTransferTimeout(15000);
        const QByteArray body =
            QJsonDocument(QJsonObject{{u"paused"_s, paused}}).toJson(QJsonDocument::Compact);
        // The REST server answers once the instance is up: asked again a while.
        const QDeadlineTimer deadline(60000);
        // Each try waits on a local event loop until the reply finishes or a 20 second timer quits
        // it, whichever comes first.
        while (!deadline.hasExpired()) {
            QNetworkReply *reply = m_net.sendCustomRequest(request, "PATCH", body);
            QEventLoop loop;
            connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            QTimer::singleShot(20000, &loop, &QEventLoop::quit);
            loop.exec();
            // Read before deletion is scheduled; the status is 0 when no HTTP answer came, for
            // example while the server is not yet listening.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // deleteLater only acts once control returns to an event loop, so reply stays usable
            // for the checks below.
            reply->deleteLater();
            if (reply->isFinished() && status == 200)
                return true;
            // A reply cut off by the 20 second timer is still unfinished, so it is aborted before
            // the next try, half a second later, until the 60 second deadline.
            if (!reply->isFinished())
                reply->abort();
            QTest::qWait(500);
        }
        return false;
    }

    // Reads column 0 of the first row on a fresh connection and closes it again; returns an empty
    // QString when the query yields no row.
    static QString Value(const QString &path, const QString &sql)
    {
        CppSQLite3DB db;
        db.Open(path);
        CppSQLite3Query q = db.Query(sql);
        const QString v = q.AtEnd() ? QString() : q.ColumnText(0);
        q.Finalize();
        db.Close();
        return v;
    }

    // Runs one checked statement on its own connection, outside any SqlTransaction, then closes
    // it.
    static void Exec(const QString &path, const QString &sql)
    {
        CppSQLite3DB db; // as the entry dialog edits: the connection records it
        db.Open(path);
        db.ExecuteChecked(sql);
        db.Close();
    }

    // Environment for every syncthing run: no default folder is created, no self-upgrade happens,
    // and no restart monitor is used, so the started process is the serving one.
    static QProcessEnvironment Env()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"STNODEFAULTFOLDER"_s, u"1"_s);
        env.insert(u"STNOUPGRADE"_s, u"1"_s);
        env.insert(u"STNORESTART"_s, u"1"_s);
        return env;
    }

    // Sets paths and ports, creates the home and shared folder, makes keys with "generate", then
    // reads the device ID with "--device-id". Returns false on a timeout, a nonzero exit or empty
    // output; the paths and ports stay set even then.
    bool Prepare(Instance &i, const QString &name, int base)
    {
        i.home = m_dir.filePath(name + u"-home"_s);
        i.folder = m_dir.filePath(name + u"-Sync"_s);
        QDir().mkpath(i.home);
        // Syncthing will not sync a folder whose .stfolder marker is missing.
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

    // Overwrites the config that "generate" left behind, so both m_a and m_b must already be
    // prepared, because Config reads both IDs and ports. It only waits for the process to start,
    // not for the REST server, which PauseFolder retries for.
    bool Start(Instance &i)
    {
        QFile config(i.home + u"/config.xml"_s);
        if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        config.write(Config(i, m_a, m_b).toUtf8());
        config.close();
        // Parented to the test object, so it is deleted with it; Stop never deletes it.
        i.process = new QProcess(this);
        i.process->setProcessEnvironment(Env());
        i.process->setProcessChannelMode(QProcess::MergedChannels);
        i.process->start(u"syncthing"_s,
                         {u"serve"_s, u"--home="_s + i.home, u"--no-browser"_s, u"--no-restart"_s});
        return i.process->waitForStarted(10000);
    }

    // Asks the process to end, then kills it if it has not finished after 10 seconds; does nothing
    // for an instance that never started.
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
    // Also runs when the cases skipped, which is why Stop accepts an instance with no process.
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
        // base is even, from 20000 to 59998: A takes base and base+1, B takes base+2 and base+3.
        // For example, bounded returning 1234 gives base 22468, so A uses 22468/22469 and B uses
        // 22470/22471.
        const int base = 20000 + static_cast<int>(QRandomGenerator::global()->bounded(20000)) * 2;
        // Both are prepared before either starts, because each Config needs both device IDs.
        if (!Prepare(m_a, u"a"_s, base) || !Prepare(m_b, u"b"_s, base + 2))
            QSKIP("syncthing cannot make its keys here");
        if (!Start(m_a) || !Start(m_b))
            QSKIP("syncthing cannot start here");

        const QString dbA = m_dir.filePath(u"a.db3"_s);
        const QString dbB = m_dir.filePath(u"b.db3"_s);
        for (const QString &db : {dbA, dbB})
            QCOMPARE(UpgradeSchema(Database(db)).state, SchemaState::Current);
        // Each database joins at its own instance's folder under its own device name; A's name is
        // the one the second case expects as the loser.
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
        // SyncNow runs on A once; inside the loop it runs on B each second, and arrival means
        // exactly one matching row in B.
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
        // Recorded only on success, so the next case runs against two live, joined instances.
        m_dbA = dbA;
        m_dbB = dbB;
    }

    void editOnBothWhilePausedKeepsTheLoser()
    {
        // Relies on the cases running in declaration order on the same object.
        if (m_dbA.isEmpty())
            QSKIP("needs the two running instances of the case before");
        // The second computer's Syncthing stops moving the folder: the two
        // computers are apart.
        QVERIFY2(PauseFolder(m_b, true), "the folder could not be paused through the REST API");
        const QString record = u"AccountCode='SZ20261216091500'"_s;
        // While B is paused, A changes both InAmount and Remark.
        Exec(m_dbA, u"update Account set InAmount='9000', Remark='台式机改' where "_s + record);
        SyncNow(Database(m_dbA));
        // Time enough for the first instance to offer its file; the paused
        // one must not take it.
        QTest::qWait(4000);
        SyncNow(Database(m_dbB));
        // B must still hold 8800 after its own SyncNow, showing that the paused folder kept A's
        // change out.
        QCOMPARE(Value(m_dbB, u"select InAmount from Account where "_s + record), u"8800"_s);
        // B then edits only InAmount, after A did; this is the edit expected to win.
        Exec(m_dbB, u"update Account set InAmount='9100' where "_s + record);
        SyncNow(Database(m_dbB));
        QVERIFY2(PauseFolder(m_b, false), "the folder could not be resumed through the REST API");

        // Together again: both end with the later edit, and the earlier
        // value as lost, the edit of another field kept.
        const QDeadlineTimer deadline(150000);
        bool settled = false;
        // Settled needs A to show B's amount, B to show A's Remark, which proves the
        // non-conflicting field merged, and exactly one conflict on each side. Every round runs
        // SyncNow on both databases.
        while (!deadline.hasExpired() && !settled) {
            QTest::qWait(1000);
            if (m_a.process->state() != QProcess::Running ||
                m_b.process->state() != QProcess::Running)
                QFAIL("a syncthing instance stopped");
            SyncNow(Database(m_dbA));
            SyncNow(Database(m_dbB));
            settled =
                Value(m_dbA, u"select InAmount from Account where "_s + record) == u"9100"_s &&
                Value(m_dbB, u"select Remark from Account where "_s + record) == u"台式机改"_s &&
                SyncConflicts(Database(m_dbA)).size() == 1 &&
                SyncConflicts(Database(m_dbB)).size() == 1;
        }
        // On timeout, the message shows InAmount and Remark as each database holds them.
        QVERIFY2(settled, qPrintable(u"not settled: A "_s +
                                     Value(m_dbA, u"select InAmount || ' ' || Remark from "
                                                  u"Account where "_s +
                                                      record) +
                                     u", B "_s +
                                     Value(m_dbB, u"select InAmount || ' ' || Remark from "
                                                  u"Account where "_s +
                                                      record)));
        for (const QString &db : {m_dbA, m_dbB}) {
            QCOMPARE(Value(db, u"select InAmount from Account where "_s + record), u"9100"_s);
            const QList<SyncConflictEntry> lost = SyncConflicts(Database(db));
            QCOMPARE(lost.size(), 1);
            QCOMPARE(lost[0].table, u"Account"_s);
            QCOMPARE(lost[0].column, u"InAmount"_s);
            // The lost amount is A's 9000, stored as a JSON array text, and the loser is named by
            // the device name A gave JoinSyncGroup.
            QCOMPARE(lost[0].value, u"[\"9000\"]"_s);
            QCOMPARE(lost[0].loserName, u"台式机"_s);
        }
    }
};

// A core application without a GUI still supplies the event loop that QNetworkAccessManager,
// QEventLoop and qWait rely on.
QTEST_GUILESS_MAIN(TestSyncSyncthing)
#include "tst_sync_syncthing.moc"
