/*
 * Tests the backup and restore helpers: checks on backup folders and restore files, timestamped
 * backup names, whole-file copies, refusal to overwrite, permissions, symbolic links, short and
 * failing writes, the failure texts, and behaviour when a copying process is killed. The same
 * executable has a child mode: main sends "--copy-child" arguments to RunCopyChild, which copies
 * in an endless loop, and RunAndKill starts that child, waits for its "ready" line, kills it at a
 * random moment, and lets the test inspect what is left on disk. The tests share m_dir and the
 * m_db database built in initTestCase. A test may install a write hook with
 * SetCopyWriteFunctionForTesting; cleanup removes it after each test.
 */
#include "BackupRestore.h"
#include "SettingsFixture.h"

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
        // Each write sleeps 300 microseconds and passes on at most 16 KiB, so one copy of a large
        // database takes many write calls and a random kill is likely to land in the middle of
        // one.
        return ::write(fd, buffer, std::min<size_t>(size, 16 * 1024));
    });
    // "ready" is printed once, after the first copy has finished, so the parent never kills the
    // child before at least one complete copy exists.
    bool announced = false;
    // For a restore, 1 + round % 2 picks argument 1 on even rounds and argument 2 on odd ones, so
    // a and b take turns. For a backup, round 7 gives the name "00000000000007.data". Each round
    // has its own name, so in an emptied folder CopyFileNoReplace never meets an existing target.
    for (qint64 round = 0;; ++round) {
        CopyResult r;
        if (args.at(0) == u"restore")
            r = CopyFileReplace(args.at(1 + round % 2), args.at(3));
        else
            r = CopyFileNoReplace(args.at(1),
                                  args.at(2) +
                                      QStringLiteral("/%1.data").arg(round, 14, 10, QChar(u'0')));
        // Exit code 3 is a normal exit, so the CrashExit comparison in RunAndKill fails and a copy
        // error in the child is not lost.
        if (!r.ok())
            return 3;
        if (!announced) {
            std::fputs("ready\n", stdout);
            // stdout is a pipe here, and stdio buffers pipes fully. Without the flush the line
            // would stay in the buffer and the parent's waitForReadyRead would run into its
            // timeout.
            std::fflush(stdout);
            announced = true;
        }
    }
}

} // namespace

// QtTest runs the private slots in order of declaration. Each foo_data slot feeds rows to foo, and
// cleanup runs after every test function.
class TestBackupRestore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Built once in initTestCase. Several tests use it only as a copy source, so no test may
    // change it.
    QString m_db;

    // Only builds the path; nothing is created on disk.
    QString Path(const QString &name) const { return m_dir.filePath(name); }
    // mkpath also creates missing parent folders and accepts a folder that already exists, so
    // nested names such as "kill backup/备份" work. The path is returned even if creation failed.
    QString MakeFolder(const QString &name)
    {
        const QString path = Path(name);
        QDir().mkpath(path);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Without a usable temporary directory no later test can run.
        QVERIFY(m_dir.isValid());
        m_db = Path(QStringLiteral("Kestrova.db3"));
        fixture::MakeDatabase(m_db, QStringLiteral("original"));
    }

    // Passing an empty function restores normal writing. This matters because some hooks capture
    // local variables of a finished test by reference (planted, written), and calling them
    // afterwards would touch dead stack memory.
    void cleanup() { SetCopyWriteFunctionForTesting({}); }

    // The folders are created here, before the rows run. A read-only folder is still expected to
    // pass, so the check only looks at whether the path is an existing folder; missing write
    // access shows up later as NoPermission from MakeBackup.
    void folderCheck_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("expected");
        const QString plain = MakeFolder(QStringLiteral("plain"));
        const QString readOnly = MakeFolder(QStringLiteral("readonly"));
        ::chmod(QFile::encodeName(readOnly).constData(), 0555);
        const QString hidden = MakeFolder(QStringLiteral(".hidden"));
        const QString chinese = MakeFolder(QStringLiteral("我的 备份 (U盘)"));
        const QString file = Path(QStringLiteral("afile.data"));
        fixture::WriteAll(file, "x");
        // The enum values go in as int because the column is registered as int.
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
        // A regular file, with or without a trailing slash, and any path below it all count as a
        // missing folder.
        QTest::newRow("a file") << file << missing;
        QTest::newRow("a file, trailing slash") << file + u'/' << missing;
        QTest::newRow("below a file") << file + QStringLiteral("/sub") << missing;
    }
    void folderCheck()
    {
        QFETCH(QString, folder);
        QFETCH(int, expected);
        QCOMPARE(int(CheckBackupRequest(folder)), expected);
    }

    // The name is yyyyMMddhhmmss with zero padding, placed after exactly one slash. For example,
    // 2026-01-02 03:04:05 becomes "20260102030405.data", and a folder of "/media/usb/" or "/"
    // gains no second slash.
    void backupName_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("expected");
        const QDateTime t(QDate(2026, 1, 2), QTime(3, 4, 5));
        QTest::newRow("padded") << QStringLiteral("/media/usb") << t
                                << QStringLiteral("/media/usb/20260102030405.data");
        QTest::newRow("trailing slash") << QStringLiteral("/media/usb/") << t
                                        << QStringLiteral("/media/usb/20260102030405.data");
        QTest::newRow("root") << QStringLiteral("/") << t << QStringLiteral("/20260102030405.data");
        QTest::newRow("end of year")
            << QStringLiteral("/b") << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))
            << QStringLiteral("/b/20251231235959.data");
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
        const QString folder = MakeFolder(folderName);
        const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
        const CopyResult r = MakeBackup(folder, m_db, when);
        QVERIFY(r.ok());
        // Only the one entry may remain, so no temporary file may be left beside the finished
        // backup.
        QCOMPARE(Entries(folder), QStringList{QStringLiteral("20260304050607.data")});
        QCOMPARE(ReadAll(folder + QStringLiteral("/20260304050607.data")), ReadAll(m_db));
        QVERIFY(IsBackupFile(folder + QStringLiteral("/20260304050607.data")));
    }

    void backupIntoReadOnlyFolderIsReported()
    {
        // The root user ignores mode bits, so the chmod below could not make the backup fail.
        if (::geteuid() == 0)
            QSKIP("permissions do not bind root");
        const QString folder = MakeFolder(QStringLiteral("ro-target"));
        ::chmod(QFile::encodeName(folder).constData(), 0555);
        const CopyResult r = MakeBackup(folder, m_db, QDateTime::currentDateTime());
        QCOMPARE(r.error, CopyError::NoPermission);
        // A refused backup must leave neither a partial file nor a temporary file in the folder.
        QVERIFY(Entries(folder).isEmpty());
    }

    // Two backups in the same second get the same name. The second must be refused, and the first
    // must stay untouched.
    void sameSecondTwiceKeepsFirst()
    {
        const QString folder = MakeFolder(QStringLiteral("twice"));
        const QString db = Path(QStringLiteral("twice.db3"));
        fixture::MakeDatabase(db, QStringLiteral("first"));
        const QByteArray first = ReadAll(db);
        const QDateTime when(QDate(2026, 5, 6), QTime(7, 8, 9));
        QVERIFY(MakeBackup(folder, db, when).ok());

        // The database is rewritten so its bytes differ. Otherwise the final comparison could not
        // tell which copy survived.
        fixture::MakeDatabase(db, QStringLiteral("second"));
        QVERIFY(ReadAll(db) != first);
        const CopyResult again = MakeBackup(folder, db, when);
        QCOMPARE(again.error, CopyError::TargetExists);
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
        // The first call of the hook creates the target file, so the name becomes taken after the
        // copy has started but before it ends. If WriteAll fails, planted stays false and the next
        // call tries again. The QVERIFY after the copy confirms the name really was taken.
        bool planted = false;
        SetCopyWriteFunctionForTesting([&](int fd, const void *b, size_t n) -> ssize_t {
            if (!planted)
                planted = fixture::WriteAll(target, "someone else's");
            return ::write(fd, b, n);
        });
        const CopyResult r = CopyFileNoReplace(m_db, target);
        QVERIFY(planted);
        QCOMPARE(r.error, CopyError::TargetExists);
        QCOMPARE(ReadAll(target), QByteArray("someone else's"));
        QCOMPARE(Entries(folder), QStringList{QStringLiteral("20260101000000.data")});
    }

    // Rows cover an empty path, a missing file, a text file, an empty file, a database without
    // AddressBook, an AddressBook table without ID, and a folder. A database holding only
    // AddressBook(ID, Name) passes, so these rows require an AddressBook table with an ID column.
    void restoreChecks_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("expected");
        const QString text = Path(QStringLiteral("notes.data"));
        fixture::WriteAll(text, "这不是数据库\nplain text\n");
        const QString empty = Path(QStringLiteral("empty.data"));
        fixture::WriteAll(empty, {});
        const QString onlyAddressBook = Path(QStringLiteral("only addressbook.data"));
        fixture::MakeDatabaseWith(
            onlyAddressBook, {QStringLiteral("CREATE TABLE AddressBook(ID INTEGER, Name TEXT)")});
        const QString noAddressBook = Path(QStringLiteral("no-addressbook.data"));
        fixture::MakeDatabaseWith(noAddressBook,
                                  {QStringLiteral("CREATE TABLE Memo(ID INTEGER, Title TEXT)")});
        const QString noId = Path(QStringLiteral("no-id.data"));
        fixture::MakeDatabaseWith(noId, {QStringLiteral("CREATE TABLE AddressBook(Name TEXT)")});
        const QString full = Path(QStringLiteral("备份 文件/20260101000000.data"));
        // The file's parent folder "备份 文件" does not exist yet, so it has to be created first.
        QDir().mkpath(QFileInfo(full).absolutePath());
        fixture::MakeDatabase(full, QStringLiteral("full"));
        const QString folder = MakeFolder(QStringLiteral("a-folder.data"));

        QTest::newRow("empty field") << QString() << int(RestoreCheck::EmptyPath);
        QTest::newRow("missing") << Path(QStringLiteral("gone.data"))
                                 << int(RestoreCheck::FileMissing);
        QTest::newRow("text named .data") << text << int(RestoreCheck::NotBackup);
        QTest::newRow("empty file") << empty << int(RestoreCheck::NotBackup);
        QTest::newRow("no AddressBook") << noAddressBook << int(RestoreCheck::NotBackup);
        QTest::newRow("AddressBook without ID") << noId << int(RestoreCheck::NotBackup);
        QTest::newRow("a folder") << folder << int(RestoreCheck::NotBackup);
        QTest::newRow("only AddressBook") << onlyAddressBook << int(RestoreCheck::Ok);
        QTest::newRow("full, chinese path") << full << int(RestoreCheck::Ok);
    }
    void restoreChecks()
    {
        QFETCH(QString, file);
        QFETCH(int, expected);
        const QFileInfo info(file);
        const QString folder = info.absolutePath();
        // The folder listing and the bytes are taken before the check. Any file the check creates
        // beside the target, or any byte it changes, then shows up in the comparisons below.
        const QStringList before = info.exists() ? Entries(folder) : QStringList();
        const QByteArray bytes = info.isFile() ? ReadAll(file) : QByteArray();

        QCOMPARE(int(CheckRestoreRequest(file)), expected);

        // The check only reads: the file and its folder stay as they were.
        if (info.isFile()) {
            QCOMPARE(ReadAll(file), bytes);
            QCOMPARE(Entries(folder), before);
        }
        // For a missing path, the check must not create the file. The empty row is skipped,
        // because an empty path names no file.
        if (!info.exists() && !file.isEmpty())
            QVERIFY(!QFileInfo::exists(file));
    }

    void restoreReplacesDatabase_data()
    {
        QTest::addColumn<QString>("databaseFolder");
        QTest::addColumn<QString>("backupName");
        QTest::newRow("plain") << QStringLiteral("r-plain") << QStringLiteral("x.data");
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
        fixture::MakeDatabase(backup, QStringLiteral("from backup"), 50);
        ::chmod(QFile::encodeName(db).constData(), 0640);
        ::chmod(QFile::encodeName(backup).constData(), 0444);

        QCOMPARE(CheckRestoreRequest(backup), RestoreCheck::Ok);
        QVERIFY(RestoreDatabase(backup, db).ok());
        QCOMPARE(ReadAll(db), ReadAll(backup));
        // A read-only backup must not leave a read-only database behind.
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(db).constData(), &st), 0);
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file type. The result must be the database's earlier 0640, not the backup's 0444.
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        // Only the two files may remain, so a restore leaves no temporary file behind.
        QCOMPARE(Entries(folder), (QStringList{QStringLiteral("Kestrova.db3"), backupName}));

        // Opening the result and reading its row shows that the restored file is a working
        // database holding the backup's data.
        CppSQLite3DB check;
        check.Open(db);
        CppSQLite3Query q = check.Query(QStringLiteral("SELECT Name FROM AddressBook"));
        QCOMPARE(q.ColumnText(0), QStringLiteral("from backup"));
    }

    // The restore goes through a symbolic link. The link must still be a link afterwards and the
    // file it points to must hold the new bytes, so the link is not replaced by a plain file.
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
        QCOMPARE(ReadAll(real), ReadAll(backup));
    }

    void shortWritesStillCopyEverything()
    {
        const QString big = Path(QStringLiteral("big.db3"));
        fixture::MakeDatabase(big, QStringLiteral("big"), 300);
        // Capping each write at 4093 bytes makes most calls write less than asked. The copy must
        // carry on from where each partial write stopped.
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
        QTest::addColumn<bool>("replace");
        QTest::addColumn<int>("failAfterBytes");
        QTest::addColumn<int>("err");
        QTest::addColumn<int>("expected");
        // With replace false the copy goes through CopyFileNoReplace into a new name; with true it
        // goes through RestoreDatabase over an existing database. A failAfterBytes of 0 makes the
        // very first write fail.
        QTest::newRow("backup, disk full at once")
            << false << 0 << ENOSPC << int(CopyError::NoSpace);
        QTest::newRow("backup, disk full midway")
            << false << 70000 << ENOSPC << int(CopyError::NoSpace);
        QTest::newRow("backup, i/o error") << false << 5000 << EIO << int(CopyError::Other);
        QTest::newRow("restore, disk full at once")
            << true << 0 << ENOSPC << int(CopyError::NoSpace);
        QTest::newRow("restore, disk full midway")
            << true << 70000 << ENOSPC << int(CopyError::NoSpace);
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
        fixture::MakeDatabase(source, QStringLiteral("new"), 300);
        const QString target = folder + QStringLiteral("/Kestrova.db3");
        QByteArray old;
        if (replace) {
            fixture::MakeDatabase(target, QStringLiteral("old"));
            old = ReadAll(target);
        }
        const QStringList before = Entries(folder);

        // Counts the bytes let through. For example, with failAfterBytes 70000, written 65536 and
        // a call asking for 65536 bytes, the sum 131072 is too large. The hook then writes 4464
        // bytes and returns that short count, and the next call finds part equal to 0 and fails
        // with err.
        qint64 written = 0;
        SetCopyWriteFunctionForTesting([&](int fd, const void *b, size_t n) -> ssize_t {
            if (written + qint64(n) > failAfterBytes) {
                // written never goes past failAfterBytes, so the difference cannot be negative
                // before the size_t conversion.
                const size_t part = size_t(failAfterBytes - written);
                if (part > 0) {
                    written += part;
                    return ::write(fd, b, part); // a short write first, as a full disk does
                }
                // The copy code reads errno after the -1. The test expects it back unchanged in
                // sysError.
                errno = err;
                return -1;
            }
            written += qint64(n);
            return ::write(fd, b, n);
        });
        const CopyResult r =
            replace ? RestoreDatabase(source, target) : CopyFileNoReplace(source, target);
        QCOMPARE(int(r.error), expected);
        QCOMPARE(r.sysError, err);
        // An unchanged listing means the failed copy left no temporary file and no new or partial
        // target.
        QCOMPARE(Entries(folder), before);
        if (replace)
            QCOMPARE(ReadAll(target), old);
        QVERIFY(!(replace ? RestoreFailureText(r) : BackupFailureText(r)).isEmpty());
    }

    // Each error maps to fixed texts. The restore text for TargetExists embeds strerror of
    // sysError, which is converted with fromLocal8Bit because strerror returns text in the
    // locale's encoding.
    void failureTexts_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("sysError");
        QTest::addColumn<QString>("backupText");
        QTest::addColumn<QString>("restoreText");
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
        // Aggregate initialization: the error first, then the system error number.
        const CopyResult r{CopyError(error), sysError};
        QCOMPARE(BackupFailureText(r), backupText);
        QCOMPARE(RestoreFailureText(r), restoreText);
    }

    void backupOfMissingDatabase()
    {
        const QString folder = MakeFolder(QStringLiteral("nodb"));
        const CopyResult r =
            MakeBackup(folder, Path(QStringLiteral("absent.db3")), QDateTime::currentDateTime());
        // A missing source is reported as SourceMissing, and nothing is created in the target
        // folder.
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
        // The two sources hold different content, so after each kill the test can tell which one,
        // if either, the database holds.
        fixture::MakeDatabase(a, QStringLiteral("A"), 1500);
        fixture::MakeDatabase(b, QStringLiteral("B"), 1200);
        const QByteArray bytesA = ReadAll(a), bytesB = ReadAll(b);
        const QString db = folder + QStringLiteral("/Kestrova.db3");
        // The database exists and holds a complete copy before the first kill, so every round
        // starts from a whole file.
        QVERIFY(CopyFileReplace(a, db).ok());

        // The number is only logged, not checked, because the random kill time decides whether any
        // round lands inside a copy.
        int sawTemp = 0;
        for (int round = 0; round < 8; ++round) {
            RunAndKill({QStringLiteral("restore"), a, b, db});
            const QByteArray now = ReadAll(db);
            QVERIFY2(now == bytesA || now == bytesB,
                     qPrintable(QStringLiteral("round %1").arg(round)));
            // Besides matching one of the sources byte for byte, the database must still pass the
            // backup-file check.
            QVERIFY(IsBackupFile(db));
            for (const QString &name : Entries(folder)) {
                if (name.endsWith(u".part")) {
                    ++sawTemp; // killed in the middle of a copy
                    // The leftover is removed so the next round starts with a clean folder.
                    QFile::remove(folder + u'/' + name);
                }
            }
        }
        qInfo("restore kills that landed inside a copy: %d of 8", sawTemp);
    }

    void killDuringBackup()
    {
        const QString folder = MakeFolder(QStringLiteral("kill backup"));
        const QString source = Path(QStringLiteral("kill-source.db3"));
        fixture::MakeDatabase(source, QStringLiteral("S"), 1500);
        const QByteArray bytes = ReadAll(source);
        const QString target = MakeFolder(QStringLiteral("kill backup/备份"));

        for (int round = 0; round < 8; ++round) {
            // The folder is emptied each round because the child numbers its backups from round 0
            // again, and CopyFileNoReplace would refuse a name that is already taken.
            for (const QString &name : Entries(target))
                QFile::remove(target + u'/' + name);
            RunAndKill({QStringLiteral("backup"), source, target});
            // Every ".data" file must be a complete copy of the source. Anything else must be a
            // hidden ".part" name, which cannot be mistaken for a backup.
            for (const QString &name : Entries(target)) {
                if (name.endsWith(u".data"))
                    QCOMPARE(ReadAll(target + u'/' + name), bytes);
                else
                    QVERIFY2(name.startsWith(u'.') && name.endsWith(u".part"), qPrintable(name));
            }
        }
    }

private:
    // A failing QVERIFY here returns only from this helper, but QtTest has already marked the
    // current test as failed.
    void RunAndKill(const QStringList &args)
    {
        QProcess child;
        // Runs this same executable. main sees "--copy-child" and takes the child path instead of
        // running the tests.
        child.start(QCoreApplication::applicationFilePath(),
                    QStringList{QStringLiteral("--copy-child")} + args);
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(60000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
        // bounded(1000, 40000) gives at least 1000 and below 40000 microseconds, so the kill lands
        // between 1 and 40 ms after "ready".
        QThread::usleep(QRandomGenerator::global()->bounded(1000, 40000));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(60000));
        // A normal exit (code 3 after a failed copy) would be a NormalExit and fail this
        // comparison.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // More than two arguments are needed: the program name, the flag, and at least the mode. The
    // check comes before qExec, so QtTest never sees the child's arguments.
    if (args.size() > 2 && args.at(1) == u"--copy-child")
        return RunCopyChild(args.mid(2));
    TestBackupRestore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_backuprestore.moc"
