// The data layer's contract: a failing statement throws with SQLite's own
// message, whatever the failure; the tolerant call hands the code back
// instead; values keep their type from binding to reading.
#include "data/logic/CppSQLite3.h"
#include "data/logic/Database.h"
#include "data/logic/RecycleBin.h"
#include "data/logic/SchemaUpgrade.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <memory>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(SqlValue)

namespace {

// A connection set up so that `sql` fails in one way, with what it holds.
struct Failing
{
    std::unique_ptr<CppSQLite3DB> holder; // a second connection, for a lock
    std::unique_ptr<CppSQLite3DB> db;
    QString sql;
    SqlValues values;
};

Failing MakeFailing(const QString &kind, const QString &path)
{
    Failing f;
    {
        CppSQLite3DB setup;
        setup.Open(path);
        setup.Execute(u"CREATE TABLE U (Code TEXT UNIQUE);"_s);
        setup.Execute(u"INSERT INTO U VALUES(?);"_s, {u"a"_s});
    }
    f.db = std::make_unique<CppSQLite3DB>(50);
    f.sql = u"INSERT INTO U VALUES(?);"_s;
    f.values = {u"b"_s};
    if (kind == u"constraint") {
        f.db->Open(path);
        f.values = {u"a"_s};
    } else if (kind == u"busy") {
        f.holder = std::make_unique<CppSQLite3DB>();
        f.holder->Open(path);
        f.holder->Execute(u"BEGIN IMMEDIATE TRANSACTION;"_s);
        f.db->Open(path);
    } else if (kind == u"readonly") {
        f.db->OpenReadOnly(path);
    } else { // syntax
        f.db->Open(path);
        f.sql = u"INSRT INTO U VALUES(?);"_s;
    }
    return f;
}

} // namespace

class TestSqlContract : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;
    QString NewPath() { return m_dir.filePath(u"contract-%1.db3"_s.arg(++m_files)); }

private Q_SLOTS:
    void failureThrowsWithSqliteMessage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");        // what TryExecute gives back
        QTest::addColumn<QString>("message"); // SQLite's own text
        QTest::addColumn<QString>("call");    // Execute, ExecuteChecked, statement
        const struct
        {
            const char *kind;
            int code;
            const char *message;
        } cases[] = {
            {"constraint", SQLITE_CONSTRAINT, "UNIQUE constraint failed: U.Code"},
            {"busy", SQLITE_BUSY, "database is locked"},
            {"readonly", SQLITE_READONLY, "attempt to write a readonly database"},
            {"syntax", SQLITE_ERROR, "near \"INSRT\": syntax error"},
        };
        for (const auto &c : cases) {
            for (const char *call : {"Execute", "ExecuteChecked", "statement"}) {
                QTest::addRow("%s, %s", c.kind, call)
                    << QString::fromLatin1(c.kind) << c.code << QString::fromUtf8(c.message)
                    << QString::fromLatin1(call);
            }
        }
    }
    void failureThrowsWithSqliteMessage()
    {
        QFETCH(QString, kind);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QString, call);
        Failing f = MakeFailing(kind, NewPath());
        try {
            if (call == u"Execute") {
                f.db->Execute(f.sql, f.values);
            } else if (call == u"ExecuteChecked") {
                f.db->ExecuteChecked(f.sql, f.values);
            } else {
                CppSQLite3Statement statement(*f.db, f.sql);
                statement.Run(f.values);
            }
            QFAIL("the failure passed quietly");
        } catch (const CppSQLite3Exception &e) {
            QCOMPARE(e.Detail(), message);
            QCOMPARE(e.SqliteCode() & 0xff, code);
            QCOMPARE(e.IsBusy(), kind == u"busy");
            QCOMPARE(e.IsReadOnly(), kind == u"readonly");
        }
        // The tolerant call says the same without throwing, and the
        // connection goes on.
        QCOMPARE(f.db->TryExecute(f.sql, f.values), code);
        QCOMPARE(f.db->LastError(), message);
        if (f.holder)
            f.holder->Execute(u"COMMIT TRANSACTION;"_s);
        if (kind != u"readonly" && kind != u"syntax")
            QCOMPARE(f.db->TryExecute(u"INSERT INTO U VALUES(?);"_s, {u"c"_s}), SQLITE_OK);
        QCOMPARE(f.db->QueryInt(u"SELECT count(*) FROM U WHERE Code=?;"_s, {u"a"_s}), 1);
    }

    // The tolerant call on a connection that is not open (the layer's own
    // code) and on nothing to run (SQLite's misuse): never an exception.
    void tryExecuteWithoutConnection()
    {
        CppSQLite3DB db;
        QCOMPARE(db.TryExecute(u"SELECT 1;"_s), CPPSQLITE_ERROR);
        db.Open(u":memory:"_s);
        QCOMPARE(db.TryExecute(u"  -- nothing"_s), SQLITE_MISUSE);
        QCOMPARE(db.TryExecute(u"SELECT 1;"_s), SQLITE_OK);
    }

    // Each type goes in and comes back as itself, in a column without a type
    // (the bin's kept values) and through a comparison with a bound value.
    void typedValuesRoundTrip_data()
    {
        QTest::addColumn<SqlValue>("value");
        QTest::addColumn<QString>("typeName"); // SQLite's typeof()
        QTest::newRow("integer above 2^31") << SqlValue(qint64(5'000'000'123)) << u"integer"_s;
        QTest::newRow("negative integer")
            << SqlValue(qint64(-9'000'000'000'000'000'000)) << u"integer"_s;
        QTest::newRow("int") << SqlValue(42) << u"integer"_s;
        QTest::newRow("real") << SqlValue(12.5) << u"real"_s;
        QTest::newRow("chinese text") << SqlValue(u"默认分类：收入"_s) << u"text"_s;
        QTest::newRow("number as text") << SqlValue(u"12.50"_s) << u"text"_s;
        QTest::newRow("null") << SqlValue() << u"null"_s;
        QTest::newRow("blob") << SqlValue::Blob(QByteArray("a\0b\xff", 4)) << u"blob"_s;
        QTest::newRow("empty blob") << SqlValue::Blob(QByteArray()) << u"blob"_s;
    }
    void typedValuesRoundTrip()
    {
        QFETCH(SqlValue, value);
        QFETCH(QString, typeName);
        CppSQLite3DB db;
        db.Open(u":memory:"_s);
        db.Execute(u"CREATE TABLE V (x);"_s);
        db.Execute(u"INSERT INTO V VALUES(?);"_s, {value});
        CppSQLite3Query q = db.Query(u"SELECT x, typeof(x) FROM V;"_s);
        QVERIFY(!q.AtEnd());
        QCOMPARE(q.ColumnText(1), typeName);
        QCOMPARE(q.ColumnType(0), value.GetType());
        switch (value.GetType()) {
        case SqlValue::Type::Integer:
            QCOMPARE(q.ColumnInt64(0), value.Integer());
            break;
        case SqlValue::Type::Real:
            QCOMPARE(q.ColumnDouble(0), value.Real());
            break;
        case SqlValue::Type::Text:
            QCOMPARE(q.ColumnText(0), value.Text());
            break;
        case SqlValue::Type::Blob:
            QCOMPARE(q.ColumnBlob(0), value.Bytes());
            break;
        case SqlValue::Type::Null:
            QVERIFY(q.ColumnIsNull(0));
            break;
        }
        q.Finalize();
        const QString match = value.IsNull() ? u"SELECT count(*) FROM V WHERE x IS ?;"_s
                                             : u"SELECT count(*) FROM V WHERE x = ?;"_s;
        QCOMPARE(db.QueryInt(match, {value}), 1);
        // A prepared statement binds the same way.
        CppSQLite3Statement count(db, match);
        QCOMPARE(count.QueryInt({value}), 1);
        QCOMPARE(count.QueryInt({value}), 1);
    }

    // Lists of texts written before values had types still bind as text.
    void textListsBindAsText()
    {
        CppSQLite3DB db;
        db.Open(u":memory:"_s);
        const QStringList texts{u"7"_s, QString()};
        CppSQLite3Query q = db.Query(u"SELECT typeof(?), typeof(?), ?2 = '';"_s, texts);
        QCOMPARE(q.ColumnText(0), u"text"_s);
        QCOMPARE(q.ColumnText(1), u"text"_s);
        QCOMPARE(q.ColumnInt(2), 1);
        q.Finalize();
        // So do texts joined in the braces, as older calls write them.
        const QString tag = u"标签"_s;
        QCOMPARE(db.Query(u"SELECT typeof(?), ?;"_s, {tag + u"-1"_s, tag % u"-2"_s}).ColumnText(1),
                 u"标签-2"_s);
    }

    // On the program's own file: an ID bound as an integer finds the record
    // the program wrote, in its table (INTEGER) and in the bin's kept key,
    // a column without a type where the ID is stored as the number it is
    // (there the same digits bound as text find nothing). The program's text
    // columns store an integer-bound value as the same text.
    void integerBoundMatchesWhatTheProgramStored()
    {
        const QString path = NewPath();
        const Database database(path);
        QVERIFY(UpgradeSchema(database).ok());
        qint64 id = 0;
        {
            CppSQLite3DB db;
            db.Open(database);
            db.Execute(u"INSERT INTO Memo(MemoTime, Title, Content, CategoryName) "
                       u"VALUES(?, ?, '', '默认');"_s,
                       {u"2026-12-16 08:00:00"_s, u"记事一"_s});
            id = db.QueryInt(u"SELECT max(ID) FROM Memo;"_s);
            QCOMPARE(db.QueryInt(u"SELECT count(*) FROM Memo WHERE ID=?;"_s, {id}), 1);
            QCOMPARE(db.QueryInt(u"SELECT count(*) FROM Memo WHERE ID=?;"_s, {QString::number(id)}),
                     1);
            // A text column keeps the text an integer-bound value reads as.
            db.Execute(u"INSERT INTO Account(AccountCode, InAmount) VALUES(?, ?);"_s,
                       {qint64(20261216080000), u"12.50"_s});
            CppSQLite3Query q =
                db.Query(u"SELECT typeof(AccountCode), AccountCode, InAmount FROM Account;"_s);
            QCOMPARE(q.ColumnText(0), u"text"_s);
            QCOMPARE(q.ColumnText(1), u"20261216080000"_s);
            QCOMPARE(q.ColumnText(2), u"12.50"_s);
        }
        const QList<qint64> binIds = MoveToBin(database, BinKind::Memo, {QString::number(id)});
        QCOMPARE(binIds.size(), 1);
        CppSQLite3DB db;
        db.Open(database);
        const QString kept = u"SELECT count(*) FROM RecycleBin WHERE RowKey=?;"_s;
        QCOMPARE(db.QueryInt(kept, {id}), 1);
        QCOMPARE(db.QueryInt(kept, {SqlValue::IntegerIfWhole(QString::number(id))}), 1);
        QCOMPARE(db.QueryInt(kept, {QString::number(id)}), 0);
        QCOMPARE(db.QueryInt(u"SELECT count(*) FROM RecycleBin WHERE ID=?;"_s, {binIds[0]}), 1);
    }

    void integerIfWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<SqlValue>("expected");
        QTest::newRow("id") << u"17"_s << SqlValue(17);
        QTest::newRow("large") << u"5000000000"_s << SqlValue(qint64(5'000'000'000));
        QTest::newRow("negative") << u"-3"_s << SqlValue(-3);
        QTest::newRow("leading zero") << u"007"_s << SqlValue(u"007"_s);
        QTest::newRow("blank") << u" 7"_s << SqlValue(u" 7"_s);
        QTest::newRow("code") << u"SZ20261216"_s << SqlValue(u"SZ20261216"_s);
        QTest::newRow("empty") << QString() << SqlValue(QString());
    }
    void integerIfWhole()
    {
        QFETCH(QString, text);
        QFETCH(SqlValue, expected);
        QCOMPARE(SqlValue::IntegerIfWhole(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestSqlContract)
#include "tst_sql_contract.moc"
