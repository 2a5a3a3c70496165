#include "common/LockHolder.h"
#include "data/logic/CppSQLite3.h"
#include "data/logic/SchemaUpgrade.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <vector>

namespace {

// Everything a user could see of a database: its catalogue and every row.
QString Dump(const QString &path)
{
    CppSQLite3DB db;
    db.Open(path);
    QString out;
    QStringList tables;
    {
        CppSQLite3Query q =
            db.Query(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE "
                                    "'sqlite_%' ORDER BY name;"));
        for (; !q.AtEnd(); q.Next()) {
            out += q.ColumnText(0) + u'|' + q.ColumnText(1) + u'|' + q.ColumnText(2) + u'\n';
            if (q.ColumnText(0) == QLatin1String("table"))
                tables << q.ColumnText(1);
        }
    }
    for (const QString &t : tables) {
        // Table names come from the catalogue, not from a user.
        CppSQLite3Query q = db.Query(QStringLiteral("SELECT * FROM \"%1\";").arg(t));
        for (; !q.AtEnd(); q.Next()) {
            out += t + u':';
            for (int c = 0; c < q.ColumnCount(); ++c)
                out += q.ColumnText(c) + u'|';
            out += u'\n';
        }
    }
    return out;
}

int Count(const QString &path, const QString &sql)
{
    CppSQLite3DB db;
    db.Open(path);
    return db.QueryInt(sql);
}

bool HasTable(const QString &path, const QString &name)
{
    CppSQLite3DB db;
    db.Open(path);
    return db.QueryInt(
               QStringLiteral("select count(*) from sqlite_master where type='table' and name=?;"),
               {name}) == 1;
}

// A delivered database from before the categories: base tables with records.
void MakeOldDatabase(const QString &path, bool memoAlreadyHasCategory = false)
{
    CppSQLite3DB db;
    db.Open(path);
    db.Execute(
        QStringLiteral("CREATE TABLE Memo (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
                       "MemoTime TEXT, Title TEXT, Content TEXT%1);")
            .arg(memoAlreadyHasCategory ? QStringLiteral(", CategoryName TEXT") : QString()));
    db.Execute(QStringLiteral("CREATE TABLE AddressBook (ID INTEGER NOT NULL PRIMARY KEY "
                              "AUTOINCREMENT, Name TEXT, Tel TEXT, Address TEXT, Remark TEXT);"));
    db.Execute(QStringLiteral("CREATE TABLE Website (ID INTEGER NOT NULL PRIMARY KEY "
                              "AUTOINCREMENT, Name TEXT, Address TEXT, Remark TEXT);"));
    db.Execute(QStringLiteral("CREATE TABLE Account (AccountDate TEXT, AccountCode TEXT, "
                              "ProjectName TEXT, AccountType TEXT, InAmount TEXT, OutAmount TEXT, "
                              "Remark TEXT, CreateDate TEXT, CompanyName TEXT);"));
    db.Execute(QStringLiteral(
        "CREATE TABLE Project (ProjectName TEXT, AccountType TEXT, ShuoMing TEXT);"));
    for (const char *t : {"JinhuoDanLiShi", "XiaoShouDanLiShi"})
        db.Execute(QStringLiteral("CREATE TABLE %1 (XiaoShouRiQi TEXT, DanJuBianHao TEXT, "
                                  "KeHuMingCheng TEXT, ShouKuanJinE TEXT, Sync TEXT, "
                                  "ProjectName TEXT, ShuoMing TEXT);")
                       .arg(QLatin1String(t)));
    db.Execute(QStringLiteral("INSERT INTO Memo(MemoTime, Title, Content) VALUES(?,?,?);"),
               {QStringLiteral("2026-01-02 10:00"), QStringLiteral("t1"), QStringLiteral("c1")});
    db.Execute(QStringLiteral("INSERT INTO Memo(MemoTime, Title, Content) VALUES(?,?,?);"),
               {QStringLiteral("2026-01-03 10:00"), QStringLiteral("t2"), QStringLiteral("c2")});
    db.Execute(QStringLiteral("INSERT INTO AddressBook(Name) VALUES(?);"),
               {QStringLiteral("张三")});
    db.Execute(QStringLiteral("INSERT INTO Website(Name, Address) VALUES(?,?);"),
               {QStringLiteral("site"), QStringLiteral("www.example.com")});
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The file's bytes without the header fields any committed write changes
// (the change counter and the copy of it, the page count) and the schema's
// version: what must stay when only the version is set.
QByteArray WithoutVersionFields(QByteArray bytes)
{
    for (const int offset : {24, 28, 60, 92}) {
        if (bytes.size() >= offset + 4)
            bytes.replace(offset, 4, QByteArray(4, '\0'));
    }
    return bytes;
}

int Version(const QString &path)
{
    return Count(path, QStringLiteral("PRAGMA user_version;"));
}

void SetVersion(const QString &path, int version)
{
    CppSQLite3DB db;
    db.Open(path);
    db.ExecuteChecked(QStringLiteral("PRAGMA user_version = %1;").arg(version));
}

// The records of the tables the first version of the program made, in the
// columns it made: what an upgrade must never change.
QString Records(const QString &path)
{
    CppSQLite3DB db;
    db.Open(path);
    QString out;
    for (const char *sql :
         {"SELECT ID, MemoTime, Title, Content FROM Memo ORDER BY ID;",
          "SELECT ID, Name, Tel, Address, Remark FROM AddressBook ORDER BY ID;",
          "SELECT ID, Name, Address, Remark FROM Website ORDER BY ID;",
          "SELECT * FROM Account ORDER BY rowid;", "SELECT * FROM Project ORDER BY rowid;"}) {
        CppSQLite3Query q = db.Query(QString::fromLatin1(sql));
        for (; !q.AtEnd(); q.Next()) {
            for (int c = 0; c < q.ColumnCount(); ++c)
                out += q.ColumnText(c) + u'|';
            out += u'\n';
        }
    }
    return out;
}

// Database files as they come to the upgrade.
enum Kind {
    Missing,      // no file yet
    Empty,        // a file of no bytes
    SeedMade,     // base tables and records, as the first version of the program had them
    MarkerMade,   // upgraded by the program before versions were counted: the marker
    ProgramMade,  // written by this program
    Newer,        // written by a program one version newer
    NotADatabase, // some other file under the database's name
    Truncated,    // a seed-made file cut short
    DamagedPage,  // a seed-made file with one page of a table no step reads overwritten
    HalfUpgraded, // a category table but no marker: its first step fails
};

// How much of the file an upgrade may change.
enum Change { Upgraded, OnlyVersion, Nothing };

void MakeSeedFile(const QString &path)
{
    MakeOldDatabase(path);
    CppSQLite3DB db;
    db.Open(path);
    db.Execute(QStringLiteral("INSERT INTO Account(AccountDate, InAmount) VALUES(?,?);"),
               {QStringLiteral("2026-01-02"), QStringLiteral("12.50")});
    db.Execute(QStringLiteral("INSERT INTO Project VALUES(?,?,?);"),
               {QStringLiteral("工资"), QStringLiteral("收入"), QString()});
    // Enough notes to spread the file over many pages.
    SqlTransaction transaction(db);
    for (int i = 0; i < 200; ++i)
        db.ExecuteChecked(QStringLiteral("INSERT INTO Memo(Title, Content) VALUES(?,?);"),
                          {QStringLiteral("note %1").arg(i), QString(300, u'记')});
    transaction.Commit();
}

void MakeFile(Kind kind, const QString &path)
{
    switch (kind) {
    case Missing:
        return;
    case Empty:
        QVERIFY(WriteAll(path, {}));
        return;
    case SeedMade:
        MakeSeedFile(path);
        return;
    case MarkerMade:
        // Only what the program had then: the first version's schema.
        MakeSeedFile(path);
        QVERIFY(UpgradeSchema(path, SchemaMigrations().first(1)));
        SetVersion(path, 0);
        return;
    case ProgramMade:
        MakeSeedFile(path);
        QVERIFY(UpgradeSchema(path));
        return;
    case Newer:
        MakeSeedFile(path);
        QVERIFY(UpgradeSchema(path));
        SetVersion(path, ProgramSchemaVersion() + 1);
        return;
    case NotADatabase:
        QVERIFY(WriteAll(path, QByteArray("not a database, just words ").repeated(300)));
        return;
    case Truncated: {
        MakeSeedFile(path);
        const QByteArray bytes = ReadAll(path);
        QVERIFY(bytes.size() > 8 * 4096);
        QVERIFY(WriteAll(path, bytes.left(bytes.size() / 2)));
        return;
    }
    case DamagedPage: {
        MakeSeedFile(path);
        const int page =
            Count(path, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='Account';"));
        const int pageSize = Count(path, QStringLiteral("PRAGMA page_size;"));
        QByteArray bytes = ReadAll(path);
        QVERIFY(page > 1 && qsizetype(page) * pageSize <= bytes.size());
        bytes.replace(qsizetype(page - 1) * pageSize, pageSize, QByteArray(pageSize, '\xff'));
        QVERIFY(WriteAll(path, bytes));
        return;
    }
    case HalfUpgraded: {
        MakeSeedFile(path);
        CppSQLite3DB db;
        db.Open(path);
        db.Execute(QStringLiteral("CREATE TABLE CategoryAddressBook (CategoryName VARCHAR(300),"
                                  "ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT);"));
        return;
    }
    }
}

const char *const kProgramTables[] = {
    "Account",         "Project",          "Memo",         "AddressBook",         "Website",
    "JinhuoDanLiShi",  "XiaoShouDanLiShi", "CategoryMemo", "CategoryAddressBook", "CategoryWebsite",
    "KestrovaVersion", "ImportedTrade",    "ImportRule",   "ImportLayout"};

} // namespace

class TestSchema : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void freshFileGetsEveryTable()
    {
        const QString path = m_dir.filePath(QStringLiteral("fresh.db3"));
        QVERIFY(UpgradeSchema(path));
        for (const char *t : {"Account", "Project", "Memo", "AddressBook", "Website",
                              "JinhuoDanLiShi", "XiaoShouDanLiShi", "CategoryMemo",
                              "CategoryAddressBook", "CategoryWebsite", "KestrovaVersion"})
            QVERIFY2(HasTable(path, QLatin1String(t)), t);
        // The record ids are assigned by the database and grow.
        CppSQLite3DB db;
        db.Open(path);
        db.Execute(QStringLiteral("INSERT INTO Memo(Title, CategoryName) VALUES('a', '默认');"));
        db.Execute(QStringLiteral("INSERT INTO Memo(Title, CategoryName) VALUES('b', '默认');"));
        QCOMPARE(db.QueryInt(QStringLiteral("SELECT max(ID) FROM Memo;")), 2);
        // Text columns give amounts back as typed.
        db.Execute(QStringLiteral("INSERT INTO Account(InAmount) VALUES(?);"),
                   {QStringLiteral("12.50")});
        CppSQLite3Query q = db.Query(QStringLiteral("SELECT InAmount FROM Account;"));
        QCOMPARE(q.ColumnText(QStringLiteral("InAmount")), QStringLiteral("12.50"));
    }

    void oldDatabaseGetsCategories()
    {
        const QString path = m_dir.filePath(QStringLiteral("old.db3"));
        MakeOldDatabase(path);
        QVERIFY(UpgradeSchema(path));
        for (const char *t : {"CategoryMemo", "CategoryAddressBook", "CategoryWebsite"}) {
            const QString table = QLatin1String(t);
            QCOMPARE(Count(path, QStringLiteral("SELECT count(*) FROM %1;").arg(table)), 1);
            QCOMPARE(
                Count(path,
                      QStringLiteral("SELECT ID FROM %1 WHERE CategoryName='默认';").arg(table)),
                1);
        }
        for (const char *t : {"Memo", "AddressBook", "Website"})
            QCOMPARE(Count(path, QStringLiteral(
                                     "SELECT count(*) FROM %1 WHERE CategoryName IS NOT '默认';")
                                     .arg(QLatin1String(t))),
                     0);
        QCOMPARE(Count(path, QStringLiteral("SELECT count(*) FROM Memo;")), 2);
        QCOMPARE(Count(path, QStringLiteral("SELECT count(*) FROM KestrovaVersion;")), 0);

        // A second start finds the marker and changes nothing.
        const QString before = Dump(path);
        QVERIFY(UpgradeSchema(path));
        QCOMPARE(Dump(path), before);
    }

    void categoryTableWithoutMarkerChangesNothing()
    {
        const QString path = m_dir.filePath(QStringLiteral("half.db3"));
        MakeOldDatabase(path);
        {
            CppSQLite3DB db;
            db.Open(path);
            db.Execute(QStringLiteral("CREATE TABLE CategoryAddressBook (CategoryName VARCHAR(300),"
                                      "ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT);"));
        }
        const QString before = Dump(path);
        QVERIFY(!UpgradeSchema(path));
        QCOMPARE(Dump(path), before);
        QVERIFY(!HasTable(path, QStringLiteral("KestrovaVersion")));
    }

    // The sixth statement fails (Memo already has the column): the statements
    // before it are rolled back, and the next start meets the same file.
    void failureMidwayLeavesNoTrace()
    {
        const QString path = m_dir.filePath(QStringLiteral("mid.db3"));
        MakeOldDatabase(path, true);
        const QString before = Dump(path);
        QVERIFY(!UpgradeSchema(path));
        QCOMPARE(Dump(path), before);
        QVERIFY(!HasTable(path, QStringLiteral("CategoryMemo")));
        QVERIFY(!UpgradeSchema(path));
        QCOMPARE(Dump(path), before);
    }

    // Start-up found the file held: the upgrade waits, and runs on the first
    // connection to that file once the other program lets go.
    void putOffUpgradeWaitsForTheFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("held.db3"));
        const QString other = m_dir.filePath(QStringLiteral("other.db3"));
        MakeOldDatabase(path);
        LockHolder holder;
        QVERIFY(holder.Hold(path));
        PutOffSchemaUpgrade(path);
        QVERIFY(SchemaUpgradePutOff());
        {
            CppSQLite3DB db(0);
            db.Open(path); // still held: nothing changes, nothing waits
        }
        QVERIFY(SchemaUpgradePutOff());
        holder.Release();
        {
            CppSQLite3DB db;
            db.Open(other); // another file is none of its business
        }
        QVERIFY(SchemaUpgradePutOff());
        QVERIFY(!HasTable(other, QStringLiteral("KestrovaVersion")));

        // HasTable's own connection to the file runs it first.
        QVERIFY(HasTable(path, QStringLiteral("KestrovaVersion")));
        QVERIFY(!SchemaUpgradePutOff());
        QCOMPARE(
            Count(path, QStringLiteral("SELECT count(*) FROM Memo WHERE CategoryName='默认';")), 2);
    }

    // A put-off upgrade the file refuses for another reason than a lock is
    // given up, as start-up gives it up: the file stays as it was.
    void putOffUpgradeThatFailsIsGivenUp()
    {
        const QString path = m_dir.filePath(QStringLiteral("refused.db3"));
        MakeOldDatabase(path, true);
        const QString before = Dump(path);
        PutOffSchemaUpgrade(path);
        QCOMPARE(Dump(path), before);
        QVERIFY(!SchemaUpgradePutOff());
    }

    void upgradeByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("fileVersion");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("records");
        const int current = int(SchemaState::Current);
        const int failed = int(SchemaState::Failed);
        const int last = ProgramSchemaVersion();
        QTest::newRow("missing") << int(Missing) << current << 0 << last << int(Upgraded) << false;
        QTest::newRow("empty") << int(Empty) << current << 0 << last << int(Upgraded) << false;
        QTest::newRow("seed-made")
            << int(SeedMade) << current << 0 << last << int(Upgraded) << true;
        // The marker stands for all of version 1: only the later steps run.
        QTest::newRow("marker-made") << int(MarkerMade) << current << 0 << last
                                     << int(last == 1 ? OnlyVersion : Upgraded) << true;
        QTest::newRow("program-made")
            << int(ProgramMade) << current << last << last << int(Nothing) << true;
        QTest::newRow("one version newer") << int(Newer) << int(SchemaState::Newer) << last + 1
                                           << last + 1 << int(Nothing) << true;
        QTest::newRow("not a database")
            << int(NotADatabase) << failed << 0 << 0 << int(Nothing) << false;
        QTest::newRow("truncated") << int(Truncated) << failed << 0 << 0 << int(Nothing) << false;
        QTest::newRow("damaged page")
            << int(DamagedPage) << failed << 0 << 0 << int(Nothing) << false;
        QTest::newRow("first step fails")
            << int(HalfUpgraded) << failed << 0 << 0 << int(Nothing) << true;
    }

    // What the upgrade does to each kind of file, and that a second start
    // meets the file the first one left.
    void upgradeByKind()
    {
        QFETCH(int, kind);
        QFETCH(int, state);
        QFETCH(int, fileVersion);
        QFETCH(int, version);
        QFETCH(int, change);
        QFETCH(bool, records);
        const QString path = m_dir.filePath(
            QStringLiteral("kind-%1.db3").arg(QLatin1String(QTest::currentDataTag())));
        MakeFile(Kind(kind), path);
        if (QTest::currentTestFailed())
            return;
        const QByteArray before = ReadAll(path);
        const QString recordsBefore = records ? Records(path) : QString();

        const SchemaUpgradeResult result = UpgradeSchema(path);
        QCOMPARE(int(result.state), state);
        QCOMPARE(result.fileVersion, fileVersion);
        QCOMPARE(result.version, version);
        QCOMPARE(result.failure.has_value(), result.state == SchemaState::Failed);
        QCOMPARE(result.ok(), result.state == SchemaState::Current);
        const QByteArray after = ReadAll(path);
        switch (Change(change)) {
        case Nothing:
            QCOMPARE(after, before);
            break;
        case OnlyVersion:
            QVERIFY(after != before);
            QCOMPARE(WithoutVersionFields(after), WithoutVersionFields(before));
            break;
        case Upgraded:
            QVERIFY(after != before);
            break;
        }
        if (result.state != SchemaState::Failed)
            QCOMPARE(Version(path), version);
        if (records)
            QCOMPARE(Records(path), recordsBefore);
        if (result.state == SchemaState::Current) {
            for (const char *t : kProgramTables)
                QVERIFY2(HasTable(path, QLatin1String(t)), t);
        }

        // The next start.
        const SchemaUpgradeResult again = UpgradeSchema(path);
        QCOMPARE(again.state, result.state);
        QCOMPARE(again.version, version);
        if (result.state != SchemaState::Failed)
            QCOMPARE(again.fileVersion, version);
        QCOMPARE(ReadAll(path), after);
    }

    // A file a newer program wrote is read as ever, never written, until it
    // is replaced by one of this program's version.
    void newerFileIsOnlyRead()
    {
        const QString path = m_dir.filePath(QStringLiteral("newer.db3"));
        const QString other = m_dir.filePath(QStringLiteral("ours.db3"));
        MakeFile(Newer, path);
        MakeFile(ProgramMade, other);
        const QByteArray before = ReadAll(path);
        QCOMPARE(UpgradeSchema(path).state, SchemaState::Newer);
        QVERIFY(SchemaNewerThanProgram(path));
        QVERIFY(!SchemaNewerThanProgram(other));

        QCOMPARE(Count(path, QStringLiteral("SELECT count(*) FROM Memo WHERE Title='t1';")), 1);
        const auto write = [](const QString &file) -> std::optional<CppSQLite3Exception> {
            try {
                CppSQLite3DB db;
                db.Open(file);
                SqlTransaction transaction(db);
                db.ExecuteChecked(QStringLiteral("INSERT INTO Memo(Title) VALUES('new');"));
                transaction.Commit();
                return std::nullopt;
            } catch (const CppSQLite3Exception &e) {
                return e;
            }
        };
        const std::optional<CppSQLite3Exception> refused = write(path);
        QVERIFY(refused);
        QVERIFY2(refused->IsReadOnly(), qPrintable(refused->Message()));
        QCOMPARE(ReadAll(path), before);
        QVERIFY(!write(other));

        // Replaced by a file of this program: written again after its upgrade.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::copy(other, path));
        QVERIFY(UpgradeSchema(path));
        QVERIFY(!SchemaNewerThanProgram(path));
        QVERIFY(!write(path));
    }

    // A new table is one more numbered entry at the end of the list; files
    // of every older version get it, once.
    void addedMigrationRunsOnce()
    {
        std::vector<SchemaMigration> migrations(SchemaMigrations().begin(),
                                                SchemaMigrations().end());
        migrations.push_back(
            {ProgramSchemaVersion() + 1, [](CppSQLite3DB &db) {
                 db.ExecuteChecked(
                     QStringLiteral("CREATE TABLE Bin (Source TEXT, Record TEXT, Deleted TEXT);"));
             }});
        const int next = ProgramSchemaVersion() + 1;
        for (const Kind kind : {Empty, SeedMade, MarkerMade, ProgramMade}) {
            const QString path = m_dir.filePath(QStringLiteral("bin-%1.db3").arg(int(kind)));
            MakeFile(kind, path);
            const QString recordsBefore = kind == Empty ? QString() : Records(path);
            const int was = kind == ProgramMade ? ProgramSchemaVersion() : 0;

            const SchemaUpgradeResult result = UpgradeSchema(path, migrations);
            QVERIFY2(result.ok(), result.failure ? qPrintable(result.failure->Message()) : "");
            QCOMPARE(result.fileVersion, was);
            QCOMPARE(result.version, next);
            QCOMPARE(Version(path), next);
            QVERIFY(HasTable(path, QStringLiteral("Bin")));
            for (const char *t : kProgramTables)
                QVERIFY2(HasTable(path, QLatin1String(t)), t);
            if (kind != Empty)
                QCOMPARE(Records(path), recordsBefore);

            const QByteArray after = ReadAll(path);
            const SchemaUpgradeResult again = UpgradeSchema(path, migrations);
            QVERIFY(again.ok());
            QCOMPARE(again.fileVersion, next);
            QCOMPARE(ReadAll(path), after);

            // The program without the step leaves such a file alone.
            QCOMPARE(UpgradeSchema(path).state, SchemaState::Newer);
            QCOMPARE(ReadAll(path), after);
        }
    }

    // A step that fails leaves nothing of itself; the steps before it stay
    // done, and the failure says what SQLite said.
    void failedMigrationLeavesNoTrace()
    {
        std::vector<SchemaMigration> migrations(SchemaMigrations().begin(),
                                                SchemaMigrations().end());
        migrations.push_back(
            {ProgramSchemaVersion() + 1, [](CppSQLite3DB &db) {
                 db.ExecuteChecked(QStringLiteral("CREATE TABLE Bin (Record TEXT);"));
                 db.ExecuteChecked(QStringLiteral("INSERT INTO NoSuchTable VALUES (1);"));
             }});
        const QString ours = m_dir.filePath(QStringLiteral("failing-ours.db3"));
        MakeFile(ProgramMade, ours);
        const QByteArray before = ReadAll(ours);
        const SchemaUpgradeResult result = UpgradeSchema(ours, migrations);
        QCOMPARE(result.state, SchemaState::Failed);
        QVERIFY(result.failure);
        QVERIFY2(result.failure->Message().contains(QStringLiteral("NoSuchTable")),
                 qPrintable(result.failure->Message()));
        QCOMPARE(result.fileVersion, ProgramSchemaVersion());
        QCOMPARE(result.version, ProgramSchemaVersion());
        QCOMPARE(ReadAll(ours), before);

        const QString seed = m_dir.filePath(QStringLiteral("failing-seed.db3"));
        MakeFile(SeedMade, seed);
        const SchemaUpgradeResult partly = UpgradeSchema(seed, migrations);
        QCOMPARE(partly.state, SchemaState::Failed);
        QCOMPARE(partly.fileVersion, 0);
        QCOMPARE(partly.version, ProgramSchemaVersion());
        QCOMPARE(Version(seed), ProgramSchemaVersion());
        QVERIFY(HasTable(seed, QStringLiteral("CategoryMemo")));
        QVERIFY(!HasTable(seed, QStringLiteral("Bin")));

        // A list with a gap in its numbers is the program's own fault: it
        // touches no file.
        const SchemaMigration gap[] = {migrations.front(), {3, migrations.back().apply}};
        const QString fresh = m_dir.filePath(QStringLiteral("gap.db3"));
        MakeFile(SeedMade, fresh);
        const QByteArray seedBytes = ReadAll(fresh);
        QCOMPARE(UpgradeSchema(fresh, gap).state, SchemaState::Failed);
        QCOMPARE(ReadAll(fresh), seedBytes);
    }

    // The upgrade put off at start-up finds a newer program's file: the
    // connection that ran it already reads only.
    void putOffUpgradeFindsNewerFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("held-newer.db3"));
        MakeFile(Newer, path);
        LockHolder holder;
        QVERIFY(holder.Hold(path));
        PutOffSchemaUpgrade(path);
        holder.Release();
        CppSQLite3DB db;
        db.Open(path);
        QVERIFY(!SchemaUpgradePutOff());
        QVERIFY(SchemaNewerThanProgram(path));
        QCOMPARE(db.QueryInt(QStringLiteral("SELECT count(*) FROM Memo WHERE Title='t2';")), 1);
        try {
            db.ExecuteChecked(QStringLiteral("DELETE FROM Memo;"));
            QFAIL("a newer program's file was written");
        } catch (const CppSQLite3Exception &e) {
            QVERIFY2(e.IsReadOnly(), qPrintable(e.Message()));
        }
    }

    void unopenableFileIsSilent()
    {
        QVERIFY(!UpgradeSchema(m_dir.filePath(QStringLiteral("missing/dir/x.db3"))));
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
