/*
 * Tests for the SQLite wrapper, run against files in a temporary directory or in memory. Each slot
 * opens its own connections, runs statements and checks what comes back: stored values and their
 * text, the code and "NAME[code]: detail" message of each thrown CppSQLite3Exception, read-only
 * opening, locks and busy timeouts, transaction rollback, the start-up probe and the file's text
 * encoding. Data-driven slots pair a `_data` table with a test of the same name that reads one row
 * per run through QFETCH. Fixture opens a named file and keeps any table T already in it, so rows
 * that reuse a file name share its contents.
 */
#include "common/LockHolder.h"
#include "data/logic/CppSQLite3.h"
#include "data/logic/Database.h"
#include "data/logic/DatabaseProbe.h"
#include "data/logic/TextRows.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

class TestSqliteLayer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Every test file lives inside m_dir, so a file name given here never touches anything outside
    // the temporary directory.
    QString Path(const QString &name) const { return m_dir.filePath(name); }

    // Because the table is created only if missing, calling this again on the same name keeps
    // earlier rows, and an existing T with other rows (as in fileEncodingIsKept) is used as it
    // stands.
    void Fixture(CppSQLite3DB &db, const QString &name)
    {
        db.Open(Path(name));
        db.Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS T (ID INTEGER PRIMARY KEY, "
                                  "Name TEXT, Remark TEXT);"));
    }

private Q_SLOTS:
    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("single quote") << QStringLiteral("O'Brien");
        QTest::newRow("double quote") << QStringLiteral("say \"hi\"");
        // Quote and SQL-like rows round-trip only because the value is bound as a parameter; the
        // final count of 1 also shows that the DROP TABLE text never ran.
        QTest::newRow("sql text") << QStringLiteral("x'); DROP TABLE T; --");
        QTest::newRow("chinese") << QStringLiteral("默认分类");
        QTest::newRow("amount text") << QStringLiteral("12.50");
        QTest::newRow("empty") << QString();
        // A character outside the Basic Multilingual Plane, which UTF-16 stores as a surrogate
        // pair and UTF-8 as four bytes.
        QTest::newRow("beyond bmp") << QString::fromUtf8("\xF0\x9F\x98\x80 ok");
    }
    void valuesRoundTrip()
    {
        QFETCH(QString, value);
        CppSQLite3DB db;
        Fixture(db, QStringLiteral("values.db3"));
        // Every row reuses values.db3 and Fixture keeps its table, so without this delete the
        // count at the end would grow by one per row.
        db.Execute(QStringLiteral("DELETE FROM T;"));
        QCOMPARE(db.Execute(QStringLiteral("INSERT INTO T(Name) VALUES(?);"), {value}), 0);
        CppSQLite3Query q = db.Query(QStringLiteral("SELECT Name FROM T WHERE Name=?;"), {value});
        QVERIFY(!q.AtEnd());
        QCOMPARE(q.ColumnText(QStringLiteral("Name")), value.isNull() ? QString() : value);
        // The UTF-8 read hands over the same text, and so do compact rows.
        const QByteArrayView utf8 = q.ColumnUtf8(q.ColumnIndex(QStringLiteral("Name")));
        QCOMPARE(QString::fromUtf8(utf8), value);
        // Built with 2 columns: the two Adds below fill one row, so Size is 1 and the texts sit at
        // columns 0 and 1 of row 0.
        TextRows rows(2);
        rows.Add(utf8);
        rows.Add(QStringLiteral("后"));
        QCOMPARE(rows.Size(), 1);
        QCOMPARE(rows.Text(0, 0), value);
        QCOMPARE(rows.Text(0, 1), QStringLiteral("后"));
        QCOMPARE(db.QueryInt(QStringLiteral("SELECT count(*) FROM T;")), 1);
    }

    // A NULL column reads as an empty string through ColumnText and as 0 through ColumnInt, rather
    // than throwing.
    void nullReadsEmptyAndZero()
    {
        CppSQLite3DB db;
        Fixture(db, QStringLiteral("null.db3"));
        db.Execute(QStringLiteral("INSERT INTO T(Name, Remark) VALUES('a', NULL);"));
        CppSQLite3Query q = db.Query(QStringLiteral("SELECT Remark, Remark AS n FROM T;"));
        QVERIFY(!q.AtEnd());
        QCOMPARE(q.ColumnText(QStringLiteral("Remark")), QString());
        QCOMPARE(q.ColumnInt(q.ColumnIndex(QStringLiteral("n"))), 0);
        // The query holds a single row, so one Next moves past it and AtEnd becomes true.
        q.Next();
        QVERIFY(q.AtEnd());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // Code 1 is SQLITE_ERROR, and the message joins the code's name, the number in brackets
        // and SQLite's own text.
        QTest::newRow("bad table") << QStringLiteral("SELECT * FROM Missing;") << 1
                                   << QStringLiteral("SQLITE_ERROR[1]: no such table: Missing");
        // A scalar query that yields no row is the layer's own failure, code 1000
        // (CPPSQLITE_ERROR), not an SQLite one.
        QTest::newRow("scalar without row")
            << QStringLiteral("SELECT ID FROM T WHERE 0;") << 1000
            << QStringLiteral("CPPSQLITE_ERROR[1000]: Invalid scalar query");
    }
    void failures()
    {
        QFETCH(QString, sql);
        QFETCH(int, code);
        QFETCH(QString, message);
        CppSQLite3DB db;
        Fixture(db, QStringLiteral("fail.db3"));
        try {
            // The result is thrown away; only the exception matters here.
            static_cast<void>(db.QueryInt(sql));
            QFAIL("no exception");
        } catch (const CppSQLite3Exception &e) {
            QCOMPARE(e.Code(), code);
            QCOMPARE(e.Message(), message);
        }
    }

    void columnNamesAreExact()
    {
        CppSQLite3DB db;
        Fixture(db, QStringLiteral("names.db3"));
        db.Execute(QStringLiteral("INSERT INTO T(Name) VALUES('x');"));
        CppSQLite3Query q = db.Query(QStringLiteral("SELECT * FROM T;"));
        // SELECT * on T gives ID, Name and Remark, so index 3 at the ColumnInt call below is one
        // past the last column and throws.
        QCOMPARE(q.ColumnCount(), 3);
        QCOMPARE(q.ColumnText(QStringLiteral("Name")), QStringLiteral("x"));
        try {
            // The wrapper matches column names by exact case, even though SQLite itself treats
            // identifiers without regard to case.
            q.ColumnText(QStringLiteral("name"));
            QFAIL("letter case must matter");
        } catch (const CppSQLite3Exception &e) {
            QCOMPARE(e.Message(),
                     QStringLiteral("CPPSQLITE_ERROR[1000]: Invalid field name requested"));
        }
        QVERIFY_THROWS_EXCEPTION(CppSQLite3Exception, q.ColumnInt(3));
        q.Finalize();
        // After Finalize the prepared statement is gone, so stepping it throws "Null Virtual
        // Machine pointer" instead of touching freed memory.
        try {
            q.Next();
            QFAIL("finalized query stepped");
        } catch (const CppSQLite3Exception &e) {
            QCOMPARE(e.Message(),
                     QStringLiteral("CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer"));
        }
    }

    void closedConnection()
    {
        // Default-constructed and never opened, so any statement fails with the layer's "Database
        // not open".
        CppSQLite3DB db;
        try {
            db.Execute(QStringLiteral("SELECT 1;"));
            QFAIL("no exception");
        } catch (const CppSQLite3Exception &e) {
            QCOMPARE(e.Message(), QStringLiteral("CPPSQLITE_ERROR[1000]: Database not open"));
        }
    }

    void unopenablePath()
    {
        CppSQLite3DB db;
        try {
            // The parent folders do not exist and opening does not create them, so SQLite reports
            // SQLITE_CANTOPEN (14).
            db.Open(Path(QStringLiteral("no/such/folder/x.db3")));
            QFAIL("opened");
        } catch (const CppSQLite3Exception &e) {
            QCOMPARE(e.Code(), SQLITE_CANTOPEN);
            QVERIFY(e.Message().startsWith(QStringLiteral("SQLITE_CANTOPEN[14]: ")));
        }
    }

    // Names with characters that mean something in a URI still name the
    // file; reading never writes, creates nor refuses a missing file silently.
    void readOnlyOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("plain.db3");
        // ?, #, %41, & and = would carry meaning if the path were read as a URI; the file must
        // still be found under this literal name.
        QTest::newRow("uri characters") << QStringLiteral("a?b#c%41 d&e=f.db3");
        QTest::newRow("chinese") << QStringLiteral("备份 文件.data");
    }
    void readOnlyOpen()
    {
        QFETCH(QString, name);
        {
            // The inner block closes the writing connection before the file's bytes are copied, so
            // the snapshot holds everything written.
            CppSQLite3DB db;
            Fixture(db, name);
            db.Execute(QStringLiteral("INSERT INTO T(Name) VALUES(?)"), {name});
        }
        // The bytes read here are compared after the read-only session to show that it changed
        // nothing in the file.
        QFile file(Path(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();

        CppSQLite3DB db;
        db.OpenReadOnly(Path(name));
        QCOMPARE(db.Query(QStringLiteral("SELECT Name FROM T")).ColumnText(0), name);
        try {
            db.Execute(QStringLiteral("INSERT INTO T(Name) VALUES('x')"));
            QFAIL("wrote");
        } catch (const CppSQLite3Exception &e) {
            // Detail holds SQLite's text without the "NAME[code]: " prefix that Message adds.
            QVERIFY2(e.Detail().contains(QStringLiteral("readonly")), qPrintable(e.Message()));
        }
        db.Close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        // A write that did happen would normally leave a rollback journal beside the file; none
        // may exist.
        QVERIFY(!QFile::exists(Path(name) + QStringLiteral("-journal")));

        try {
            // Opening a missing file read-only fails with SQLITE_CANTOPEN, and the check after the
            // catch confirms no empty file was made.
            db.OpenReadOnly(Path(QStringLiteral("missing ") + name));
            QFAIL("opened");
        } catch (const CppSQLite3Exception &e) {
            QCOMPARE(e.Code(), SQLITE_CANTOPEN);
        }
        QVERIFY(!QFile::exists(Path(QStringLiteral("missing ") + name)));
    }

    // Leading blanks and a sign are taken, then digits up to the first non-digit; "3.9" stops at
    // the dot giving 3, and no digit at all gives 0.
    void leadingIntegerRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << QStringLiteral("42") << 42;
        QTest::newRow("trailing text") << QStringLiteral("12abc") << 12;
        QTest::newRow("blanks and sign") << QStringLiteral("  -7x") << -7;
        QTest::newRow("no digit") << QStringLiteral("abc") << 0;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("decimal") << QStringLiteral("3.9") << 3;
    }
    void leadingIntegerRule()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(LeadingInt(text), value);
        CppSQLite3DB db;
        db.Open(QStringLiteral(":memory:"));
        // The same text bound into SELECT ? and read as an integer must agree with LeadingInt for
        // every row.
        QCOMPARE(db.QueryInt(QStringLiteral("SELECT ?;"), {text}), value);
    }

    // A failure between BEGIN and COMMIT leaves the file as it was once the
    // connection goes away.
    void failedGroupRollsBack()
    {
        const QString path = Path(QStringLiteral("tx.db3"));
        {
            CppSQLite3DB db;
            db.Open(path);
            db.Execute(QStringLiteral("CREATE TABLE U (Code TEXT UNIQUE);"));
            db.Execute(QStringLiteral("INSERT INTO U VALUES('a');"));
        }
        {
            CppSQLite3DB db;
            db.Open(path);
            try {
                db.Execute(QStringLiteral("BEGIN TRANSACTION;"));
                db.Execute(QStringLiteral("INSERT INTO U VALUES('b');"));
                // The table Nowhere does not exist, so this throws code 1 and COMMIT is never
                // reached; the open transaction holding 'b' is undone when the connection closes
                // at the end of the block.
                db.Execute(QStringLiteral("INSERT INTO Nowhere VALUES('c');"));
                db.Execute(QStringLiteral("COMMIT TRANSACTION;"));
                QFAIL("no exception");
            } catch (const CppSQLite3Exception &e) {
                QCOMPARE(e.Code(), 1);
            }
        }
        CppSQLite3DB db;
        db.Open(path);
        // Only the original 'a' remains, showing the uncommitted 'b' did not reach the file.
        QCOMPARE(db.QueryInt(QStringLiteral("SELECT count(*) FROM U;")), 1);
    }

    // A grouped write: a step that fails (busy included) throws, and the
    // uncommitted transaction is rolled back when it goes out of scope,
    // while the connection is still open; a committed one stays.
    void transactionCommitsOrRollsBack_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("committed") << false;
        QTest::newRow("failed step") << true;
    }
    void transactionCommitsOrRollsBack()
    {
        QFETCH(bool, fail);
        CppSQLite3DB db;
        db.Open(QStringLiteral(":memory:"));
        db.Execute(QStringLiteral("CREATE TABLE U (Code TEXT UNIQUE);"));
        db.Execute(QStringLiteral("INSERT INTO U VALUES('a');"));
        try {
            // If Commit is not reached because a statement threw, leaving this scope rolls the
            // inserts back while db stays open.
            SqlTransaction transaction(db);
            db.ExecuteChecked(QStringLiteral("INSERT INTO U VALUES(?);"), {QStringLiteral("b")});
            db.ExecuteChecked(QStringLiteral("INSERT INTO U VALUES(?);"),
                              {fail ? QStringLiteral("a") : QStringLiteral("c")});
            transaction.Commit();
            QVERIFY(!fail);
        } catch (const CppSQLite3Exception &e) {
            QVERIFY(fail);
            QVERIFY2(e.Message().contains(QStringLiteral("UNIQUE")), qPrintable(e.Message()));
        }
        // Committed: a, b and c make 3; failed: the duplicate 'a' throws, 'b' is rolled back,
        // leaving only the original row.
        QCOMPARE(db.QueryInt(QStringLiteral("SELECT count(*) FROM U;")), fail ? 1 : 3);
        // No transaction is left open on the connection.
        db.ExecuteChecked(QStringLiteral("BEGIN TRANSACTION;"));
        db.ExecuteChecked(QStringLiteral("COMMIT TRANSACTION;"));
    }

    void executeCheckedRaisesBusy()
    {
        const QString path = Path(QStringLiteral("checked.db3"));
        CppSQLite3DB holder;
        holder.Open(path);
        holder.Execute(QStringLiteral("CREATE TABLE B (x TEXT);"));
        // The argument gives this connection a short busy timeout, so the blocked write fails
        // quickly instead of waiting.
        CppSQLite3DB other(50);
        other.Open(path);
        // IMMEDIATE takes the write lock at once, so other cannot write until holder commits.
        holder.Execute(QStringLiteral("BEGIN IMMEDIATE TRANSACTION;"));
        try {
            other.ExecuteChecked(QStringLiteral("INSERT INTO B VALUES('1');"));
            QFAIL("a busy write passed as written");
        } catch (const CppSQLite3Exception &e) {
            QCOMPARE(e.Code(), SQLITE_BUSY);
        }
        holder.Execute(QStringLiteral("COMMIT TRANSACTION;"));
        // With the lock released the same write goes through, and Changes reports the one inserted
        // row.
        other.ExecuteChecked(QStringLiteral("INSERT INTO B VALUES('1');"));
        QCOMPARE(other.Changes(), 1);
    }

    // A constraint failure in a step is raised too, with SQLite's own text.
    void constraintFailureRaises()
    {
        CppSQLite3DB db;
        db.Open(QStringLiteral(":memory:"));
        db.Execute(QStringLiteral("CREATE TABLE U (Code TEXT UNIQUE);"));
        db.Execute(QStringLiteral("INSERT INTO U VALUES(?);"), {QStringLiteral("a")});
        try {
            db.Execute(QStringLiteral("INSERT INTO U VALUES(?);"), {QStringLiteral("a")});
            QFAIL("no exception");
        } catch (const CppSQLite3Exception &e) {
            QCOMPARE(e.Code(), 1);
            QVERIFY2(e.Message().contains(QStringLiteral("UNIQUE")), qPrintable(e.Message()));
        }
    }

    // A file another connection keeps locked: TryExecute gives SQLITE_BUSY
    // back after the busy timeout instead of throwing.
    void lockedFileReturnsBusy()
    {
        const QString path = Path(QStringLiteral("busy.db3"));
        CppSQLite3DB holder;
        holder.Open(path);
        holder.Execute(QStringLiteral("CREATE TABLE B (x TEXT);"));
        // Short timeout so TryExecute gives up quickly against the held lock.
        CppSQLite3DB other(50);
        other.Open(path);
        QCOMPARE(other.QueryInt(QStringLiteral("SELECT count(*) FROM B;")), 0);
        holder.Execute(QStringLiteral("BEGIN IMMEDIATE TRANSACTION;"));
        holder.Execute(QStringLiteral("INSERT INTO B VALUES('held');"));
        // TryExecute hands back the SQLite code instead of throwing, so the caller can retry or
        // report.
        QCOMPARE(
            other.TryExecute(QStringLiteral("INSERT INTO B VALUES(?);"), {QStringLiteral("1")}),
            SQLITE_BUSY);
        // Committing releases the lock before both connections are destroyed.
        holder.Execute(QStringLiteral("COMMIT TRANSACTION;"));
    }

    // Connections opened on a Database wait as long as it says when they
    // open (the minute unless it was told otherwise).
    void databaseBusyTimeout()
    {
        const QString path = Path(QStringLiteral("wide.db3"));
        {
            CppSQLite3DB db;
            db.Open(path);
            db.Execute(QStringLiteral("CREATE TABLE W (x TEXT);"));
        }
        // Hold returns false if the lock could not be taken, which would make the busy checks
        // below meaningless.
        LockHolder other;
        QVERIFY(other.Hold(path));
        Database database(path);
        // A new Database starts with the wrapper's default timeout; lowering it to 100 keeps the
        // blocked read short.
        QCOMPARE(database.BusyTimeout(), CppSQLite3DB::kBusyTimeoutMs);
        database.SetBusyTimeout(100);
        CppSQLite3DB db;
        // The timeout is taken from the Database when the connection opens, so SetBusyTimeout must
        // come before this Open.
        db.Open(database);
        try {
            static_cast<void>(db.QueryInt(QStringLiteral("SELECT count(*) FROM W;")));
            // The hold blocks even a read, so this fails with SQLITE_BUSY once the 100 timeout
            // runs out.
            QFAIL("read through an exclusive lock");
        } catch (const CppSQLite3Exception &e) {
            QCOMPARE(e.Code(), SQLITE_BUSY);
            QVERIFY(e.IsBusy());
        }
        // Once the other program lets go, the same connection reads again.
        other.Release();
        // The busy failure left the connection usable; no reopen is needed after Release.
        QCOMPARE(db.QueryInt(QStringLiteral("SELECT count(*) FROM W;")), 0);
    }

    // The first look at start: a held file, a damaged one and a good one.
    void probe_data()
    {
        // Empty makes a good database first, "-" makes no file at all, and any other bytes are
        // written raw as the whole file.
        QTest::addColumn<QByteArray>("content"); // empty: a good database
        QTest::addColumn<bool>("held");
        QTest::addColumn<int>("code");
        QTest::newRow("good") << QByteArray() << false << 0;
        // ProbeDatabase reports no failure for a missing file, as the row's name says it is made.
        QTest::newRow("missing file is made") << QByteArray("-") << false << 0;
        QTest::newRow("held by another program") << QByteArray() << true << int(SQLITE_BUSY);
        QTest::newRow("not a database") << QByteArray(4096, 'x') << false << int(SQLITE_NOTADB);
        // A real header with a broken page size.
        QByteArray header("SQLite format 3");
        // "SQLite format 3" plus its NUL is the 16-byte magic string; the 0xFF bytes that follow
        // overwrite the rest of the header, page size field included.
        header.append('\0');
        header.append(QByteArray(4080, char(0xFF)));
        QTest::newRow("damaged header") << header << false << int(SQLITE_NOTADB);
    }
    void probe()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, held);
        QFETCH(int, code);
        // The data tag names the file, so each row probes its own file and no row sees another's
        // leftovers.
        const QString path = Path(QStringLiteral("probe-%1.db3").arg(QTest::currentDataTag()));
        if (content.isEmpty()) {
            CppSQLite3DB db;
            db.Open(path);
            db.Execute(QStringLiteral("CREATE TABLE P (x TEXT);"));
        } else if (content != "-") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        LockHolder other;
        if (held)
            QVERIFY(other.Hold(path));
        const auto failure = ProbeDatabase(path, 100);
        // failure is empty for a usable file; the mask keeps only the primary code, dropping any
        // extended bits.
        QCOMPARE(failure ? failure->Code() & 0xff : 0, code);
        // Only the held file may report busy; a damaged file fails for another reason.
        QCOMPARE(failure.has_value() && failure->IsBusy(), held);
    }

    void codeNames_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << QStringLiteral("SQLITE_OK");
        QTest::newRow("5") << 5 << QStringLiteral("SQLITE_BUSY");
        QTest::newRow("17") << 17 << QStringLiteral("SQLITE_SCHEMA");
        QTest::newRow("25") << 25 << QStringLiteral("SQLITE_RANGE");
        // Codes outside CodeName's table, like 26 and -1, fall back to UNKNOWN_ERROR.
        QTest::newRow("26") << 26 << QStringLiteral("UNKNOWN_ERROR");
        QTest::newRow("100") << 100 << QStringLiteral("SQLITE_ROW");
        QTest::newRow("101") << 101 << QStringLiteral("SQLITE_DONE");
        QTest::newRow("1000") << 1000 << QStringLiteral("CPPSQLITE_ERROR");
        QTest::newRow("-1") << -1 << QStringLiteral("UNKNOWN_ERROR");
    }
    void codeNames()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        QCOMPARE(CppSQLite3Exception::CodeName(code), name);
    }
    // A file the program makes stores text as UTF-16; a file made elsewhere
    // keeps its own encoding, and text written through either reads back.
    // The file's name may hold any character.
    void fileEncodingIsKept_data()
    {
        QTest::addColumn<QString>("existing"); // encoding of a file made beforehand; empty: none
        QTest::addColumn<QString>("expected");
        // A file created through the wrapper is set to UTF-16 little-endian.
        QTest::newRow("new file") << QString() << QStringLiteral("UTF-16le");
        QTest::newRow("UTF-8 file") << QStringLiteral("UTF-8") << QStringLiteral("UTF-8");
        QTest::newRow("UTF-16be file") << QStringLiteral("UTF-16be") << QStringLiteral("UTF-16be");
    }
    void fileEncodingIsKept()
    {
        QFETCH(QString, existing);
        QFETCH(QString, expected);
        // The name mixes Chinese, a space, # and ?, checking that such names reach the file
        // unchanged.
        const QString path = Path(QStringLiteral("编码 %1 (#?).db3").arg(QTest::currentDataTag()));
        if (!existing.isEmpty()) {
            // The raw SQLite API sets the encoding before the first table is created, since SQLite
            // fixes a file's encoding once it holds content.
            sqlite3 *raw = nullptr;
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
            const QByteArray sql = "PRAGMA encoding='" + existing.toLatin1() +
                                   "'; CREATE TABLE T (ID INTEGER PRIMARY KEY, Name TEXT);"
                                   " INSERT INTO T(Name) VALUES('旧的');";
            QCOMPARE(sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(raw);
        }
        {
            CppSQLite3DB db;
            // Fixture takes a name inside m_dir, so only the file name is passed; the existing T
            // and its row are kept.
            Fixture(db, QFileInfo(path).fileName());
            db.Execute(QStringLiteral("INSERT INTO T(Name) VALUES(?);"), {QStringLiteral("新的")});
            CppSQLite3Query q = db.Query(QStringLiteral("PRAGMA encoding;"));
            QCOMPARE(q.ColumnText(0), expected);
        }
        CppSQLite3DB again;
        again.Open(path);
        CppSQLite3Query q = again.Query(QStringLiteral("SELECT group_concat(Name, ',') FROM T;"));
        // A made-beforehand file keeps its old row and gains the new one; a new file holds just
        // the new row.
        QCOMPARE(q.ColumnText(0),
                 existing.isEmpty() ? QStringLiteral("新的") : QStringLiteral("旧的,新的"));
        QVERIFY(QFile::exists(path));
    }
};

// Runs the tests without a GUI application; the .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSqliteLayer)
#include "tst_sqlite_layer.moc"
