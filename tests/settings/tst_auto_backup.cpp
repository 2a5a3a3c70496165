/*
 * Tests the automatic backup of the program's SQLite database. MakeAutoBackup writes a copy named
 * after the given time into the folder AutoBackupFolder derives beside the database, and drops the
 * oldest recognised copies beyond the keep count. ListAutoBackups reports those copies newest
 * first. Each test builds a fresh database inside a QTemporaryDir, passes fixed times made by At
 * instead of the real clock, and compares copies with the source through a text dump of their
 * rows. The file also covers the once-per-day check, files in the folder that are not backups,
 * copying while another thread writes, a failed backup and the bounds on the keep setting.
 */
#include "SettingsFixture.h"
#include "settings/logic/AutoBackup.h"
#include "settings/logic/BackupRestore.h"

#include <QTemporaryDir>

#include <atomic>
#include <thread>

namespace {

// Year and month are fixed, so tests vary only the day and time. At(16, 8) is 08:00:00 on day 16,
// because minute and second default to zero.
QDateTime At(int day, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second));
}

// Lists only what ListAutoBackups recognises, in its newest-first order. Names that do not fit the
// backup pattern never show up here, and foreignFilesAreLeftAlone relies on that.
QStringList Names(const QString &folder)
{
    QStringList out;
    for (const AutoBackupFile &f : ListAutoBackups(folder))
        out << QFileInfo(f.path).fileName();
    return out;
}

// Every row of every table of the program's, as text, for comparing copies.
QString Dump(const QString &path)
{
    // Reads only the three tables the tests write to. These hold the contact rows, the memo filler
    // and the rows a concurrent writer adds. Cells are joined with '|' and rows end in a newline,
    // so two dumps match only when the rows also come in the same order.
    CppSQLite3DB db;
    db.Open(path);
    QString out;
    for (const char *table : {"AddressBook", "Memo", "Account"}) {
        CppSQLite3Query q = db.Query(QStringLiteral("select * from %1;").arg(QLatin1String(table)));
        for (; !q.AtEnd(); q.Next()) {
            for (int c = 0; c < q.ColumnCount(); ++c)
                out += q.ColumnText(c) + u'|';
            out += u'\n';
        }
        // Each statement is finalized before the next table's query, so none is still open when
        // the connection closes.
        q.Finalize();
    }
    db.Close();
    return out;
}

} // namespace

class TestAutoBackup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void backupIsTheDatabaseOfThatMoment();
    void rotationKeepsTheNewest_data();
    void rotationKeepsTheNewest();
    void dailyBackupIsDueOncePerDay();
    void foreignFilesAreLeftAlone();
    void backupWhileAnotherConnectionWrites();
    void failedBackupLeavesNoFile();
    void keepSettingIsBounded();
};

// The copy is a valid database equal to the source, and restorable.
void TestAutoBackup::backupIsTheDatabaseOfThatMoment()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Kestrova.db3"));
    fixture::MakeDatabase(db, QStringLiteral("张三"), 50);
    const QString folder = AutoBackupFolder(db);
    QCOMPARE(folder, dir.filePath(QStringLiteral("自动备份")));
    // The folder does not exist yet, so the first backup must create it.
    QVERIFY(!QFileInfo::exists(folder));

    const AutoBackupResult r = MakeAutoBackup(db, folder, At(16, 9, 30), 7);
    QVERIFY(r.ok);
    // The name is the time's fourteen digits in yyyyMMddhhmmss order plus ".data"; 09:30:00 on day
    // 16 ends in 16093000.data.
    QCOMPARE(r.path, QDir(folder).filePath(QStringLiteral("20261216093000.data")));
    // With a single file there is nothing to rotate, even though the keep count is 7.
    QVERIFY(r.removed.isEmpty());
    QCOMPARE(Dump(r.path), Dump(db));
    QVERIFY(IsBackupFile(r.path));
    // Exactly one file in the folder means no temporary or partial file is left beside the copy.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"20261216093000.data"});

    // A second one within the same second does not replace the first.
    CppSQLite3DB change;
    change.Open(db);
    change.Execute(QStringLiteral("INSERT INTO AddressBook(Name) VALUES('李四');"));
    change.Close();
    // The same second again gets a "-1" suffix instead of overwriting the first copy. The listing
    // puts the suffixed copy first, with sequence 1 and the shared timestamp.
    const AutoBackupResult second = MakeAutoBackup(db, folder, At(16, 9, 30), 7);
    QVERIFY(second.ok);
    QCOMPARE(Names(folder), (QStringList{"20261216093000-1.data", "20261216093000.data"}));
    QVERIFY(Dump(second.path).contains(QStringLiteral("李四")));
    QVERIFY(!Dump(r.path).contains(QStringLiteral("李四")));
    const QList<AutoBackupFile> listed = ListAutoBackups(folder);
    QCOMPARE(listed[0].size, QFileInfo(second.path).size());
    QCOMPARE(listed[0].when, At(16, 9, 30));
    QCOMPARE(listed[0].sequence, 1);

    // Taken back through the restore, with its safety copy.
    const RestoreResult restored = RestoreDatabase(r.path, db, At(16, 10));
    // Restoring the earlier copy removes the row added after it was taken. RestoreDatabase keeps
    // the database it replaced at safetyCopy.
    QVERIFY(restored.ok());
    QVERIFY(!Dump(db).contains(QStringLiteral("李四")));
    QVERIFY(QFileInfo::exists(restored.safetyCopy));
}

void TestAutoBackup::rotationKeepsTheNewest_data()
{
    QTest::addColumn<int>("keep");
    QTest::addColumn<int>("days");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("seven of ten days")
        << 7 << 10
        << QStringList{"20261210080000.data", "20261209080000.data", "20261208080000.data",
                       "20261207080000.data", "20261206080000.data", "20261205080000.data",
                       "20261204080000.data"};
    // With fewer days than the keep count, nothing is removed and all three stay, newest first.
    QTest::newRow("fewer than kept")
        << 7 << 3
        << QStringList{"20261203080000.data", "20261202080000.data", "20261201080000.data"};
    QTest::newRow("one") << 1 << 4 << QStringList{"20261204080000.data"};
    // A keep of zero still leaves the file just written, so rotation never deletes the copy it has
    // just made.
    QTest::newRow("none asked: one stays") << 0 << 2 << QStringList{"20261202080000.data"};
}

// A clock moved on day by day: each backup lets the oldest go.
void TestAutoBackup::rotationKeepsTheNewest()
{
    QFETCH(int, keep);
    QFETCH(int, days);
    QFETCH(QStringList, left);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Kestrova.db3"));
    fixture::MakeDatabase(db, QStringLiteral("张三"));
    const QString folder = AutoBackupFolder(db);
    int removed = 0;
    // One backup a day at 08:00. With keep 7 over 10 days, days 1 to 3 are removed.
    for (int d = 1; d <= days; ++d) {
        const AutoBackupResult r = MakeAutoBackup(db, folder, At(d, 8), keep);
        QVERIFY(r.ok);
        removed += int(r.removed.size());
        // The copy just written must never be reported among the removed files.
        QVERIFY(!r.removed.contains(r.path));
    }
    QCOMPARE(Names(folder), left);
    // Every copy made is either still there or reported removed exactly once: 10 made, 7 left, 3
    // removed.
    QCOMPARE(removed, days - int(left.size()));
}

void TestAutoBackup::dailyBackupIsDueOncePerDay()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Kestrova.db3"));
    fixture::MakeDatabase(db, QStringLiteral("张三"));
    const QString folder = AutoBackupFolder(db);
    QVERIFY(DailyBackupDue(folder, QDate(2026, 12, 16))); // no folder yet
    // A backup at 23:59:59 still belongs to its own day.
    QVERIFY(MakeAutoBackup(db, folder, At(16, 23, 59, 59), 7).ok);
    QVERIFY(!DailyBackupDue(folder, QDate(2026, 12, 16)));
    QVERIFY(DailyBackupDue(folder, QDate(2026, 12, 17)));
    // An earlier day is still due although a newer backup exists. Due means there is no backup
    // from that exact date, not that nothing newer exists.
    QVERIFY(DailyBackupDue(folder, QDate(2026, 12, 15)));
}

void TestAutoBackup::foreignFilesAreLeftAlone()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Kestrova.db3"));
    fixture::MakeDatabase(db, QStringLiteral("张三"));
    const QString folder = AutoBackupFolder(db);
    QVERIFY(QDir().mkpath(folder));
    // Each name is close to the backup pattern but not in it: free text, thirteen digits, month
    // 13, an extra suffix and a leading letter.
    const QStringList foreign = {"notes.txt", "2026121608000.data", "20261301080000.data",
                                 "20261201080000.data.bak", "x20261201080000.data"};
    for (const QString &name : foreign)
        QVERIFY(fixture::WriteAll(QDir(folder).filePath(name), "x"));
    for (int d = 1; d <= 3; ++d)
        QVERIFY(MakeAutoBackup(db, folder, At(d, 8), 1).ok);
    QCOMPARE(Names(folder), QStringList{"20261203080000.data"});
    for (const QString &name : foreign)
        QVERIFY2(QFileInfo::exists(QDir(folder).filePath(name)), qPrintable(name));
}

// Another connection writing all along: the copy is one moment's database,
// complete and readable.
void TestAutoBackup::backupWhileAnotherConnectionWrites()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Kestrova.db3"));
    // The 2000 filler rows make the file large, so each copy takes many writes while the writer
    // keeps inserting.
    fixture::MakeDatabase(db, QStringLiteral("张三"), 2000);
    std::atomic_bool stop{false};
    std::atomic_int written{0};
    // The writer uses its own connection and only touches Account, so the Memo count in any copy
    // must stay at 2000.
    std::thread writer([&] {
        CppSQLite3DB w;
        w.Open(db);
        while (!stop.load()) {
            // A failed insert is ignored and the loop simply tries again until stop is set.
            try {
                w.Execute(QStringLiteral("INSERT INTO Account(AccountCode) VALUES('SZ');"));
                ++written;
            } catch (const CppSQLite3Exception &) {
            }
        }
        w.Close();
    });
    AutoBackupResult r;
    for (int i = 0; i < 3; ++i) {
        // Seconds 0, 1 and 2 give each pass its own name, with no sequence suffix.
        r = MakeAutoBackup(db, AutoBackupFolder(db), At(16, 8, 0, i), 7);
        if (!r.ok)
            break;
        CppSQLite3DB check;
        check.Open(r.path);
        // quick_check must report "ok" on every copy taken during the writes.
        CppSQLite3Query verdict = check.Query(QStringLiteral("PRAGMA quick_check;"));
        QCOMPARE(verdict.ColumnText(0), QStringLiteral("ok"));
        verdict.Finalize();
        QCOMPARE(check.QueryInt(QStringLiteral("select count(*) from Memo;")), 2000);
        check.Close();
    }
    stop = true;
    writer.join();
    QVERIFY(r.ok);
    // A positive count shows the writer really ran while the copies were being made.
    QVERIFY(written.load() > 0);
}

void TestAutoBackup::failedBackupLeavesNoFile()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("自动备份"));
    // No database there: nothing is written and nothing half-made stays.
    const AutoBackupResult r =
        MakeAutoBackup(dir.filePath(QStringLiteral("missing/Kestrova.db3")), folder, At(16, 8), 7);
    QVERIFY(!r.ok);
    QVERIFY(r.code != 0);
    // The folder holds no files afterwards; this also holds if the folder was never created.
    QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
    QVERIFY(AutoBackupFailureText(r).startsWith(QStringLiteral("自动备份没有成功")));
}

void TestAutoBackup::keepSettingIsBounded()
{
    // Zero and negative values fall back to the default, values in range pass through unchanged,
    // and large values are clamped to the maximum.
    QCOMPARE(AutoBackupKeepFrom(0), kDefaultAutoBackupKeep);
    QCOMPARE(AutoBackupKeepFrom(-3), kDefaultAutoBackupKeep);
    QCOMPARE(AutoBackupKeepFrom(1), 1);
    QCOMPARE(AutoBackupKeepFrom(30), 30);
    QCOMPARE(AutoBackupKeepFrom(100000), kMaxAutoBackupKeep);
}

// No application object is created, since nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestAutoBackup)
#include "tst_auto_backup.moc"
