/*
 * Tests the settings module's backup and restore logic with Qt Test: folder and file checks,
 * backup names, byte-exact copies with and without replacing, error-to-message mapping, safety
 * copies, schema upgrades after a restore and the removal of stale temporary files. Each test
 * builds its files under one temporary directory through the fixture helpers. It then compares
 * bytes, dumps, modification times and folder listings from before and after the call.
 * SetCopyWriteFunctionForTesting installs a write hook that makes writes slow, short or failing,
 * and cleanup clears it after each test. The same executable also serves as a child process: given
 * the copy-child flag, main runs RunCopyChild, and RunAndKill kills that child at a random moment
 * so the tests can check what an interrupted copy leaves behind.
 */
#include "SettingsFixture.h"
#include "settings/logic/BackupRestore.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using fixture::Entries;
using fixture::ReadAll;

namespace {

// Child mode: copies forever so the parent can kill it at any moment.
//   --copy-child restore <a> <b> <database>   alternates a and b over the database
//   --copy-child backup <a> <folder>          new backups of a, one name each
int RunCopyChild(const QStringList &args)
{
    // Small slow writes spread each copy over many steps.
    SetCopyWriteFunctionForTesting([](int fd, const void *buffer, size_t size) -> ssize_t {
        ::usleep(300);
        // Each call sleeps 300 microseconds and writes at most 16384 bytes, so copying a database
        // of many rows takes many calls and a kill is likely to land inside a copy. Because writes
        // come back short, the copy must keep looping until every byte is out.
        return ::write(fd, buffer, std::min<size_t>(size, 16 * 1024));
    });
    // "ready" is printed once, after the first copy has finished, so the parent never kills the
    // child before the file it watches holds a whole copy.
    bool announced = false;
    // Nothing ends the loop from inside; the parent ends it with SIGKILL. The counter is 64-bit,
    // so neither it nor the backup names built from it can wrap.
    for (qint64 round = 0;; ++round) {
        CopyResult r;
        // In restore mode, round % 2 picks the source: even rounds copy a over the database and
        // odd rounds copy b, so the database flips between two known contents. In backup mode,
        // round is zero-padded to 14 digits (round 7 gives 00000000000007.data), the same length
        // as a timestamp name, so every round uses a fresh name and CopyFileNoReplace is never
        // refused.
        if (args.at(0) == u"restore")
            r = CopyFileReplace(args.at(1 + round % 2), args.at(3));
        else
            r = CopyFileNoReplace(args.at(1),
                                  args.at(2) +
                                      QStringLiteral("/%1.data").arg(round, 14, 10, QChar(u'0')));
        // A failed copy ends the child with exit code 3 instead of dying from a signal, and
        // RunAndKill's CrashExit check then fails the test.
        if (!r.ok())
            return 3;
        if (!announced) {
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
            announced = true;
        }
    }
}

} // namespace

// QTest::qExec runs the private slots as test functions in the order they are declared. Each slot
// ending in _data supplies the rows for the slot of the same name without that suffix.
class TestBackupRestore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Source database shared by the tests that back it up or copy from it. It is created once with
    // the content "original".
    QString m_db;

    // Joins a relative name under the temporary directory. The name may contain slashes, so nested
    // paths such as "linked/real place" work.
    QString Path(const QString &name) const { return m_dir.filePath(name); }
    // mkpath creates every missing parent and also succeeds for a folder that already exists. Its
    // result is not checked, so a failure only shows up in a later assertion.
    QString MakeFolder(const QString &name)
    {
        const QString path = Path(name);
        QDir().mkpath(path);
        return path;
    }

private Q_SLOTS:
    // If the temporary directory could not be made, QVERIFY aborts the whole test case, because
    // every test builds its files under it.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = Path(QStringLiteral("Kestrova.db3"));
        fixture::MakeDatabase(m_db, QStringLiteral("original"));
    }

    // Runs after every test function and every data row, even after a failed check. A write hook
    // set by one test, many of which capture locals by reference, therefore never reaches the next
    // test. Passing an empty function object clears the hook.
    void cleanup() { SetCopyWriteFunctionForTesting({}); }

    // The rows state what the test expects from CheckBackupRequest. Only an empty string gives
    // EmptyPath. Every path that does not name an existing folder gives FolderMissing. Any
    // existing folder gives Ok, whatever its characters, trailing slash or permissions.
    void folderCheck_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("expected");
        const QString plain = MakeFolder(QStringLiteral("plain"));
        // This folder is made read-only (0555) yet is expected to pass the check. The check is
        // only about the folder existing; the missing write permission is reported later by the
        // copy, as backupIntoReadOnlyFolderIsReported expects.
        const QString readOnly = MakeFolder(QStringLiteral("readonly"));
        ::chmod(QFile::encodeName(readOnly).constData(), 0555);
        const QString hidden = MakeFolder(QStringLiteral(".hidden"));
        const QString chinese = MakeFolder(QStringLiteral("我的 备份 (U盘)"));
        const QString file = Path(QStringLiteral("afile.data"));
        fixture::WriteAll(file, "x");
        const int ok = int(BackupCheck::Ok), missing = int(BackupCheck::FolderMissing);

        QTest::newRow("empty") << QString() << int(BackupCheck::EmptyPath);
        QTest::newRow("root") << QStringLiteral("/") << ok;
        QTest::newRow("folder") << plain << ok;
        QTest::newRow("trailing slash") << plain + u'/' << ok;
        QTest::newRow("read-only") << readOnly << ok;
        QTest::newRow("hidden") << hidden << ok;
        QTest::newRow("chinese and spaces") << chinese << ok;
        QTest::newRow("chinese, trailing slash") << chinese + u'/' << ok;
        QTest::newRow("missing") << Path(QStringLiteral("nowhere")) << missing;
        QTest::newRow("missing, trailing slash") << Path(QStringLiteral("nowhere/")) << missing;
        // A regular file counts as a missing folder rather than a separate error, and so does any
        // path beneath it.
        QTest::newRow("a file") << file << missing;
        QTest::newRow("a file, trailing slash") << file + u'/' << missing;
        QTest::newRow("below a file") << file + QStringLiteral("/sub") << missing;
    }
    void folderCheck()
    {
        QFETCH(QString, folder);
        QFETCH(int, expected);
        // The enum is cast to int to match the int data column.
        QCOMPARE(int(CheckBackupRequest(folder)), expected);
    }

    void backupName_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("expected");
        // The expected names show the rule: 2026-01-02 03:04:05 becomes 20260102030405, with every
        // field zero-padded to its full width, so names sort in time order.
        const QDateTime t(QDate(2026, 1, 2), QTime(3, 4, 5));
        QTest::newRow("padded") << QStringLiteral("/media/usb") << t
                                << QStringLiteral("/media/usb/20260102030405.data");
        // The trailing slash must not produce a double slash before the file name.
        QTest::newRow("trailing slash") << QStringLiteral("/media/usb/") << t
                                        << QStringLiteral("/media/usb/20260102030405.data");
        // For the root folder the result is "/20260102030405.data", not "//20260102030405.data".
        QTest::newRow("root") << QStringLiteral("/") << t << QStringLiteral("/20260102030405.data");
        // 23:59:59 shows the hour uses the 24-hour clock.
        QTest::newRow("end of year")
            << QStringLiteral("/b") << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))
            << QStringLiteral("/b/20251231235959.data");
        // Midnight gives hour and minute 00, and the CJK characters and spaces in the folder pass
        // through unescaped.
        QTest::newRow("midnight") << QStringLiteral("/媒体 盘")
                                  << QDateTime(QDate(2027, 7, 1), QTime(0, 0))
                                  << QStringLiteral("/媒体 盘/20270701000000.data");
    }
    void backupName()
    {
        QFETCH(QString, folder);
        QFETCH(QDateTime, when);
        QFETCH(QString, expected);
        QCOMPARE(BackupFilePath(folder, when), expected);
    }

    void backupCopiesWholeFile_data()
    {
        QTest::addColumn<QString>("folderName");
        QTest::newRow("plain") << QStringLiteral("b-plain");
        // The folder name contains a literal $HOME, which must stay part of the name; no shell
        // expansion may happen.
        QTest::newRow("chinese and spaces") << QStringLiteral("数据 备份 $HOME");
        QTest::newRow("hidden") << QStringLiteral(".b-hidden");
        // Past the 260 characters some systems stop at, within the 512 bytes
        // SQLite accepts for a file name (the backup must still open).
        QTest::newRow("long path") << QStringLiteral("深").repeated(30) + u'/' +
                                          QStringLiteral("x").repeated(200) + u'/' +
                                          QStringLiteral("备份 ").repeated(10);
    }
    void backupCopiesWholeFile()
    {
        QFETCH(QString, folderName);
        // For the long-path row, the folder name alone is 262 characters and 362 bytes in UTF-8.
        // That is 30 three-byte characters, 200 letters, ten seven-byte groups of two CJK
        // characters and a space, and two slashes. The temporary directory and the 19-byte file
        // name come on top, and MakeFolder creates all the nested levels.
        const QString folder = MakeFolder(folderName);
        const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
        // 2026-03-04 05:06:07 gives the name 20260304050607.data, which the next lines expect.
        const CopyResult r = MakeBackup(folder, m_db, when);
        QVERIFY(r.ok());
        // The folder must hold exactly one entry, so no temporary file is left after a successful
        // backup.
        QCOMPARE(Entries(folder), QStringList{QStringLiteral("20260304050607.data")});
        QCOMPARE(ReadAll(folder + QStringLiteral("/20260304050607.data")), ReadAll(m_db));
        QVERIFY(IsBackupFile(folder + QStringLiteral("/20260304050607.data")));
    }

    void backupIntoReadOnlyFolderIsReported()
    {
        // Root ignores the 0555 mode, so the copy would succeed and the expected NoPermission
        // could never appear; the test is skipped instead.
        if (::geteuid() == 0)
            QSKIP("permissions do not bind root");
        const QString folder = MakeFolder(QStringLiteral("ro-target"));
        ::chmod(QFile::encodeName(folder).constData(), 0555);
        const CopyResult r = MakeBackup(folder, m_db, QDateTime::currentDateTime());
        // Besides the error code, the empty listing shows that neither a partial backup nor a
        // temporary file is left in the folder.
        QCOMPARE(r.error, CopyError::NoPermission);
        QVERIFY(Entries(folder).isEmpty());
    }

    // A second backup with the same timestamp must be refused with TargetExists and must leave the
    // first backup untouched. Safety copies behave differently: they get a numbered suffix
    // instead.
    void sameSecondTwiceKeepsFirst()
    {
        const QString folder = MakeFolder(QStringLiteral("twice"));
        const QString db = Path(QStringLiteral("twice.db3"));
        fixture::MakeDatabase(db, QStringLiteral("first"));
        const QByteArray first = ReadAll(db);
        const QDateTime when(QDate(2026, 5, 6), QTime(7, 8, 9));
        QVERIFY(MakeBackup(folder, db, when).ok());

        // The database is rebuilt with other content and checked to differ, so the kept file can
        // be proven to be the first backup rather than an identical second one.
        fixture::MakeDatabase(db, QStringLiteral("second"));
        QVERIFY(ReadAll(db) != first);
        const CopyResult again = MakeBackup(folder, db, when);
        QCOMPARE(again.error, CopyError::TargetExists);
        // Only a non-empty message is required here; the exact wording is checked in failureTexts.
        QVERIFY(!BackupFailureText(again).isEmpty());
        QCOMPARE(Entries(folder), QStringList{QStringLiteral("20260506070809.data")});
        QCOMPARE(ReadAll(folder + QStringLiteral("/20260506070809.data")), first);
    }

    // The name can be taken while the copy runs; the finished copy must not
    // replace what appeared there.
    void nameTakenDuringCopyKeepsOther()
    {
        const QString folder = MakeFolder(QStringLiteral("race"));
        const QString target = folder + QStringLiteral("/20260101000000.data");
        bool planted = false;
        // The hook runs on the copy's first write, when the copy already writes through its own
        // descriptor. Only at that moment does another file take the target name. planted stays
        // false until WriteAll succeeds, so the other file is written once.
        SetCopyWriteFunctionForTesting([&](int fd, const void *b, size_t n) -> ssize_t {
            if (!planted)
                planted = fixture::WriteAll(target, "someone else's");
            return ::write(fd, b, n);
        });
        const CopyResult r = CopyFileNoReplace(m_db, target);
        QVERIFY(planted);
        // TargetExists is expected. The planted bytes must survive, and the folder must hold only
        // that one name, so the copy's own temporary file must also be gone.
        QCOMPARE(r.error, CopyError::TargetExists);
        QCOMPARE(ReadAll(target), QByteArray("someone else's"));
        QCOMPARE(Entries(folder), QStringList{QStringLiteral("20260101000000.data")});
    }

    // Rows for CheckRestoreRequest. A folder, a text file, an empty file and databases lacking
    // part of the expected base schema must all give NotBackup. Only the rows built from the base
    // statements, with or without later tables, give Ok.
    void restoreChecks_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("expected");
        const QString text = Path(QStringLiteral("notes.data"));
        fixture::WriteAll(text, "这不是数据库\nplain text\n");
        const QString empty = Path(QStringLiteral("empty.data"));
        fixture::WriteAll(empty, {});
        // Another program's database that happens to have a contacts table.
        const QString onlyAddressBook = Path(QStringLiteral("only addressbook.data"));
        // A real SQLite database whose AddressBook table does have an ID column. Passing the
        // table-and-column test alone must therefore not be enough to be accepted.
        fixture::MakeDatabaseWith(
            onlyAddressBook, {QStringLiteral("CREATE TABLE AddressBook(ID INTEGER, Name TEXT)"),
                              QStringLiteral("INSERT INTO AddressBook VALUES(1, 'foreign')")});
        const QString oldBackup = Path(QStringLiteral("before categories.data"));
        fixture::MakeDatabaseWith(oldBackup, fixture::BaseTableStatements());
        QStringList noWebsiteStatements = fixture::BaseTableStatements();
        // Drops the fifth base statement; the row name says it is the Website table. The check
        // must refuse a database without it.
        noWebsiteStatements.removeAt(4);
        const QString noWebsite = Path(QStringLiteral("no website.data"));
        fixture::MakeDatabaseWith(noWebsite, noWebsiteStatements);
        QStringList memoViewStatements = fixture::BaseTableStatements();
        // Replaces the third base statement with a view named Memo. An object with the right name
        // but the wrong type must be refused.
        memoViewStatements[2] = QStringLiteral("CREATE VIEW Memo AS SELECT 1 AS ID");
        const QString memoView = Path(QStringLiteral("memo view.data"));
        fixture::MakeDatabaseWith(memoView, memoViewStatements);
        const QString noAddressBook = Path(QStringLiteral("no-addressbook.data"));
        fixture::MakeDatabaseWith(noAddressBook,
                                  {QStringLiteral("CREATE TABLE Memo(ID INTEGER, Title TEXT)")});
        const QString noId = Path(QStringLiteral("no-id.data"));
        fixture::MakeDatabaseWith(noId, {QStringLiteral("CREATE TABLE AddressBook(Name TEXT)")});
        // The valid backup sits in a subfolder whose name contains CJK characters and a space. The
        // folder is created first, before MakeDatabase writes into it.
        const QString full = Path(QStringLiteral("备份 文件/20260101000000.data"));
        QDir().mkpath(QFileInfo(full).absolutePath());
        fixture::MakeDatabase(full, QStringLiteral("full"));
        // A folder whose name ends in .data, so the suffix alone must not make a path acceptable.
        const QString folder = MakeFolder(QStringLiteral("a-folder.data"));

        QTest::newRow("empty field") << QString() << int(RestoreCheck::EmptyPath);
        QTest::newRow("missing") << Path(QStringLiteral("gone.data"))
                                 << int(RestoreCheck::FileMissing);
        QTest::newRow("text named .data") << text << int(RestoreCheck::NotBackup);
        QTest::newRow("empty file") << empty << int(RestoreCheck::NotBackup);
        QTest::newRow("no AddressBook") << noAddressBook << int(RestoreCheck::NotBackup);
        QTest::newRow("AddressBook without ID") << noId << int(RestoreCheck::NotBackup);
        QTest::newRow("a folder") << folder << int(RestoreCheck::NotBackup);
        QTest::newRow("only AddressBook") << onlyAddressBook << int(RestoreCheck::NotBackup);
        QTest::newRow("base tables but Website") << noWebsite << int(RestoreCheck::NotBackup);
        QTest::newRow("Memo is a view") << memoView << int(RestoreCheck::NotBackup);
        // A database made only from the base statements is accepted. The tables added later are
        // created by the upgrade after a restore, as restoreUpgradesOldBackup expects.
        QTest::newRow("base tables, before categories") << oldBackup << int(RestoreCheck::Ok);
        QTest::newRow("full, chinese path") << full << int(RestoreCheck::Ok);
    }
    // Bytes, modification time and the folder listing are recorded before the check. Any write,
    // journal or temporary file made by the check would then show up as a difference.
    void restoreChecks()
    {
        QFETCH(QString, file);
        QFETCH(int, expected);
        const QFileInfo info(file);
        const QString folder = info.absolutePath();
        // A missing path has no folder listing to keep. For the folder row, info.exists is true,
        // and the listing taken is that of its parent.
        const QStringList before = info.exists() ? Entries(folder) : QStringList();
        // The isFile test keeps the folder row from being read as a file.
        const QByteArray bytes = info.isFile() ? ReadAll(file) : QByteArray();
        const QDateTime modified = info.lastModified();

        QCOMPARE(int(CheckRestoreRequest(file)), expected);

        // The check only reads: the file and its folder stay as they were.
        if (info.isFile()) {
            QCOMPARE(ReadAll(file), bytes);
            QCOMPARE(QFileInfo(file).lastModified(), modified);
            QCOMPARE(Entries(folder), before);
            // fixture::Sidecars must report nothing beside the file, so opening it to inspect the
            // schema leaves no companion file behind.
            QCOMPARE(fixture::Sidecars(file), QStringList());
        }
        // A path that was missing must still be missing, so the check must not create the file.
        if (!info.exists() && !file.isEmpty())
            QVERIFY(!QFileInfo::exists(file));
    }

    // A chosen file with a leftover journal or WAL beside it: opened for
    // writing, SQLite would roll the journal back into it or fold the WAL
    // into it. The check and a refused or a done restore leave both alone.
    void checkLeavesJournalAndWalAlone_data()
    {
        // false builds a hot rollback journal; true builds a WAL holding committed frames that are
        // not yet checkpointed.
        QTest::addColumn<bool>("wal");
        QTest::newRow("hot journal") << false;
        QTest::newRow("wal with frames") << true;
    }
    void checkLeavesJournalAndWalAlone()
    {
        QFETCH(bool, wal);
        const QString folder = MakeFolder(wal ? QStringLiteral("wal") : QStringLiteral("journal"));
        const QString source = folder + QStringLiteral("/live.db3");
        const QString chosen = folder + QStringLiteral("/chosen.data");
        const QString sidecar = wal ? QStringLiteral("-wal") : QStringLiteral("-journal");
        // The third argument is the number of Memo rows, as the count of 2000 in
        // restoreWhileAnotherConnectionWorks shows. With 200 rows the table spans more pages than
        // a two-page cache holds.
        fixture::MakeDatabase(source, QStringLiteral("committed"), 200);
        {
            // The connection stays open while the files are copied. Closing it first would roll
            // back the transaction or checkpoint the WAL, and the sidecar would no longer hold
            // pending changes.
            CppSQLite3DB db;
            db.Open(source);
            if (wal) {
                db.Execute(QStringLiteral("PRAGMA journal_mode=WAL"));
                // This update commits on its own. In WAL mode the change goes into the -wal file,
                // not into the main file.
                db.Execute(QStringLiteral("UPDATE Memo SET Title='in the wal'"));
            } else {
                // A small cache makes the change reach the file before the
                // commit, with the old pages in the journal.
                db.Execute(QStringLiteral("PRAGMA cache_size=2"));
                // The transaction is left open, so the journal keeps the old pages while the new
                // ones have already spilled into the file.
                db.Execute(QStringLiteral("BEGIN"));
                db.Execute(QStringLiteral("UPDATE Memo SET Title='never committed'"));
            }
            // Confirms the sidecar really holds data before anything is copied; otherwise the test
            // could pass without testing anything.
            QVERIFY(QFileInfo(source + sidecar).size() > 0);
            // The database and its sidecar are copied as a pair under the chosen name. To SQLite,
            // chosen.data then looks like a file with recovery pending.
            QVERIFY(QFile::copy(source, chosen));
            QVERIFY(QFile::copy(source + sidecar, chosen + sidecar));
        }
        const QByteArray bytes = ReadAll(chosen), sideBytes = ReadAll(chosen + sidecar);
        const QDateTime modified = QFileInfo(chosen).lastModified();
        const QStringList before = Entries(folder);

        // The check must accept the file without rolling back the journal or applying the WAL.
        QCOMPARE(CheckRestoreRequest(chosen), RestoreCheck::Ok);
        const QString db = folder + QStringLiteral("/Kestrova.db3");
        fixture::MakeDatabase(db, QStringLiteral("current"));
        QVERIFY(RestoreDatabase(chosen, db).ok());

        // After both the check and the restore, the chosen file, its sidecar and its modification
        // time are unchanged, and exactly that one sidecar remains.
        QCOMPARE(ReadAll(chosen), bytes);
        QCOMPARE(ReadAll(chosen + sidecar), sideBytes);
        QCOMPARE(QFileInfo(chosen).lastModified(), modified);
        QCOMPARE(fixture::Sidecars(chosen), QStringList{chosen + sidecar});
        // Every name present before the check must still exist. The restore may add names, such as
        // its safety copy, but must not remove any.
        for (const QString &name : before)
            QVERIFY2(Entries(folder).contains(name), qPrintable(name));
    }

    void restoreReplacesDatabase_data()
    {
        QTest::addColumn<QString>("databaseFolder");
        QTest::addColumn<QString>("backupName");
        QTest::newRow("plain") << QStringLiteral("r-plain") << QStringLiteral("x.data");
        // The second row puts CJK characters, spaces and parentheses into both the database folder
        // and the backup name.
        QTest::newRow("chinese and spaces")
            << QStringLiteral("程序 目录 (2)") << QStringLiteral("我的 备份.data");
    }
    void restoreReplacesDatabase()
    {
        QFETCH(QString, databaseFolder);
        QFETCH(QString, backupName);
        const QString folder = MakeFolder(databaseFolder);
        const QString db = folder + QStringLiteral("/Kestrova.db3");
        const QString backup = folder + u'/' + backupName;
        fixture::MakeDatabase(db, QStringLiteral("current"));
        // The third argument gives the backup 50 rows. The modes set next are 0640 for the
        // database and 0444 for the backup; the restored database must keep its own mode, not take
        // the backup's.
        fixture::MakeDatabase(backup, QStringLiteral("from backup"), 50);
        ::chmod(QFile::encodeName(db).constData(), 0640);
        ::chmod(QFile::encodeName(backup).constData(), 0444);

        const QByteArray backupBytes = ReadAll(backup);
        const QDateTime when(QDate(2026, 12, 15), QTime(10, 45, 0));

        // The request check runs first, as a caller would run it, before the restore itself.
        QCOMPARE(CheckRestoreRequest(backup), RestoreCheck::Ok);
        // A fixed time makes the safety copy's name predictable: 2026-12-15 10:45:00 puts
        // 20261215104500 into it.
        const RestoreResult result = RestoreDatabase(backup, db, when);
        QVERIFY(result.ok());
        // The database must now have the backup's contents, while the backup file keeps its exact
        // bytes.
        QCOMPARE(fixture::Dump(db), fixture::Dump(backup));
        QCOMPARE(ReadAll(backup), backupBytes);
        // A read-only backup must not leave a read-only database behind.
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(db).constData(), &st), 0);
        // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits.
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        // The safety copy's name is the database file name, a fixed infix, the 14-digit timestamp
        // and .bak, in the database's own folder.
        const QString kept = QStringLiteral("Kestrova.db3.还原前-20261215104500.bak");
        QCOMPARE(result.safetyCopy, folder + u'/' + kept);
        // The folder must hold exactly the database, the backup and the safety copy, so no journal
        // or temporary file is left after success.
        QStringList expected{QStringLiteral("Kestrova.db3"), backupName, kept};
        expected.sort();
        QCOMPARE(Entries(folder), expected);

        CppSQLite3DB check;
        check.Open(db);
        // A fresh connection reads the first AddressBook row, confirming that the live file now
        // serves the backup's data.
        CppSQLite3Query q = check.Query(QStringLiteral("SELECT Name FROM AddressBook"));
        QCOMPARE(q.ColumnText(0), QStringLiteral("from backup"));
    }

    // The database path is a symbolic link to a file in a subfolder. The restore must write
    // through the link to the real file and leave the link itself in place, not replace it with a
    // regular file.
    void restoreThroughSymbolicLinkKeepsLink()
    {
        const QString folder = MakeFolder(QStringLiteral("linked"));
        const QString real =
            MakeFolder(QStringLiteral("linked/real place")) + QStringLiteral("/Kestrova.db3");
        const QString link = folder + QStringLiteral("/Kestrova.db3");
        fixture::MakeDatabase(real, QStringLiteral("current"));
        QVERIFY(QFile::link(real, link));
        const QString backup = Path(QStringLiteral("linked.data"));
        fixture::MakeDatabase(backup, QStringLiteral("from backup"));

        QVERIFY(RestoreDatabase(backup, link).ok());
        QVERIFY(QFileInfo(link).isSymLink());
        // The file the link points to now holds the backup's contents.
        QCOMPARE(fixture::Dump(real), fixture::Dump(backup));
    }

    // 300 rows make the database span many writes.
    void shortWritesStillCopyEverything()
    {
        const QString big = Path(QStringLiteral("big.db3"));
        fixture::MakeDatabase(big, QStringLiteral("big"), 300);
        // Every write sends at most 4093 bytes, whatever the copy asks for. 4093 is not a multiple
        // of common block sizes, so chunk edges fall at odd offsets and the copy must resume
        // exactly where each short write stopped.
        SetCopyWriteFunctionForTesting([](int fd, const void *b, size_t n) -> ssize_t {
            return ::write(fd, b, std::min<size_t>(n, 4093));
        });
        const QString target = MakeFolder(QStringLiteral("short")) + QStringLiteral("/t.data");
        QVERIFY(CopyFileNoReplace(big, target).ok());
        QCOMPARE(ReadAll(target), ReadAll(big));
    }

    // A write that fails part-way (disk full, I/O error) leaves the target
    // exactly as it was and no temporary file behind.
    void failingWrite_data()
    {
        // replace chooses CopyFileReplace (the restore path) or CopyFileNoReplace (the backup
        // path). failAfterBytes is how many bytes are written before the error, and err is the
        // errno the failing write reports.
        QTest::addColumn<bool>("replace");
        QTest::addColumn<int>("failAfterBytes");
        QTest::addColumn<int>("err");
        QTest::addColumn<int>("expected");
        // A value of 0 makes the very first write fail; 70000 lets some data reach the target
        // before the failure.
        QTest::newRow("backup, disk full at once")
            << false << 0 << ENOSPC << int(CopyError::NoSpace);
        QTest::newRow("backup, disk full midway")
            << false << 70000 << ENOSPC << int(CopyError::NoSpace);
        QTest::newRow("backup, i/o error") << false << 5000 << EIO << int(CopyError::Other);
        QTest::newRow("restore, disk full at once")
            << true << 0 << ENOSPC << int(CopyError::NoSpace);
        QTest::newRow("restore, disk full midway")
            << true << 70000 << ENOSPC << int(CopyError::NoSpace);
        // EDQUOT (quota exceeded) must map to NoSpace just as ENOSPC does, and EIO maps to Other.
        QTest::newRow("restore, quota") << true << 1 << EDQUOT << int(CopyError::NoSpace);
        QTest::newRow("restore, i/o error") << true << 5000 << EIO << int(CopyError::Other);
    }
    void failingWrite()
    {
        QFETCH(bool, replace);
        QFETCH(int, failAfterBytes);
        QFETCH(int, err);
        QFETCH(int, expected);
        const QString folder =
            MakeFolder(QStringLiteral("fail-%1-%2-%3").arg(replace).arg(failAfterBytes).arg(err));
        const QString source = folder + QStringLiteral("/source.data");
        // A 300-row source makes the copy take many writes before it would finish.
        fixture::MakeDatabase(source, QStringLiteral("new"), 300);
        const QString target = folder + QStringLiteral("/Kestrova.db3");
        QByteArray old;
        if (replace) {
            fixture::MakeDatabase(target, QStringLiteral("old"));
            old = ReadAll(target);
        }
        // With replace, the listing holds the source and the target; otherwise it holds only the
        // source.
        const QStringList before = Entries(folder);

        qint64 written = 0;
        SetCopyWriteFunctionForTesting([&](int fd, const void *b, size_t n) -> ssize_t {
            // A trace with failAfterBytes 70000 and copy writes of 65536 bytes: the first call
            // writes 65536; the second would pass the limit, so it writes part = 4464 bytes and
            // returns that short count; the third call finds part 0, sets errno and returns -1.
            // With 0 the first call fails at once, and with 1 one byte goes out first.
            if (written + qint64(n) > failAfterBytes) {
                const size_t part = size_t(failAfterBytes - written);
                if (part > 0) {
                    written += part;
                    return ::write(fd, b, part); // a short write first, as a full disk does
                }
                errno = err;
                return -1;
            }
            written += qint64(n);
            return ::write(fd, b, n);
        });
        const CopyResult r =
            replace ? CopyFileReplace(source, target) : CopyFileNoReplace(source, target);
        // Both the error category and the raw errno from the failed write must reach the result.
        QCOMPARE(int(r.error), expected);
        QCOMPARE(r.sysError, err);
        // The listing must match the one from before, so no temporary file is left and, for a
        // backup, no target appears.
        QCOMPARE(Entries(folder), before);
        // For a restore, the old database must keep every byte, so the target is only replaced
        // once a copy has completed.
        if (replace)
            QCOMPARE(ReadAll(target), old);
        QVERIFY(!(replace ? RestoreFailureText(r) : BackupFailureText(r)).isEmpty());
    }

    void failureTexts_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("sysError");
        QTest::addColumn<QString>("backupText");
        QTest::addColumn<QString>("restoreText");
        // The backup text for TargetExists has its own wording. The restore text for it is the
        // generic copy failure, which embeds the C library's strerror text; that text depends on
        // the locale, so the expected string is built the same way at run time.
        QTest::newRow("exists")
            << int(CopyError::TargetExists) << EEXIST
            << QStringLiteral("备份失败：这个文件夹里已有同名的备份文件，请过一秒钟再试。")
            << QStringLiteral("还原失败：无法复制文件（%1）。当前数据没有改动。")
                   .arg(QString::fromLocal8Bit(std::strerror(EEXIST)));
        QTest::newRow("no space") << int(CopyError::NoSpace) << ENOSPC
                                  << QStringLiteral("备份失败：磁盘空间不足。没有写入备份文件。")
                                  << QStringLiteral("还原失败：磁盘空间不足。当前数据没有改动。");
        QTest::newRow("no permission")
            << int(CopyError::NoPermission) << EACCES
            << QStringLiteral("备份失败：没有写入权限。没有写入备份文件。")
            << QStringLiteral("还原失败：没有写入权限。当前数据没有改动。");
        QTest::newRow("source missing")
            << int(CopyError::SourceMissing) << ENOENT
            << QStringLiteral("备份失败：找不到数据文件。")
            << QStringLiteral("还原失败：找不到备份文件。当前数据没有改动。");
    }
    void failureTexts()
    {
        QFETCH(int, error);
        QFETCH(int, sysError);
        QFETCH(QString, backupText);
        QFETCH(QString, restoreText);
        // Aggregate initialisation: the first member is the error category, the second the errno.
        const CopyResult r{CopyError(error), sysError};
        QCOMPARE(BackupFailureText(r), backupText);
        QCOMPARE(RestoreFailureText(r), restoreText);
    }

    // A missing source database must give SourceMissing and create nothing in the backup folder.
    void backupOfMissingDatabase()
    {
        const QString folder = MakeFolder(QStringLiteral("nodb"));
        const CopyResult r =
            MakeBackup(folder, Path(QStringLiteral("absent.db3")), QDateTime::currentDateTime());
        QCOMPARE(r.error, CopyError::SourceMissing);
        QVERIFY(Entries(folder).isEmpty());
    }

    // A process killed at any point of a restore leaves the database wholly
    // old or wholly new; killed during a backup it leaves no partial file
    // under a backup's name.
    void killDuringRestore()
    {
        const QString folder = MakeFolder(QStringLiteral("kill restore"));
        const QString a = folder + QStringLiteral("/a.data");
        const QString b = folder + QStringLiteral("/b.data");
        // The row counts 1500 and 1200 give the two sources different sizes and bytes. A torn
        // copy, or a mix of the two, then matches neither.
        fixture::MakeDatabase(a, QStringLiteral("A"), 1500);
        fixture::MakeDatabase(b, QStringLiteral("B"), 1200);
        const QByteArray bytesA = ReadAll(a), bytesB = ReadAll(b);
        const QString db = folder + QStringLiteral("/Kestrova.db3");
        // The database starts equal to a, so every round begins from a whole file.
        QVERIFY(CopyFileReplace(a, db).ok());

        int sawTemp = 0;
        for (int round = 0; round < 8; ++round) {
            // The child alternates a and b over the database until it is killed at a random
            // moment.
            RunAndKill({QStringLiteral("restore"), a, b, db});
            const QByteArray now = ReadAll(db);
            QVERIFY2(now == bytesA || now == bytesB,
                     qPrintable(QStringLiteral("round %1").arg(round)));
            // The database must still be a valid backup-shaped database, not just one of the two
            // byte patterns.
            QVERIFY(IsBackupFile(db));
            // The count only feeds the log line below. A kill that lands between copies leaves no
            // temporary file, so a count of zero is not a failure.
            for (const QString &name : Entries(folder))
                sawTemp += name.endsWith(u".part"); // killed in the middle of a copy
            // What start-up does with the leftovers.
            RemoveStaleTempFiles(db);
            // After the cleanup start-up runs, only the three original names may remain, so every
            // leftover of an interrupted copy must match the stale pattern.
            QCOMPARE(Entries(folder),
                     (QStringList{QStringLiteral("Kestrova.db3"), QStringLiteral("a.data"),
                                  QStringLiteral("b.data")}));
        }
        // Reports how many leftover temporary files the eight rounds produced, to show whether the
        // kills landed inside copies.
        qInfo("restore kills that landed inside a copy: %d of 8", sawTemp);
    }

    void killDuringBackup()
    {
        const QString folder = MakeFolder(QStringLiteral("kill backup"));
        const QString source = Path(QStringLiteral("kill-source.db3"));
        fixture::MakeDatabase(source, QStringLiteral("S"), 1500);
        const QByteArray bytes = ReadAll(source);
        // The source lies outside the target folder, and the target folder's name contains CJK
        // characters, so only backups and temporaries appear in the listing.
        const QString target = MakeFolder(QStringLiteral("kill backup/备份"));

        // The target is emptied each round, so the checks see only files from this round's child.
        for (int round = 0; round < 8; ++round) {
            for (const QString &name : Entries(target))
                QFile::remove(target + u'/' + name);
            RunAndKill({QStringLiteral("backup"), source, target});
            for (const QString &name : Entries(target)) {
                // Every .data name must hold the whole source. Any other name must be a hidden
                // .part temporary file; a partial file never carries a backup name.
                if (name.endsWith(u".data"))
                    QCOMPARE(ReadAll(target + u'/' + name), bytes);
                else
                    QVERIFY2(name.startsWith(u'.') && name.endsWith(u".part"), qPrintable(name));
            }
        }
    }

    // Refused restores change nothing: not the database, not the chosen file,
    // and no file appears beside either.
    void refusedRestoreChangesNothing_data()
    {
        // Non-empty statements build a SQLite database; empty statements mean the bytes are
        // written as a plain file.
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("foreign with AddressBook")
            << QStringList{QStringLiteral("CREATE TABLE AddressBook(ID INTEGER, Name TEXT)"),
                           QStringLiteral("INSERT INTO AddressBook VALUES(1, 'foreign')")}
            << QByteArray();
        QTest::newRow("text file") << QStringList() << QByteArray("not a database\n");
    }
    void refusedRestoreChangesNothing()
    {
        QFETCH(QStringList, statements);
        QFETCH(QByteArray, bytes);
        const QString folder =
            MakeFolder(QStringLiteral("refused %1").arg(QTest::currentDataTag()));
        const QString db = folder + QStringLiteral("/Kestrova.db3");
        fixture::MakeDatabase(db, QStringLiteral("current"));
        // The chosen file sits in a subfolder of the database's folder, so the test can check each
        // folder's listing separately.
        const QString chosen =
            MakeFolder(QStringLiteral("refused %1/chosen").arg(QTest::currentDataTag())) +
            QStringLiteral("/20260101000000.data");
        if (statements.isEmpty())
            QVERIFY(fixture::WriteAll(chosen, bytes));
        else
            fixture::MakeDatabaseWith(chosen, statements);
        const QByteArray dbBytes = ReadAll(db), chosenBytes = ReadAll(chosen);
        const QDateTime dbModified = QFileInfo(db).lastModified();
        const QDateTime chosenModified = QFileInfo(chosen).lastModified();

        const RestoreResult result = RestoreDatabase(chosen, db);
        // NotBackup is expected even though CheckRestoreRequest was never called, so
        // RestoreDatabase must make that check itself.
        QCOMPARE(result.error, RestoreError::NotBackup);
        QCOMPARE(RestoreFailureText(result), settings_text::NotBackup());
        QCOMPARE(ReadAll(db), dbBytes);
        QCOMPARE(QFileInfo(db).lastModified(), dbModified);
        QCOMPARE(ReadAll(chosen), chosenBytes);
        QCOMPARE(QFileInfo(chosen).lastModified(), chosenModified);
        // Only the database and the subfolder may exist, so no safety copy, journal or temporary
        // file is left.
        QCOMPARE(Entries(folder),
                 (QStringList{QStringLiteral("Kestrova.db3"), QStringLiteral("chosen")}));
        QCOMPARE(Entries(QFileInfo(chosen).absolutePath()),
                 QStringList{QStringLiteral("20260101000000.data")});
    }

    // This program does not write a newer program's file: neither a backup
    // of one restored over its database, nor its database if it is one.
    void newerFilesAreNotRestored_data()
    {
        // newerBackup true raises the chosen backup's user_version above the program's version;
        // false raises the live database's.
        QTest::addColumn<bool>("newerBackup");
        QTest::addColumn<QString>("text");
        QTest::newRow("backup of a newer program")
            << true
            << QStringLiteral(
                   "还原失败：备份文件由较新版本的程序创建，本程序不能使用。当前数据没有改动。");
        QTest::newRow("database of a newer program")
            << false
            << QStringLiteral("还原失败：数据库文件由较新版本的程序创建，本程序只能读取，不能修改。"
                              "当前数据没有改动。");
    }
    void newerFilesAreNotRestored()
    {
        QFETCH(bool, newerBackup);
        QFETCH(QString, text);
        const QString folder = MakeFolder(QStringLiteral("newer %1").arg(newerBackup));
        const QString db = folder + QStringLiteral("/Kestrova.db3");
        const QString chosen = Path(QStringLiteral("newer-%1.data").arg(newerBackup));
        fixture::MakeDatabase(db, QStringLiteral("current"));
        fixture::MakeDatabase(chosen, QStringLiteral("backup"));
        {
            CppSQLite3DB newer;
            newer.Open(newerBackup ? chosen : db);
            // user_version is set to ProgramSchemaVersion() + 1. The connection closes at the end
            // of the block, before the checks below.
            newer.ExecuteChecked(
                QStringLiteral("PRAGMA user_version = %1;").arg(ProgramSchemaVersion() + 1));
        }
        // This mirrors start-up: UpgradeSchema reports a newer database as Newer instead of
        // changing it.
        if (!newerBackup)
            QCOMPARE(UpgradeSchema(db).state, SchemaState::Newer); // as start-up found it
        // The version is not part of the request check, so the check still passes and only
        // RestoreDatabase refuses.
        QCOMPARE(CheckRestoreRequest(chosen), RestoreCheck::Ok);
        const QByteArray dbBytes = ReadAll(db), chosenBytes = ReadAll(chosen);

        const RestoreResult result = RestoreDatabase(chosen, db);
        QCOMPARE(result.error,
                 newerBackup ? RestoreError::NewerBackup : RestoreError::NewerDatabase);
        QCOMPARE(RestoreFailureText(result), text);
        QCOMPARE(ReadAll(db), dbBytes);
        QCOMPARE(ReadAll(chosen), chosenBytes);
        // The folder holds only the database, so the refusal happens before any safety copy is
        // written.
        QCOMPARE(Entries(folder), QStringList{QStringLiteral("Kestrova.db3")});
    }

    // Another connection in the middle of its work: the restore waits a
    // moment, then refuses and changes nothing; once that connection is done
    // the database holds its committed work or the whole backup, never a mix.
    void restoreWhileAnotherConnectionWorks_data()
    {
        // holding runs on a second connection and leaves it inside a transaction. commit says
        // whether that transaction commits or rolls back after the refused restore.
        QTest::addColumn<QStringList>("holding");
        QTest::addColumn<bool>("commit");
        QTest::newRow("write transaction, rolled back")
            << QStringList{QStringLiteral("BEGIN IMMEDIATE"),
                           QStringLiteral("UPDATE Memo SET Title='half-way'")}
            << false;
        QTest::newRow("write transaction, committed")
            << QStringList{QStringLiteral("BEGIN IMMEDIATE"),
                           QStringLiteral("UPDATE Memo SET Title='committed later'")}
            << true;
        // A change bigger than the cache reaches the file before the commit.
        QTest::newRow("write spilled into the file")
            << QStringList{QStringLiteral("PRAGMA cache_size=2"), QStringLiteral("BEGIN"),
                           QStringLiteral("UPDATE Memo SET Title='spilled'")}
            << false;
        // A deferred BEGIN followed by a SELECT keeps a read transaction open, and the test
        // expects even this to block the restore.
        QTest::newRow("read transaction")
            << QStringList{QStringLiteral("BEGIN"), QStringLiteral("SELECT count(*) FROM Memo")}
            << false;
    }
    void restoreWhileAnotherConnectionWorks()
    {
        QFETCH(QStringList, holding);
        QFETCH(bool, commit);
        const QString folder = MakeFolder(QStringLiteral("busy %1").arg(QTest::currentDataTag()));
        const QString db = folder + QStringLiteral("/Kestrova.db3");
        const QString backup = Path(QStringLiteral("busy %1.data").arg(QTest::currentDataTag()));
        // 2000 rows each, so both the restore and the spilled update cover many pages.
        fixture::MakeDatabase(db, QStringLiteral("old"), 2000);
        fixture::MakeDatabase(backup, QStringLiteral("restored"), 2000);
        const QString oldDump = fixture::Dump(db);

        CppSQLite3DB other;
        other.Open(db);
        // Finalize ends each statement, but the transaction opened by BEGIN stays open on the
        // other connection.
        for (const QString &sql : holding)
            other.Query(sql).Finalize();

        // A refused restore must report Busy and leave safetyCopy empty, so no safety copy was
        // made.
        const RestoreResult refused = RestoreDatabase(backup, db);
        QCOMPARE(refused.error, RestoreError::Busy);
        QVERIFY(refused.safetyCopy.isEmpty());
        QCOMPARE(RestoreFailureText(refused),
                 QStringLiteral("还原失败：数据文件正被其他程序使用，请关闭它后再试。"
                                "当前数据没有改动。"));

        // The other connection must still be able to end its transaction normally after the
        // refused restore.
        QCOMPARE(other.Execute(commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK")), 0);
        other.Close();
        QCOMPARE(fixture::IntegrityCheck(db), QStringLiteral("ok"));
        // After a commit, all 2000 rows carry the committed title. After a rollback, the dump
        // equals the old one, including in the case where pages had spilled into the file.
        if (commit) {
            CppSQLite3DB check;
            check.Open(db);
            QCOMPARE(check.QueryInt(
                         QStringLiteral("SELECT count(*) FROM Memo WHERE Title='committed later'")),
                     2000);
        } else {
            QCOMPARE(fixture::Dump(db), oldDump);
        }
        // The refusal leaves nothing beside the database. Once the other connection is closed, the
        // same restore call must succeed and bring in the whole backup.
        QCOMPARE(Entries(folder), QStringList{QStringLiteral("Kestrova.db3")});

        // Free again: the whole backup, nothing of the old titles.
        QVERIFY(RestoreDatabase(backup, db).ok());
        QCOMPARE(fixture::Dump(db), fixture::Dump(backup));
        QCOMPARE(fixture::IntegrityCheck(db), QStringLiteral("ok"));
        CppSQLite3DB check;
        check.Open(db);
        // No row of the old database may survive next to the backup's rows.
        QCOMPARE(
            check.QueryInt(QStringLiteral("SELECT count(*) FROM Memo WHERE Title LIKE 'old%'")), 0);
    }

    // The replaced database is kept beside it, whole, under a name that no
    // second restore in the same second overwrites.
    void safetyCopyKeepsReplacedDatabase()
    {
        const QString folder = MakeFolder(QStringLiteral("safety"));
        const QString db = folder + QStringLiteral("/Kestrova.db3");
        const QString first = Path(QStringLiteral("safety-first.data"));
        const QString second = Path(QStringLiteral("safety-second.data"));
        fixture::MakeDatabase(db, QStringLiteral("current"), 100);
        fixture::MakeDatabase(first, QStringLiteral("first"));
        // The database is set to 0600, and the safety copy must not have a wider mode than that.
        fixture::MakeDatabase(second, QStringLiteral("second"));
        ::chmod(QFile::encodeName(db).constData(), 0600);
        const QString current = fixture::Dump(db);
        // One fixed time for both restores puts them in the same second, so their safety copies
        // would get the same timestamp.
        const QDateTime when(QDate(2026, 12, 15), QTime(4, 4, 0));

        const RestoreResult one = RestoreDatabase(first, db, when);
        QVERIFY(one.ok());
        const RestoreResult two = RestoreDatabase(second, db, when);
        QVERIFY(two.ok());

        // The first safety copy gets the plain timestamp name. The second gets -2 before .bak
        // instead of overwriting the first.
        QCOMPARE(one.safetyCopy,
                 folder + QStringLiteral("/Kestrova.db3.还原前-20261215040400.bak"));
        QCOMPARE(two.safetyCopy,
                 folder + QStringLiteral("/Kestrova.db3.还原前-20261215040400-2.bak"));
        QCOMPARE(fixture::Dump(one.safetyCopy), current);
        // The second safety copy holds what the first restore had put in place, so each copy keeps
        // the database as it was just before its own restore.
        QCOMPARE(fixture::Dump(two.safetyCopy), fixture::Dump(first));
        QCOMPARE(fixture::Dump(db), fixture::Dump(second));
        QCOMPARE(fixture::IntegrityCheck(one.safetyCopy), QStringLiteral("ok"));
        // It holds the same private data: no wider permissions than the database.
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(one.safetyCopy).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
        // Three entries: the database and the two safety copies. The backup sources live outside
        // this folder.
        QCOMPARE(Entries(folder).size(), 3); // no journal left beside anything

        // When a safety copy exists, the done text adds a line with its path. A default
        // RestoreResult has an empty path and gives only the success line.
        QCOMPARE(RestoreDoneText(one),
                 QStringLiteral("还原成功\n原来的数据已另存为：") + one.safetyCopy);
        QCOMPARE(RestoreDoneText(RestoreResult{}), QStringLiteral("还原成功"));
    }

    // A backup from before the category tables is upgraded right away, so the
    // pages that reload after the restore find their categories.
    void restoreUpgradesOldBackup()
    {
        const QString folder = MakeFolder(QStringLiteral("old backup"));
        const QString db = folder + QStringLiteral("/Kestrova.db3");
        const QString backup = Path(QStringLiteral("old-backup.data"));
        fixture::MakeDatabase(db, QStringLiteral("current"));
        // Base statements plus one Memo row; no user_version is set, so the file reports version
        // 0.
        fixture::MakeDatabaseWith(
            backup, fixture::BaseTableStatements() +
                        QStringList{QStringLiteral("INSERT INTO Memo(Title) VALUES('old note')")});
        const QByteArray backupBytes = ReadAll(backup);

        const RestoreResult result = RestoreDatabase(backup, db);
        QVERIFY(result.ok());
        // result.schema reports an upgrade from version 0 to the program's version on the restored
        // database.
        QVERIFY(result.schema.ok());
        QCOMPARE(result.schema.fileVersion, 0);
        QCOMPARE(result.schema.version, ProgramSchemaVersion());
        // The upgrade runs on the restored copy; the backup file keeps its bytes.
        QCOMPARE(ReadAll(backup), backupBytes);
        CppSQLite3DB check;
        check.Open(db);
        QCOMPARE(check.QueryInt(QStringLiteral("PRAGMA user_version;")), ProgramSchemaVersion());
        // The old row gains the default category name given in the query. The category table holds
        // one row, and the version table exists in sqlite_master.
        QCOMPARE(check.QueryInt(QStringLiteral(
                     "SELECT count(*) FROM Memo WHERE Title='old note' AND CategoryName='默认'")),
                 1);
        QCOMPARE(check.QueryInt(QStringLiteral("SELECT count(*) FROM CategoryMemo")), 1);
        QCOMPARE(check.QueryInt(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE "
                                               "name='KestrovaVersion'")),
                 1);
    }

    // A backup whose upgrade fails is still restored as it is; the result
    // says what the upgrade said, for the page to tell.
    void restoredBackupWhoseUpgradeFails()
    {
        const QString folder = MakeFolder(QStringLiteral("failing upgrade"));
        const QString db = folder + QStringLiteral("/Kestrova.db3");
        const QString backup = Path(QStringLiteral("half-upgraded.data"));
        fixture::MakeDatabase(db, QStringLiteral("current"));
        // A CategoryAddressBook table already exists with one untyped column x, and the test
        // expects the upgrade to fail on it with a message naming that table.
        fixture::MakeDatabaseWith(
            backup, fixture::BaseTableStatements() +
                        QStringList{QStringLiteral("CREATE TABLE CategoryAddressBook (x)"),
                                    QStringLiteral("INSERT INTO Memo(Title) VALUES('kept')")});

        const RestoreResult result = RestoreDatabase(backup, db);
        // The restore still counts as done; the failure is reported only in result.schema.
        QVERIFY(result.ok());
        QCOMPARE(result.schema.state, SchemaState::Failed);
        QVERIFY(result.schema.failure);
        QVERIFY2(result.schema.failure->Message().contains(QStringLiteral("CategoryAddressBook")),
                 qPrintable(result.schema.failure->Message()));
        CppSQLite3DB check;
        check.Open(db);
        QCOMPARE(check.QueryInt(QStringLiteral("SELECT count(*) FROM Memo WHERE Title='kept'")), 1);
        // The old data is kept, and user_version stays 0, so the version is not raised after a
        // failed upgrade.
        QCOMPARE(check.QueryInt(QStringLiteral("PRAGMA user_version;")), 0);
    }

    // A database file SQLite cannot read is what a restore is for: it is kept
    // as it is and replaced.
    void restoreOverDamagedDatabase()
    {
        const QString folder = MakeFolder(QStringLiteral("damaged"));
        const QString db = folder + QStringLiteral("/Kestrova.db3");
        // A 24-byte phrase repeated 400 times gives 9600 bytes, with no SQLite header.
        const QByteArray garbage = QByteArray("garbage, not a database ").repeated(400);
        QVERIFY(fixture::WriteAll(db, garbage));
        const QString backup = Path(QStringLiteral("for-damaged.data"));
        fixture::MakeDatabase(backup, QStringLiteral("restored"));

        const RestoreResult result = RestoreDatabase(backup, db);
        QVERIFY(result.ok());
        // The safety copy holds the damaged file byte for byte, so making it never needs SQLite to
        // read that file.
        QCOMPARE(ReadAll(result.safetyCopy), garbage);
        QCOMPARE(fixture::Dump(db), fixture::Dump(backup));
    }

    // Only the temporary files of copies over the database go; everything
    // else beside it stays.
    void staleTempFiles_data()
    {
        // name is a file placed beside the database; removed says whether RemoveStaleTempFiles
        // must delete it.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removed");
        // The rows imply the pattern: a leading dot, the database file name, a dot, a non-empty
        // run of lower-case letters and digits, then exactly .part.
        QTest::newRow("ours") << QStringLiteral(".Kestrova.db3.1x9zk3.part") << true;
        QTest::newRow("ours, short") << QStringLiteral(".Kestrova.db3.0.part") << true;
        QTest::newRow("no number") << QStringLiteral(".Kestrova.db3..part") << false;
        QTest::newRow("other database") << QStringLiteral(".Other.db3.1x9zk3.part") << false;
        QTest::newRow("not hidden") << QStringLiteral("Kestrova.db3.1x9zk3.part") << false;
        QTest::newRow("upper case") << QStringLiteral(".Kestrova.db3.1X9ZK3.part") << false;
        QTest::newRow("longer end") << QStringLiteral(".Kestrova.db3.1x9zk3.part.txt") << false;
        QTest::newRow("safety copy")
            << QStringLiteral("Kestrova.db3.还原前-20261215040400.bak") << false;
        QTest::newRow("backup") << QStringLiteral("20261215040400.data") << false;
    }
    void staleTempFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, removed);
        const QString folder = MakeFolder(QStringLiteral("stale %1").arg(QTest::currentDataTag()));
        const QString db = folder + QStringLiteral("/Kestrova.db3");
        fixture::MakeDatabase(db, QStringLiteral("current"));
        // The file holds 4096 bytes, so the result never depends on empty files.
        QVERIFY(fixture::WriteAll(folder + u'/' + name, QByteArray(4096, 'x')));
        // A folder with our pattern is never ours.
        QDir().mkpath(folder + QStringLiteral("/.Kestrova.db3.dir0.part"));

        // The return value counts removed files: 1 or 0 here, since the folder with the matching
        // name is never counted.
        QCOMPARE(RemoveStaleTempFiles(db), removed ? 1 : 0);
        QCOMPARE(QFileInfo::exists(folder + u'/' + name), !removed);
        QVERIFY(QFileInfo(folder + QStringLiteral("/.Kestrova.db3.dir0.part")).isDir());
        // The database itself stays valid after the cleanup.
        QVERIFY(IsBackupFile(db));
    }

    void staleTempFilesBesideLinkedDatabase()
    {
        // The link sits in one folder and the real database in its "real" subfolder, and each
        // folder gets one stale temporary file.
        const QString folder = MakeFolder(QStringLiteral("stale linked"));
        const QString realFolder = MakeFolder(QStringLiteral("stale linked/real"));
        fixture::MakeDatabase(realFolder + QStringLiteral("/Kestrova.db3"),
                              QStringLiteral("current"));
        QVERIFY(QFile::link(realFolder + QStringLiteral("/Kestrova.db3"),
                            folder + QStringLiteral("/Kestrova.db3")));
        QVERIFY(fixture::WriteAll(realFolder + QStringLiteral("/.Kestrova.db3.abc.part"), "x"));
        QVERIFY(fixture::WriteAll(folder + QStringLiteral("/.Kestrova.db3.def.part"), "x"));

        // Both files are removed, a count of 2, so temporaries are cleaned beside the link and
        // beside the file it points to.
        QCOMPARE(RemoveStaleTempFiles(folder + QStringLiteral("/Kestrova.db3")), 2);
        QCOMPARE(Entries(realFolder), QStringList{QStringLiteral("Kestrova.db3")});
        // Only the link and the subfolder remain in the link's folder.
        QCOMPARE(Entries(folder),
                 (QStringList{QStringLiteral("Kestrova.db3"), QStringLiteral("real")}));
    }

private:
    // Starts this same executable in child mode, waits until the first whole copy is done, then
    // kills it with SIGKILL.
    void RunAndKill(const QStringList &args)
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    QStringList{QStringLiteral("--copy-child")} + args);
        QVERIFY(child.waitForStarted());
        // Waits up to 60 seconds for the first output, because the child prints only after its
        // first complete copy.
        QVERIFY(child.waitForReadyRead(60000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
        // A random delay of 1000 up to but not including 40000 microseconds makes each round kill
        // at a different point in the copy loop. SIGKILL cannot be caught, so the child gets no
        // chance to clean up, as in an abrupt crash.
        QThread::usleep(QRandomGenerator::global()->bounded(1000, 40000));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(60000));
        // CrashExit confirms the child died from the signal, not from a copy failure, which would
        // have exited with code 3.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    }
};

int main(int argc, char **argv)
{
    // The QCoreApplication is created first so arguments() and applicationFilePath() work in both
    // modes.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The size test requires the program name, the flag and at least a mode word. args.mid(2)
    // passes the mode and its paths to RunCopyChild.
    if (args.size() > 2 && args.at(1) == u"--copy-child")
        return RunCopyChild(args.mid(2));
    // Without the flag, all tests run, and QTest reads its own options from the original argc and
    // argv.
    TestBackupRestore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_backup_restore.moc"
