// The chart page's check whether the book changed since it was read: every
// committed write and every file put in the database's place moves the
// stamp; reading does not; a file whose writes the stamp cannot see (WAL)
// or that is no database has no stamp, which matches nothing.
#include "Fixture.h"
#include "bookkeeping/logic/JournalStamp.h"

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <functional>

namespace {

// Copies every page of the database at `from` over the one at `to` with SQLite's online backup:
// step -1 copies all pages in one call, so SQLITE_DONE is the only success, and finish must then
// return SQLITE_OK.
void Backup(const QString &from, const QString &to)
{
    CppSQLite3DB source, target;
    source.Open(from);
    target.Open(to);
    sqlite3_backup *b = sqlite3_backup_init(target.Handle(), "main", source.Handle(), "main");
    QVERIFY(b);
    QCOMPARE(sqlite3_backup_step(b, -1), SQLITE_DONE);
    QCOMPARE(sqlite3_backup_finish(b), SQLITE_OK);
}

using Change = std::function<void(const Fixture &)>;

} // namespace

// Lets QTest data columns hold a Change, so each row can carry its own lambda that alters the
// fixture's file.
Q_DECLARE_METATYPE(Change)

class TestJournalStamp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void stampFollowsTheFile_data();
    void stampFollowsTheFile();
    void noStampMatchesNothing_data();
    void noStampMatchesNothing();
};

void TestJournalStamp::stampFollowsTheFile_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("matches");
    QTest::newRow("nothing") << Change([](const Fixture &) {}) << true;
    QTest::newRow("a read") << Change([](const Fixture &f) {
        f.Count("select count(*) from Account;");
    }) << true;
    // The statement fails and the exception is swallowed; a write that never commits must leave
    // the stamp matching.
    QTest::newRow("a failed write") << Change([](const Fixture &f) {
        try {
            f.Exec("insert into NoSuchTable values (1);");
        } catch (const CppSQLite3Exception &) {
        }
    }) << true;
    // Right after the fixture's own writes: the same size, the same instant.
    QTest::newRow("an entry") << Change([](const Fixture &f) {
        f.AddAccount("2021-03-20", "SZ8", "交通", "支出", "0", "5");
    }) << false;
    QTest::newRow("an amount changed in place") << Change([](const Fixture &f) {
        f.Exec("update Account set OutAmount='6' where AccountCode='SZ1';");
    }) << false;
    QTest::newRow("a delete") << Change([](const Fixture &f) { f.Exec("delete from Account;"); })
                              << false;
    QTest::newRow("a write to another table")
        << Change([](const Fixture &f) { f.AddProject("交通", "支出"); }) << false;
    // The book is copied into a temporary directory and written back over itself through SQLite.
    // The content ends up the same, yet the stamp must still move.
    QTest::newRow("a restore of the same book") << Change([](const Fixture &f) {
        QTemporaryDir dir;
        const QString copy = dir.filePath("copy.db3");
        QVERIFY(QFile::copy(f.Path(), copy));
        Backup(copy, f.Path());
    }) << false;
    // A byte-for-byte copy replaces the file by remove and rename, so the path now names a
    // different file with equal content, and the stamp must not match.
    QTest::newRow("the same bytes put in its place") << Change([](const Fixture &f) {
        const QString copy = f.Path() + ".part";
        QVERIFY(QFile::copy(f.Path(), copy));
        QVERIFY(QFile::remove(f.Path()));
        QVERIFY(QFile::rename(copy, f.Path()));
    }) << false;
}

// Each row starts from a fixture with one committed entry, stamps it, applies its change and
// stamps again. Matches is checked both ways, so it must give the same answer whichever side it is
// called on.
void TestJournalStamp::stampFollowsTheFile()
{
    QFETCH(Change, change);
    QFETCH(bool, matches);
    Fixture f;
    f.AddAccount("2021-03-15", "SZ1", "房租", "支出", "0", "5");
    // Both reads must be known stamps, so a mismatch can only come from the change itself.
    const JournalStamp before = ReadJournalStamp(f.Path());
    QVERIFY(before.known);
    change(f);
    const JournalStamp after = ReadJournalStamp(f.Path());
    QVERIFY(after.known);
    QCOMPARE(after.Matches(before), matches);
    QCOMPARE(before.Matches(after), matches);
}

void TestJournalStamp::noStampMatchesNothing_data()
{
    // The wal row ignores content; "-" creates no file at all.
    QTest::addColumn<QByteArray>("content"); // "-": no file at all
    QTest::addColumn<bool>("wal");
    QTest::newRow("no file") << QByteArray("-") << false;
    QTest::newRow("not a database") << QByteArray(200, 'x') << false;
    // Only the 16-byte SQLite header, with no page after it.
    QTest::newRow("a cut header") << QByteArray("SQLite format 3\0", 16) << false;
    QTest::newRow("write-ahead log") << QByteArray() << true;
}

void TestJournalStamp::noStampMatchesNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, wal);
    QTemporaryDir dir;
    const QString path = dir.filePath("Kestrova.db3");
    if (wal) {
        CppSQLite3DB db;
        db.Open(path);
        // Journal mode is switched before the table is written; db is destroyed at the block's
        // end, before the stamp is read.
        db.Execute("PRAGMA journal_mode=WAL;");
        db.Execute("create table Account (x);");
    } else if (content != "-") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const JournalStamp stamp = ReadJournalStamp(path);
    QVERIFY(!stamp.known);
    // An unknown stamp matches neither itself nor a fresh read of the same path.
    QVERIFY(!stamp.Matches(stamp));
    QVERIFY(!stamp.Matches(ReadJournalStamp(path)));
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestJournalStamp)
#include "tst_journal_stamp.moc"
