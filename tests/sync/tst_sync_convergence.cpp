// Three computers' databases in one process, each with its own copy of the
// sync folder, and a simulated folder-sync engine between the copies that
// delivers files late, twice, in parts, as conflict copies, or not at all
// while two computers are apart. Thousands of random adds, edits and deletes;
// clocks hours apart; a writer killed mid-write. At the end every database
// holds the same records, and nothing the users made is missing.
#include "data/logic/CppSQLite3.h"
#include "data/logic/SchemaUpgrade.h"
#include "data/logic/SyncTables.h"
#include "sync/logic/SyncCapture.h"
#include "sync/logic/SyncEngine.h"
#include "sync/logic/SyncFolder.h"

#define SQLITE_ENABLE_SESSION 1
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct Computer
{
    QString name;
    QString db;
    QString folder; // this computer's copy of the synced folder
};

// Where the test's files go: memory when the system has it, so that thousands
// of commits do not wait on a disk.
QString ScratchBase()
{
    const QString shm = u"/dev/shm"_s;
    return QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
}

void Exec(const QString &path, const QString &sql, const QStringList &values = {})
{
    CppSQLite3DB db;
    db.Open(path);
    db.ExecuteChecked(sql, values);
    db.Close();
}

QStringList Column(const QString &path, const QString &sql, const QStringList &values = {})
{
    CppSQLite3DB db;
    db.Open(path);
    QStringList out;
    CppSQLite3Query q = db.Query(sql, values);
    for (; !q.AtEnd(); q.Next())
        out.append(q.ColumnText(0));
    q.Finalize();
    db.Close();
    return out;
}

QString TableSum(const QString &path, const QString &sql)
{
    CppSQLite3DB db;
    db.Open(path);
    QStringList rows;
    CppSQLite3Query q = db.Query(sql);
    for (; !q.AtEnd(); q.Next()) {
        QString row;
        for (int i = 0; i < q.ColumnCount(); ++i)
            row += (q.ColumnIsNull(i) ? u"\x01null"_s : q.ColumnText(i)) + u'\x1f';
        rows.append(row);
    }
    q.Finalize();
    db.Close();
    rows.sort(); // the same rows in any order
    return QString::number(rows.size()) + u':' +
           QString::fromLatin1(
               QCryptographicHash::hash(rows.join(u'\x1e').toUtf8(), QCryptographicHash::Sha256)
                   .toHex()
                   .left(16));
}

// A checksum of every synced table and of the kept conflicts.
QStringList Checksums(const QString &path)
{
    QStringList sums;
    for (const QString &table : SyncedTables())
        sums.append(table + u'=' + TableSum(path, u"select * from "_s + table));
    sums.append(u"SyncConflict="_s +
                TableSum(path, u"select Tbl, Pk, Col, Loser, Value from SyncConflict"_s));
    return sums;
}

// The folder-sync engine between the computers' copies of the folder.
class FakeSyncEngine
{
public:
    explicit FakeSyncEngine(QRandomGenerator &random) : m_random(random) {}

    // Copies what `from` has and `to` lacks, with the faults real engines show.
    void Deliver(const Computer &from, const Computer &to, bool faults)
    {
        const QDir src(SyncLogRoot(from.folder));
        const QString fromId = OwnId(from);
        QDirIterator it(src.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString rel = src.relativeFilePath(path);
            if (QFileInfo(path).fileName().startsWith(u'.'))
                continue; // a file still being written is not sent
            if (rel.contains(u"sync-conflict"_s) || rel.contains(u"conflicted copy"_s))
                continue;
            const QString target = SyncLogRoot(to.folder) + u'/' + rel;
            QFile in(path);
            if (!in.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = in.readAll();
            // Like a real engine, it passes on whole files only, and a newer
            // version (a state file) only from its writer's copy.
            const bool log = rel.endsWith(u".kcs"_s);
            if (log && !DecodeLogFile(bytes))
                continue;
            if (!log && !rel.startsWith(fromId + u'/'))
                continue;
            QFile existing(target);
            if (existing.open(QIODevice::ReadOnly)) {
                const QByteArray there = existing.readAll();
                if (there == bytes || (log && DecodeLogFile(there)))
                    continue;
            }
            existing.close();
            QDir().mkpath(QFileInfo(target).absolutePath());
            const quint32 roll = faults ? m_random.bounded(100) : 99;
            if (roll < 15)
                continue; // late: next time
            if (roll < 25) {
                // In parts: the first part now, written in place.
                Write(target, bytes.left(static_cast<qsizetype>(m_random.bounded(
                                  static_cast<quint32>(std::max<qsizetype>(bytes.size(), 1))))));
                ++partial;
                continue;
            }
            if (roll < 33 && rel.endsWith(u".kcs"_s)) {
                // The engine kept both versions: a conflict copy, and the
                // real name later.
                const QString base = target.chopped(4);
                Write(base + (m_random.bounded(2) ? u".sync-conflict-20261216-101500-ABCDEFG.kcs"_s
                                                  : u" (conflicted copy 2026-12-16).kcs"_s),
                      bytes);
                ++conflictCopies;
                continue;
            }
            Write(target, bytes);
            if (roll < 40)
                Write(target, bytes); // twice
        }
    }

    // Read each time: a computer put back from a backup goes on under a new id.
    static QString OwnId(const Computer &c) { return ReadSyncSettings(Database(c.db))->computer; }

    // Deletions of a computer's own files reach the other copies.
    void MirrorDeletions(const Computer &owner, const QString &computerId, const Computer &to)
    {
        const QDir mine(SyncLogRoot(owner.folder) + u'/' + computerId);
        QDir theirs(SyncLogRoot(to.folder) + u'/' + computerId);
        for (const QString &name : theirs.entryList(QDir::Files)) {
            if (!mine.exists(name))
                theirs.remove(name);
        }
    }

    int partial = 0;
    int conflictCopies = 0;

private:
    static void Write(const QString &path, const QByteArray &bytes)
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }

    QRandomGenerator &m_random;
};

struct EditOp
{
    QString table;
    QString token;
    QString column;
    QString value;
    bool superseded = false;
};

struct TableOps
{
    QString table;
    QString tokenColumn;
    QString keyColumn;
    QStringList editColumns;
};

const TableOps kOps[] = {
    {u"Memo"_s, u"Title"_s, u"ID"_s, {u"Content"_s, u"MemoTime"_s}},
    {u"AddressBook"_s, u"Name"_s, u"ID"_s, {u"Tel"_s, u"Address"_s}},
    {u"Account"_s, u"Remark"_s, u"AccountCode"_s, {u"InAmount"_s, u"CompanyName"_s}},
};

class Oracle
{
public:
    QSet<QString> added;   // tokens
    QSet<QString> deleted; // tokens a user deleted
    QList<EditOp> edits;
};

} // namespace

class TestSyncConvergence : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir{ScratchBase() + u"/kestrova-sync-XXXXXX"_s};
    QList<Computer> m_computers;
    QRandomGenerator m_random;
    Oracle m_oracle;
    int m_op = 0;

    void MakeComputers(const QString &tag, const QList<qint64> &skewsMs)
    {
        m_computers.clear();
        for (int i = 0; i < skewsMs.size(); ++i) {
            Computer c;
            c.name = tag + QChar(u'A' + i);
            c.db = m_dir.filePath(c.name + u".db3"_s);
            c.folder = m_dir.filePath(c.name + u"-folder"_s);
            QDir().mkpath(c.folder);
            QCOMPARE(UpgradeSchema(Database(c.db)).state, SchemaState::Current);
            SetSyncClockOffset(c.db, skewsMs[i]);
            m_computers.append(c);
        }
    }

    void JoinAll()
    {
        for (const Computer &c : std::as_const(m_computers))
            JoinSyncGroup(Database(c.db), c.folder, c.name);
    }

    QString NextCode(const Computer &c)
    {
        // Codes from a narrow range of seconds, so two computers often make
        // the same one.
        const int second = static_cast<int>(m_random.bounded(40));
        QDateTime at(QDate(2026, 12, 16), QTime(10, 0, 0));
        at = at.addSecs(second);
        for (;;) {
            const QString code = u"SZ"_s + at.toString(u"yyyyMMddHHmmss"_s);
            if (Column(c.db, u"select count(*) from Account where AccountCode=?"_s, {code})
                    .value(0) == u"0"_s)
                return code;
            at = at.addSecs(1);
        }
    }

    void Add(const Computer &c, const TableOps &t)
    {
        const QString token = c.name + u"-add-"_s + QString::number(++m_op);
        if (t.table == u"Memo"_s)
            Exec(c.db,
                 u"insert into Memo (MemoTime, Title, Content, CategoryName) values (?,?,?,?)"_s,
                 {u"2026-12-16"_s, token, u"text"_s, u"默认"_s});
        else if (t.table == u"AddressBook"_s)
            Exec(c.db,
                 u"insert into AddressBook (Name, Tel, Address, Remark, CategoryName) "
                 u"values (?,?,?,?,?)"_s,
                 {token, u"1"_s, u"addr"_s, u""_s, u"默认"_s});
        else {
            CppSQLite3DB db;
            db.Open(c.db);
            SqlTransaction t(db);
            const QString code = NextCode(c);
            db.ExecuteChecked(u"insert into Account (AccountDate, AccountCode, ProjectName, "
                              u"AccountType, InAmount, OutAmount, Remark, CreateDate, "
                              u"CompanyName) values (?,?,?,?,?,?,?,?,?)"_s,
                              {u"2026-12-16"_s, code, u"工资"_s, u"收入"_s, u"1"_s, u"0"_s, token,
                               code.mid(2), u"co"_s});
            t.Commit();
            db.Close();
        }
        m_oracle.added.insert(token);
    }

    // A record of the table on the computer, by its token; empty when none.
    QString PickToken(const Computer &c, const TableOps &t)
    {
        const QStringList tokens =
            Column(c.db, u"select "_s + t.tokenColumn + u" from "_s + t.table + u" where "_s +
                             t.tokenColumn + u" like '%-add-%' or "_s + t.tokenColumn +
                             u" like 'seed-%' or "_s + t.tokenColumn + u" like 'kid-%'"_s);
        if (tokens.isEmpty())
            return {};
        return tokens[static_cast<int>(m_random.bounded(static_cast<quint32>(tokens.size())))];
    }

    void Edit(const Computer &c, const TableOps &t)
    {
        const QString token = PickToken(c, t);
        if (token.isEmpty())
            return;
        const QString column = t.editColumns[static_cast<int>(
            m_random.bounded(static_cast<quint32>(t.editColumns.size())))];
        const QString before = Column(c.db,
                                      u"select "_s + column + u" from "_s + t.table + u" where "_s +
                                          t.tokenColumn + u"=?"_s,
                                      {token})
                                   .value(0);
        for (EditOp &e : m_oracle.edits) {
            if (e.table == t.table && e.column == column && e.value == before)
                e.superseded = true; // this computer had it: a later edit, not a rival
        }
        const QString value = c.name + u"-e"_s + QString::number(++m_op);
        if (t.table == u"Account"_s) {
            CppSQLite3DB db; // as the entry dialog edits: no transaction
            db.Open(c.db);
            db.ExecuteChecked(u"update Account set "_s + column + u"=? where Remark=?"_s,
                              {value, token});
            db.Close();
        } else {
            Exec(c.db,
                 u"update "_s + t.table + u" set "_s + column + u"=? where "_s + t.tokenColumn +
                     u"=?"_s,
                 {value, token});
        }
        m_oracle.edits.append({t.table, token, column, value});
    }

    void Delete(const Computer &c, const TableOps &t)
    {
        const QString token = PickToken(c, t);
        if (token.isEmpty())
            return;
        Exec(c.db, u"delete from "_s + t.table + u" where "_s + t.tokenColumn + u"=?"_s, {token});
        m_oracle.deleted.insert(token);
    }

    void AddItem(const Computer &c)
    {
        static const QStringList names = {u"工资"_s, u"奖金"_s, u"房租"_s,
                                          u"餐饮"_s, u"交通"_s, u"医疗"_s};
        const QString name =
            names[static_cast<int>(m_random.bounded(static_cast<quint32>(names.size())))];
        Exec(c.db,
             u"insert or ignore into Project (ProjectName, AccountType, ShuoMing) values (?, "
             u"'收入', ?)"_s,
             {name, c.name + u"-s"_s + QString::number(++m_op)});
        m_items.insert(name);
    }

    void RandomOp(const Computer &c)
    {
        try {
            TryRandomOp(c);
        } catch (const CppSQLite3Exception &e) {
            QFAIL(qPrintable(c.name + u" op "_s + QString::number(m_op) + u": "_s + e.Message()));
        }
    }

    void TryRandomOp(const Computer &c)
    {
        const TableOps &t = kOps[m_random.bounded(3)];
        const quint32 roll = m_random.bounded(100);
        if (roll < 40)
            Add(c, t);
        else if (roll < 80)
            Edit(c, t);
        else if (roll < 92)
            Delete(c, t);
        else
            AddItem(c);
    }

    void SyncOne(const Computer &c)
    {
        try {
            SyncNow(Database(c.db));
        } catch (const CppSQLite3Exception &e) {
            QFAIL(qPrintable(c.name + u": "_s + e.Message()));
        }
    }

    // Everything delivered whole, everyone syncing, until nothing moves.
    void Settle(FakeSyncEngine &engine)
    {
        for (int round = 0; round < 12; ++round) {
            for (const Computer &c : std::as_const(m_computers))
                SyncOne(c);
            for (const Computer &from : std::as_const(m_computers))
                for (const Computer &to : std::as_const(m_computers))
                    if (&from != &to)
                        engine.Deliver(from, to, false);
        }
        for (const Computer &c : std::as_const(m_computers))
            SyncOne(c);
    }

    void CheckConverged()
    {
        for (const Computer &c : std::as_const(m_computers)) {
            const SyncRunReport r = SyncNow(Database(c.db));
            qInfo() << c.name << "self"
                    << Column(c.db, u"select Computer || ' ' || LastSeq from SyncSelf"_s) << "peers"
                    << Column(c.db, u"select Computer || ' ' || Applied from SyncPeer"_s)
                    << "waiting" << r.waiting << "unreadable" << r.unreadable.size();
        }
        const QStringList first = Checksums(m_computers[0].db);
        for (qsizetype i = 1; i < m_computers.size(); ++i)
            QCOMPARE(Checksums(m_computers[i].db), first);
    }

    void CheckOracle()
    {
        for (const Computer &c : std::as_const(m_computers)) {
            QSet<QString> present;
            for (const TableOps &t : kOps) {
                const QStringList tokens =
                    Column(c.db, u"select "_s + t.tokenColumn + u" from "_s + t.table);
                QCOMPARE(QSet<QString>(tokens.begin(), tokens.end()).size(), tokens.size());
                for (const QString &token : tokens)
                    present.insert(token);
            }
            for (const QString &token : std::as_const(m_oracle.added)) {
                if (!m_oracle.deleted.contains(token))
                    QVERIFY2(present.contains(token), qPrintable(c.name + u" lost "_s + token));
            }
            const QStringList items = Column(c.db, u"select ProjectName from Project"_s);
            for (const QString &item : std::as_const(m_items))
                QCOMPARE(items.count(item), 1);
            const QStringList lost =
                Column(c.db, u"select Col || '|' || Value from SyncConflict"_s);
            const QSet<QString> lostSet(lost.begin(), lost.end());
            for (const EditOp &e : std::as_const(m_oracle.edits)) {
                if (e.superseded)
                    continue;
                const TableOps *t = nullptr;
                for (const TableOps &o : kOps)
                    t = o.table == e.table ? &o : t;
                const QStringList now = Column(c.db,
                                               u"select "_s + e.column + u" from "_s + e.table +
                                                   u" where "_s + t->tokenColumn + u"=?"_s,
                                               {e.token});
                if (now.isEmpty())
                    continue; // deleted by a user who had seen the edit
                if (now[0] == e.value)
                    continue;
                const QString kept =
                    e.column + u'|' +
                    QString::fromUtf8(
                        QJsonDocument(QJsonArray{e.value}).toJson(QJsonDocument::Compact));
                if (lostSet.contains(kept))
                    continue;
                // An edit of a record whose key another computer's record
                // took in the meantime reaches the record under that key.
                const bool elsewhere =
                    Column(c.db,
                           u"select count(*) from "_s + e.table + u" where "_s + e.column + u"=?"_s,
                           {e.value})
                        .value(0) != u"0"_s;
                QVERIFY2(elsewhere, qPrintable(c.name + u": edit "_s + e.value + u" of "_s +
                                               e.token + u" neither kept nor in the conflicts"_s));
            }
        }
    }

    QSet<QString> m_items;

    // A child process writes notes and syncs in a loop; it is killed with
    // SIGKILL at a random moment. What it committed is there, what it was
    // writing into the folder is read only once whole.
    void KillWriterMidWrite(const Computer &c)
    {
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            for (int i = 0;; ++i) {
                try {
                    CppSQLite3DB db;
                    db.Open(c.db);
                    SqlTransaction t(db);
                    db.ExecuteChecked(u"insert into Memo (MemoTime, Title, Content, "
                                      u"CategoryName) values ('2026-12-16', ?, 'x', '默认')"_s,
                                      {u"kid-"_s + QString::number(i)});
                    t.Commit();
                    db.Close();
                    if (i % 3 == 0)
                        SyncNow(Database(c.db));
                } catch (...) {
                }
            }
        }
        QTest::qSleep(100 + static_cast<int>(m_random.bounded(400)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(Column(c.db, u"PRAGMA integrity_check"_s).value(0), u"ok"_s);
        const QStringList kids = Column(c.db, u"select Title from Memo where Title like 'kid-%'"_s);
        QVERIFY(!kids.isEmpty());
        for (const QString &k : kids)
            m_oracle.added.insert(k);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        if (qEnvironmentVariableIsSet("SYNC_KEEP")) {
            m_dir.setAutoRemove(false);
            qInfo() << "files in" << m_dir.path();
        }
        const quint32 seed = qEnvironmentVariableIsSet("SYNC_SEED")
                                 ? qEnvironmentVariable("SYNC_SEED").toUInt()
                                 : QRandomGenerator::global()->generate();
        qInfo() << "seed" << seed << "(SYNC_SEED to repeat)";
        m_random.seed(seed);
    }

    void sessionExtensionLinks()
    {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
        sqlite3_session *session = nullptr;
        QCOMPARE(sqlite3session_create(db, "main", &session), SQLITE_OK);
        QVERIFY(session);
        sqlite3session_delete(session);
        sqlite3_close(db);
    }

    void newIdsStayInTheComputersSlot()
    {
        MakeComputers(u"slot"_s, {0, 0});
        const Computer &a = m_computers[0];
        Exec(a.db, u"insert into Memo (Title) values ('before')"_s);
        const QString before = Column(a.db, u"select ID from Memo"_s).value(0);
        const SyncSettings s = JoinSyncGroup(Database(a.db), a.folder, a.name);
        QVERIFY(s.slot >= 1 && s.slot < kSyncSlotCount);
        Exec(a.db, u"insert into Memo (Title) values ('after')"_s);
        const qint64 id =
            Column(a.db, u"select ID from Memo where Title='after'"_s).value(0).toLongLong();
        QCOMPARE(id % kSyncSlotCount, s.slot);
        // What was there keeps its ID; the newest has the largest.
        QCOMPARE(Column(a.db, u"select ID from Memo where Title='before'"_s).value(0), before);
        QCOMPARE(Column(a.db, u"select max(ID) from Memo"_s).value(0).toLongLong(), id);
        // The record is this computer's next changeset, in the outbox.
        QCOMPARE(Column(a.db, u"select count(*) from SyncOutbox"_s).value(0), u"2"_s);
    }

    // The schema step only adds the sync tables: a file with journal records
    // sharing a code (exact copies among them) and an item listed twice is
    // the same after it, row for row. Joining a group then gives every
    // record a code of its own and keeps all of them.
    void upgradeChangesNoRowJoiningKeepsEvery()
    {
        try {
            UpgradeChangesNoRowJoiningKeepsEvery();
        } catch (const CppSQLite3Exception &e) {
            QFAIL(qPrintable(e.Message()));
        }
    }

    void convergesUnderFaults()
    {
        try {
            ConvergesUnderFaults();
        } catch (const CppSQLite3Exception &e) {
            QFAIL(qPrintable(u"op "_s + QString::number(m_op) + u": "_s + e.Message()));
        }
    }

    void compactionLosesNothing()
    {
        try {
            CompactionLosesNothing();
        } catch (const CppSQLite3Exception &e) {
            QFAIL(qPrintable(u"op "_s + QString::number(m_op) + u": "_s + e.Message()));
        }
    }

    // A computer's database put back from an old backup: its log in the
    // folder runs past what the database knows it wrote. Nothing written
    // after the backup is lost, what it makes after the restore reaches the
    // others, and sync goes on.
    void restoredFromOldBackupLosesNothing()
    {
        try {
            RestoredFromOldBackupLosesNothing();
        } catch (const CppSQLite3Exception &e) {
            QFAIL(qPrintable(e.Message()));
        }
    }

private:
    void RestoredFromOldBackupLosesNothing()
    {
        // A backup younger than the compaction age: the log it was taken
        // from is still in the folder.
        SetSyncCompactionAge(qint64(14) * 24 * 3600 * 1000);
        MakeComputers(u"r"_s, {0, 0});
        JoinAll();
        const Computer &a = m_computers[0];
        const Computer &b = m_computers[1];
        FakeSyncEngine engine(m_random);
        const auto exchange = [&] {
            for (int round = 0; round < 4; ++round) {
                SyncOne(a);
                SyncOne(b);
                // A computer's removal of its own old files reaches the
                // other copy before that copy could send them back.
                engine.MirrorDeletions(a, FakeSyncEngine::OwnId(a), b);
                engine.MirrorDeletions(b, FakeSyncEngine::OwnId(b), a);
                engine.Deliver(a, b, false);
                engine.Deliver(b, a, false);
            }
        };
        const auto note = [](const Computer &c, const QString &title) {
            Exec(c.db,
                 u"insert into Memo (MemoTime, Title, Content) values ('2026-12-16', ?, 'x')"_s,
                 {title});
        };
        note(a, u"before-1"_s);
        note(b, u"before-2"_s);
        exchange();
        const QString backup = m_dir.filePath(u"rA-backup.db3"_s);
        Exec(a.db, u"VACUUM INTO ?"_s, {backup});
        // After the backup: more on both, an edit and a delete of the old.
        note(a, u"after-1"_s);
        note(a, u"after-2"_s);
        Exec(a.db, u"update Memo set Content='edited after' where Title='before-2'"_s);
        note(b, u"after-3"_s);
        exchange();
        Exec(b.db, u"delete from Memo where Title='after-2'"_s);
        exchange();

        // The backup is put back in place of the database.
        QVERIFY(QFile::remove(a.db));
        QVERIFY(QFile::copy(backup, a.db));
        QCOMPARE(Column(a.db, u"select count(*) from Memo"_s).value(0), u"2"_s);
        note(a, u"restored-1"_s);
        exchange();
        note(a, u"restored-2"_s);
        note(b, u"after-4"_s);
        exchange();

        const QStringList expected = {u"after-1"_s,  u"after-3"_s,    u"after-4"_s,   u"before-1"_s,
                                      u"before-2"_s, u"restored-1"_s, u"restored-2"_s};
        for (const Computer &c : std::as_const(m_computers)) {
            QCOMPARE(Column(c.db, u"select Title from Memo order by Title"_s), expected);
            QCOMPARE(Column(c.db, u"select Content from Memo where Title='before-2'"_s).value(0),
                     u"edited after"_s);
        }
        CheckConverged();
        // The restored database goes on as a computer of its own.
        QCOMPARE(Column(b.db, u"select count(*) from SyncPeer"_s).value(0), u"2"_s);
        // The id it wrote under before reads nothing more: it does not hold
        // back the others' compaction.
        SetSyncCompactionAge(0);
        exchange();
        const QString bLog =
            SyncLogRoot(b.folder) + u'/' + ReadSyncSettings(Database(b.db))->computer;
        QCOMPARE(QDir(bLog).entryList({u"*.kcs"_s}, QDir::Files).size(), 0);
    }

    void UpgradeChangesNoRowJoiningKeepsEvery()
    {
        QTemporaryDir dir(ScratchBase() + u"/kestrova-join-XXXXXX"_s);
        const QString path = dir.filePath(u"old.db3"_s);
        // The file as it stands just before the step that adds the sync tables.
        const auto all = SchemaMigrations();
        const auto step = std::find_if(all.begin(), all.end(), [](const SchemaMigration &m) {
            return m.apply == &CreateSyncTables;
        });
        QVERIFY(step != all.end());
        const auto before = all.first(static_cast<size_t>(step - all.begin()));
        QCOMPARE(UpgradeSchema(Database(path), before).state, SchemaState::Current);
        const QString insert =
            u"insert into Account (AccountDate, AccountCode, ProjectName, AccountType, InAmount, "
            u"OutAmount, Remark, CreateDate, CompanyName) values (?,?,?,?,?,?,?,?,?)"_s;
        const QStringList copy = {
            u"2026-12-01"_s, u"SZ20261201090000"_s, u"工资"_s, u"收入"_s, u"5"_s, u"0"_s,
            u"twice"_s,      u"20261201090000"_s,   u"co"_s};
        Exec(path, insert, copy);
        Exec(path, insert, copy);
        Exec(path, insert, copy);
        Exec(path, insert,
             {u"2026-12-01"_s, u"SZ20261201090000"_s, u"餐饮"_s, u"支出"_s, u"0"_s, u"7"_s,
              u"other"_s, u"20261201090000"_s, u"co"_s});
        Exec(path, insert,
             {u"2026-12-01"_s, u"SZ20261201090001"_s, u"餐饮"_s, u"支出"_s, u"0"_s, u"8"_s,
              u"next second"_s, u"20261201090001"_s, u"co"_s});
        Exec(path, insert,
             {u"2026-12-01"_s, u"J-7"_s, u"餐饮"_s, u"支出"_s, u"0"_s, u"9"_s, u"odd code"_s, u""_s,
              u"co"_s});
        Exec(path, insert,
             {u"2026-12-01"_s, u"J-7"_s, u"餐饮"_s, u"支出"_s, u"0"_s, u"9"_s, u"odd code"_s, u""_s,
              u"co"_s});
        Exec(path, u"insert into Project (ProjectName, AccountType, ShuoMing) values "
                   u"('工资','收入','月薪'), ('工资','收入','年终')"_s);
        Exec(path, u"insert into Memo (Title, Content) values ('note', 'text')"_s);

        const auto dump = [&path] {
            QStringList out;
            for (const QString &table :
                 Column(path, u"select name from sqlite_master where type='table' and name not "
                              u"like 'Sync%' and name not like 'sqlite%' order by name"_s)) {
                out.append(table + u": "_s +
                           Column(path, u"select sql from sqlite_master where name=?"_s, {table})
                               .value(0));
                CppSQLite3DB db;
                db.Open(path);
                // Rowid tables with their rowids; WITHOUT ROWID ones by their key.
                const bool rowids =
                    db.QueryInt(u"select count(*) from sqlite_master where name=? and sql like "
                                u"'%WITHOUT ROWID%'"_s,
                                {table}) == 0 &&
                    db.QueryInt(u"select count(*) from sqlite_master where name=? and sql like "
                                u"'CREATE VIRTUAL%'"_s,
                                {table}) == 0;
                CppSQLite3Query q = db.Query(
                    rowids ? u"select quote(rowid), * from \""_s + table + u"\" order by rowid"_s
                           : u"select * from \""_s + table + u"\" order by 1, 2"_s);
                for (; !q.AtEnd(); q.Next()) {
                    QString row;
                    for (int i = 0; i < q.ColumnCount(); ++i)
                        row += (q.ColumnIsNull(i) ? u"\x01null"_s : q.ColumnText(i)) + u'\x1f';
                    out.append(row);
                }
                q.Finalize();
                db.Close();
            }
            out.append(Column(path, u"select type || ' ' || name || ' ' || coalesce(sql, '') "
                                    u"from sqlite_master where tbl_name not like 'Sync%' order "
                                    u"by type, name"_s));
            return out;
        };
        const QStringList old = dump();
        const SchemaUpgradeResult upgraded =
            UpgradeSchema(Database(path), all.first(before.size() + 1));
        QCOMPARE(upgraded.state, SchemaState::Current);
        QVERIFY(!upgraded.syncMember); // start-up records nothing for it
        QCOMPARE(dump(), old);
        QVERIFY(!ReadSyncSettings(Database(path)));

        const qsizetype records = Column(path, u"select rowid from Account"_s).size();
        QCOMPARE(records, 7);
        JoinSyncGroup(Database(path), dir.filePath(u"folder"_s), u"台式机"_s);
        QCOMPARE(Column(path, u"select rowid from Account"_s).size(), records);
        QCOMPARE(Column(path, u"select distinct AccountCode from Account"_s).size(), records);
        QCOMPARE(Column(path, u"select Remark from Account order by Remark"_s),
                 (QStringList{u"next second"_s, u"odd code"_s, u"odd code"_s, u"other"_s,
                              u"twice"_s, u"twice"_s, u"twice"_s}));
        // The copies moved to free seconds after their first, their creation
        // time with them.
        QCOMPARE(Column(path, u"select AccountCode || ' ' || CreateDate from Account where "
                              u"Remark in ('twice', 'other') order by rowid"_s),
                 (QStringList{u"SZ20261201090000 20261201090000"_s,
                              u"SZ20261201090002 2026-12-01 09:00:02"_s,
                              u"SZ20261201090003 2026-12-01 09:00:03"_s,
                              u"SZ20261201090004 2026-12-01 09:00:04"_s}));
        QCOMPARE(Column(path, u"select ShuoMing from Project"_s), QStringList{u"月薪；年终"_s});
        // The keys are declared and the new-ID rule is on.
        QVERIFY(Column(path, u"select sql from sqlite_master where name='Account'"_s)
                    .value(0)
                    .contains(u"PRIMARY KEY"_s));
        QCOMPARE(Column(path, u"select count(*) from sqlite_master where type='trigger' and "
                              u"name like 'SyncNewId%'"_s)
                     .value(0),
                 QString::number(SyncedIdTables().size()));
        QVERIFY(UpgradeSchema(Database(path)).syncMember);
        // Every record is in the first changeset.
        QVERIFY(Column(path, u"select count(*) from SyncOutbox"_s).value(0).toInt() > 0);
    }

    void ConvergesUnderFaults()
    {
        const qint64 hour = 3600 * 1000;
        MakeComputers(u"c"_s, {0, 3 * hour, -2 * hour});
        // The first computer brings records made before sync was on.
        for (int i = 0; i < 20; ++i)
            Exec(m_computers[0].db,
                 u"insert into Memo (MemoTime, Title, Content, CategoryName) values (?,?,?,?)"_s,
                 {u"2026-01-01"_s, u"seed-"_s + QString::number(i), u"old"_s, u"默认"_s});
        for (const QString &t : Column(m_computers[0].db, u"select Title from Memo"_s))
            m_oracle.added.insert(t);
        const QStringList seedIds =
            Column(m_computers[0].db, u"select ID || Title from Memo order by ID"_s);
        try {
            JoinAll();
        } catch (const CppSQLite3Exception &e) {
            QFAIL(qPrintable(e.Message()));
        }

        FakeSyncEngine engine(m_random);
        const int rounds = 60;
        bool killed = false;
        for (int round = 0; round < rounds; ++round) {
            for (int i = 0; i < 50; ++i)
                RandomOp(m_computers[static_cast<int>(m_random.bounded(3))]);
            for (const Computer &c : std::as_const(m_computers)) {
                if (m_random.bounded(100) < 60)
                    SyncOne(c);
            }
            // A partition: each pair of computers is apart now and then.
            for (int from = 0; from < 3; ++from) {
                for (int to = 0; to < 3; ++to) {
                    if (from != to && m_random.bounded(100) < 60)
                        engine.Deliver(m_computers[from], m_computers[to], true);
                }
            }
            if (round == rounds / 3) {
                KillWriterMidWrite(m_computers[1]);
                killed = true;
            }
        }
        QVERIFY(killed);
        Settle(engine);
        CheckConverged();
        CheckOracle();
        qInfo() << "operations" << m_op << "edits" << m_oracle.edits.size() << "partial files"
                << engine.partial << "conflict copies" << engine.conflictCopies << "conflicts"
                << Column(m_computers[0].db, u"select count(*) from SyncConflict"_s).value(0);
        // The records from before sync kept their IDs, on every computer.
        for (const QString &idTitle : seedIds) {
            const QString title = idTitle.mid(idTitle.indexOf(u's'));
            if (m_oracle.deleted.contains(title))
                continue;
            for (const Computer &c : std::as_const(m_computers))
                QCOMPARE(
                    Column(c.db, u"select ID || Title from Memo where Title=?"_s, {title}).value(0),
                    idTitle);
        }
    }

    void CompactionLosesNothing()
    {
        m_oracle = {};
        m_items.clear();
        MakeComputers(u"k"_s, {0, 0, 0});
        JoinAll();
        SetSyncCompactionAge(0);
        QHash<QString, QString> ids;
        for (const Computer &c : std::as_const(m_computers))
            ids.insert(c.name, ReadSyncSettings(Database(c.db))->computer);
        FakeSyncEngine engine(m_random);
        auto ops = [&](int n, const QList<int> &who) {
            for (int i = 0; i < n; ++i)
                RandomOp(m_computers[who[static_cast<int>(
                    m_random.bounded(static_cast<quint32>(who.size())))]]);
        };
        auto exchange = [&](const QList<int> &who) {
            for (int round = 0; round < 3; ++round) {
                for (int i : who)
                    SyncOne(m_computers[i]);
                for (int from : who)
                    for (int to : who)
                        if (from != to) {
                            engine.Deliver(m_computers[from], m_computers[to], false);
                            engine.MirrorDeletions(m_computers[from], ids[m_computers[from].name],
                                                   m_computers[to]);
                        }
            }
        };
        // Until no computer writes or reads anything: what a computer writes
        // while applying (the values it saw lose, its records moved to new
        // keys) takes another round to reach the others.
        auto settle = [&] {
            for (int round = 0; round < 12; ++round) {
                bool moved = false;
                for (const Computer &c : std::as_const(m_computers)) {
                    const SyncRunReport r = SyncNow(Database(c.db));
                    moved = moved || r.written > 0 || r.applied > 0 || r.waiting > 0;
                }
                if (!moved)
                    return;
                exchange({0, 1, 2});
            }
        };
        exchange({0, 1, 2}); // every computer's state is known before any is compacted
        ops(300, {0, 1, 2});
        exchange({0, 1, 2});
        const QString aLog = SyncLogRoot(m_computers[0].folder) + u'/' + ids[u"kA"_s];
        const auto logFiles = [](const QString &dir) {
            return QDir(dir).entryList({u"*.kcs"_s}, QDir::Files).size();
        };
        // Everyone read everything: a sync removes the computer's old files.
        for (int i = 0; i < 6 && logFiles(aLog) > 0; ++i)
            exchange({0, 1, 2});
        settle();
        for (int i = 0; i < 6 && logFiles(aLog) > 0; ++i)
            exchange({0, 1, 2});
        QCOMPARE(logFiles(aLog), 0);
        QCOMPARE(Column(m_computers[0].db, u"select count(*) from SyncOutbox"_s).value(0), u"0"_s);
        CheckConverged();
        if (QTest::currentTestFailed())
            return; // the files as they diverged, for SYNC_KEEP
        // The third computer is away: what it has not read stays.
        ops(200, {0, 1});
        exchange({0, 1});
        const qsizetype waiting = logFiles(aLog);
        QVERIFY(waiting > 0);
        QCOMPARE(CompactSyncLog(Database(m_computers[0].db)), 0);
        QCOMPARE(logFiles(aLog), waiting);
        ops(100, {2});
        for (int i = 0; i < 6 && logFiles(aLog) > 0; ++i)
            exchange({0, 1, 2});
        settle();
        CheckConverged();
        CheckOracle();
        for (int i = 0; i < 6 && logFiles(aLog) > 0; ++i)
            exchange({0, 1, 2});
        QCOMPARE(logFiles(aLog), 0);
    }
};

QTEST_GUILESS_MAIN(TestSyncConvergence)
#include "tst_sync_convergence.moc"
