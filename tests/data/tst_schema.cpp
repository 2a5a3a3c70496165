#include "common/LockHolder.h"
#include "data/logic/CppSQLite3.h"
#include "data/logic/SchemaUpgrade.h"

#include <QTemporaryDir>
#include <QTest>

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

    void unopenableFileIsSilent()
    {
        QVERIFY(!UpgradeSchema(m_dir.filePath(QStringLiteral("missing/dir/x.db3"))));
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
