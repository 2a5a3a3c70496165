/*
 * Backs the database up, checks backup files, restores from them, and words the results for the
 * settings page. A file counts as a backup when it holds every base table of the program, and
 * manual backups are file copies that never overwrite. RestoreDatabase re-checks the source, locks
 * the live database exclusively, writes a safety copy of its pages, copies the backup's pages in
 * through SQLite's online backup and then upgrades the schema. A live file SQLite cannot read is
 * replaced byte for byte by ReplaceDamaged instead.
 */
#include "settings/logic/BackupRestore.h"

#include "data/logic/CppSQLite3.h"
#include "data/logic/SchemaUpgrade.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The base tables the schema upgrade expects in every database of the program.
const char16_t *const kBaseTables[] = {
    u"Account",        u"Project",          u"Memo", u"AddressBook", u"Website",
    u"JinhuoDanLiShi", u"XiaoShouDanLiShi",
};

bool HoldsProgramTables(CppSQLite3DB &db)
{
    {
        CppSQLite3Statement count(db, QStringLiteral("select count(*) from sqlite_master where "
                                                     "type='table' and name=? collate nocase;"));
        for (const char16_t *table : kBaseTables) {
            // Names match case-insensitively, and a single missing table rejects the file; the
            // braces end the statement before the next query runs.
            if (count.QueryInt({QString::fromUtf16(table)}) < 1)
                return false;
        }
    }
    // Contacts are read and written by ID.
    db.Query(QStringLiteral("select ID from AddressBook")).Finalize();
    return true;
}

// Copies every page of `from` into `to` with SQLite's online backup: one
// write transaction on `to`, rolled back whole on any failure.
int CopyPages(sqlite3 *from, sqlite3 *to)
{
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    // A null handle leaves the reason on the destination connection, for example when that
    // connection has an open read transaction.
    if (!backup)
        return sqlite3_errcode(to);
    // A step of -1 copies every page at once; finish always runs to free the backup object, and a
    // step that returned SQLITE_OK without finishing is reported as SQLITE_ERROR.
    const int step = sqlite3_backup_step(backup, -1);
    const int finish = sqlite3_backup_finish(backup);
    if (step != SQLITE_DONE)
        return step == SQLITE_OK ? SQLITE_ERROR : step;
    return finish;
}

int SqliteCodeForErrno(int err)
{
    switch (err) {
    // Maps open failures onto the codes SqliteReason explains, so ENOSPC reads as a full disk and
    // EROFS as missing write permission.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return SQLITE_FULL;
    case EACCES:
    case EPERM:
    case EROFS:
        return SQLITE_READONLY;
    default:
        return SQLITE_CANTOPEN;
    }
}

void RemoveDatabaseFile(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

void SyncFolderOf(const QString &path)
{
    // Syncing the folder makes the new file's directory entry durable, not only its content; a
    // folder that cannot be opened is skipped.
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

QString NumberedSafetyCopyPath(const QString &databasePath, const QDateTime &when, int number)
{
    QString path = SafetyCopyPath(databasePath, when);
    // Number 1 keeps the plain name and 2 gives ...20261215104500-2.bak; the offset 4 relies on
    // SafetyCopyPath ending in .bak.
    if (number > 1)
        path.insert(path.size() - 4, QStringLiteral("-%1").arg(number)); // before ".bak"
    return path;
}

// Writes the live database's pages into a new file beside it, whose name is
// returned in `path`; an existing file is never overwritten.
int WriteSafetyCopy(sqlite3 *live, const QString &databasePath, const QDateTime &when,
                    QString *path)
{
    struct stat st;
    // The copy gets the database file's permission bits, so 0640 stays 0640, or 0600 when stat
    // fails.
    const mode_t mode =
        ::stat(QFile::encodeName(databasePath).constData(), &st) == 0 ? st.st_mode & 0777 : 0600;
    for (int number = 1; number < 100; ++number) {
        const QString candidate = NumberedSafetyCopyPath(databasePath, when, number);
        // O_EXCL fails with EEXIST on a taken name, so the loop tries the next number rather than
        // overwriting; any other error stops with a mapped SQLite code.
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return SqliteCodeForErrno(errno);
        }
        ::fchmod(fd, mode); // the umask may have narrowed it
        ::close(fd);
        int rc = SQLITE_OK;
        try {
            CppSQLite3DB copy;
            copy.Open(candidate);
            // The live connection is the source and still holds its exclusive lock, so the copy
            // reads the same pages the restore will replace.
            rc = CopyPages(live, copy.Handle());
            copy.Close();
        } catch (const CppSQLite3Exception &e) {
            rc = e.Code();
        }
        if (rc != SQLITE_OK) {
            // A partial copy is removed so no unusable .bak is left behind.
            RemoveDatabaseFile(candidate);
            return rc;
        }
        SyncFolderOf(candidate);
        *path = candidate;
        return SQLITE_OK;
    }
    return SQLITE_CANTOPEN;
}

RestoreResult Refused(RestoreError error, int code)
{
    RestoreResult result;
    result.error = error;
    result.code = code;
    return result;
}

// A database file that SQLite cannot read at all is replaced as a file; its
// bytes are kept first, as they are.
RestoreResult ReplaceDamaged(const QString &file, const QString &databasePath,
                             const QDateTime &when)
{
    RestoreResult result;
    for (int number = 1; number < 100; ++number) {
        const QString candidate = NumberedSafetyCopyPath(databasePath, when, number);
        // The damaged bytes are kept under the first free numbered name, as WriteSafetyCopy does
        // for a readable database.
        const CopyResult kept = CopyFileNoReplace(databasePath, candidate);
        if (kept.error == CopyError::TargetExists)
            continue;
        if (!kept.ok()) {
            result.error = RestoreError::SafetyCopy;
            result.copy = kept;
            return result;
        }
        result.safetyCopy = candidate;
        break;
    }
    if (result.safetyCopy.isEmpty()) {
        result.error = RestoreError::SafetyCopy;
        result.code = SQLITE_CANTOPEN;
        return result;
    }
    const CopyResult replaced = CopyFileReplace(file, databasePath);
    if (!replaced.ok()) {
        // The safety copy is removed and the failure is reported as Copy with code 0, with the
        // detail left in `copy`.
        QFile::remove(result.safetyCopy);
        RestoreResult failed = Refused(RestoreError::Copy, 0);
        failed.copy = replaced;
        return failed;
    }
    return result;
}

} // namespace

bool BackupFolderExists(const QString &folder)
{
    if (folder == u"/")
        return true;
    QString path = folder;
    if (path.endsWith(u'/'))
        path.chop(1);
    if (path.isEmpty())
        return false;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode);
}

QString BackupFileName(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".data");
}

QString BackupFilePath(const QString &folder, const QDateTime &when)
{
    // A folder typed with its trailing slash (or the root) needs no second one.
    const QString separator = folder.endsWith(u'/') ? QString() : QStringLiteral("/");
    // /backup gives /backup/20261215040400.data, and / gives /20261215040400.data.
    return folder + separator + BackupFileName(when);
}

BackupCheck CheckBackupRequest(const QString &folder)
{
    if (folder.isEmpty())
        return BackupCheck::EmptyPath;
    if (!BackupFolderExists(folder))
        return BackupCheck::FolderMissing;
    return BackupCheck::Ok;
}

bool IsBackupFile(const QString &path)
{
    try {
        CppSQLite3DB db;
        // Any failure to open or query means not a backup.
        db.OpenReadOnly(path);
        const bool holds = HoldsProgramTables(db);
        db.Close();
        return holds;
    } catch (const CppSQLite3Exception &) {
        return false;
    }
}

RestoreCheck CheckRestoreRequest(const QString &file)
{
    if (file.isEmpty())
        return RestoreCheck::EmptyPath;
    if (!QFileInfo::exists(file))
        return RestoreCheck::FileMissing;
    if (!IsBackupFile(file))
        return RestoreCheck::NotBackup;
    return RestoreCheck::Ok;
}

CopyResult MakeBackup(const QString &folder, const QString &databasePath, const QDateTime &when)
{
    // Two backups within one second share a name, so the second fails with TargetExists and the
    // notice asks to wait a second.
    return CopyFileNoReplace(databasePath, BackupFilePath(folder, when));
}

QString SafetyCopyPath(const QString &databasePath, const QDateTime &when)
{
    return databasePath + QStringLiteral(".还原前-") +
           when.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".bak");
}

RestoreResult RestoreDatabase(const QString &file, const Database &database, const QDateTime &when)
{
    const QString &databasePath = database.Path();
    RestoreResult result;
    try {
        // Checked again on the connection that reads it: the file may have
        // changed since the page's check.
        CppSQLite3DB source;
        try {
            // Opened read-only; a backup newer than the program is refused before the live
            // database is opened at all.
            source.OpenReadOnly(file);
            if (!HoldsProgramTables(source))
                return Refused(RestoreError::NotBackup, 0);
            // This program would only read it after the restore.
            if (source.QueryInt(QStringLiteral("PRAGMA user_version;")) > ProgramSchemaVersion())
                return Refused(RestoreError::NewerBackup, 0);
        } catch (const CppSQLite3Exception &e) {
            // An open or query failure on the source is reported as NotBackup with SQLite's code.
            return Refused(RestoreError::NotBackup, e.Code());
        }
        // The program does not write a newer program's database.
        if (SchemaNewerThanProgram(databasePath))
            return Refused(RestoreError::NewerDatabase, 0);

        // Taken before the live connection opens; a zero-size file has no content to keep, so no
        // safety copy is written for it.
        const bool hasData = QFileInfo(databasePath).size() > 0;
        CppSQLite3DB live(kRestoreBusyTimeoutMs);
        live.Open(databasePath);
        // In exclusive locking mode the lock taken here stays until the
        // connection closes: nobody writes between the safety copy and the
        // restore, and nobody reads a half-restored database. A probe: its
        // failure (held, damaged) is the answer, so it is tolerated here.
        int rc = live.TryExecute(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE;"));
        // BEGIN EXCLUSIVE then COMMIT make the connection take the lock it then keeps; each runs
        // only while the previous step succeeded, so rc holds the first failure.
        for (const QString &sql : {QStringLiteral("BEGIN EXCLUSIVE;"), QStringLiteral("COMMIT;")}) {
            if (rc == SQLITE_OK)
                rc = live.TryExecute(sql);
        }
        // Another connection held the lock past kRestoreBusyTimeoutMs.
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            return Refused(RestoreError::Busy, rc);
        // A file SQLite cannot read leaves no pages to copy; both connections close before
        // ReplaceDamaged copies files, and the upgrade runs only after it succeeded.
        if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) {
            live.Close();
            source.Close();
            result = ReplaceDamaged(file, databasePath, when);
            if (result.ok())
                result.schema = UpgradeSchema(database);
            return result;
        }
        if (rc != SQLITE_OK)
            return Refused(RestoreError::Database, rc);

        if (hasData) {
            rc = WriteSafetyCopy(live.Handle(), databasePath, when, &result.safetyCopy);
            if (rc != SQLITE_OK)
                return Refused(RestoreError::SafetyCopy, rc);
        }
        rc = CopyPages(source.Handle(), live.Handle());
        if (rc != SQLITE_OK) {
            if (!result.safetyCopy.isEmpty())
                RemoveDatabaseFile(result.safetyCopy); // nothing was replaced
            // Lock conflicts become Busy, and everything else becomes Database.
            const RestoreError error = rc == SQLITE_BUSY || rc == SQLITE_LOCKED
                                           ? RestoreError::Busy
                                           : RestoreError::Database;
            return Refused(error, rc);
        }
        // Committed: the connections close as they go out of scope, before
        // the upgrade opens its own.
    } catch (const CppSQLite3Exception &e) {
        // Any exception from the live connection drops a written safety copy and reports Database
        // with its code.
        if (!result.safetyCopy.isEmpty())
            RemoveDatabaseFile(result.safetyCopy);
        return Refused(RestoreError::Database, e.Code());
    }
    result.schema = UpgradeSchema(database);
    return result;
}

namespace {
QString Reason(const CopyResult &result)
{
    switch (result.error) {
    // NoSpace and NoPermission get fixed words; any other error shows the system text for
    // sysError.
    case CopyError::NoSpace:
        return QStringLiteral("磁盘空间不足。");
    case CopyError::NoPermission:
        return QStringLiteral("没有写入权限。");
    default:
        return QStringLiteral("无法复制文件（%1）。")
            .arg(QString::fromLocal8Bit(std::strerror(result.sysError)));
    }
}
} // namespace

QString BackupFailureText(const CopyResult &result)
{
    switch (result.error) {
    case CopyError::TargetExists:
        return QStringLiteral("备份失败：这个文件夹里已有同名的备份文件，请过一秒钟再试。");
    case CopyError::SourceMissing:
        return QStringLiteral("备份失败：找不到数据文件。");
    default:
        return QStringLiteral("备份失败：") + Reason(result) + QStringLiteral("没有写入备份文件。");
    }
}

QString RestoreFailureText(const CopyResult &result)
{
    if (result.error == CopyError::SourceMissing)
        return QStringLiteral("还原失败：找不到备份文件。当前数据没有改动。");
    return QStringLiteral("还原失败：") + Reason(result) + QStringLiteral("当前数据没有改动。");
}

namespace {
QString SqliteReason(int code)
{
    // Masked to the primary code, so extended codes such as SQLITE_CANTOPEN_ISDIR fall under
    // SQLITE_CANTOPEN.
    switch (code & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("磁盘空间不足。");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return QStringLiteral("没有写入权限。");
    default:
        return QStringLiteral("数据库出错（%1）。").arg(QString::fromUtf8(sqlite3_errstr(code)));
    }
}
} // namespace

QString RestoreFailureText(const RestoreResult &result)
{
    const QString unchanged = QStringLiteral("当前数据没有改动。");
    switch (result.error) {
    case RestoreError::None:
        return QString();
    case RestoreError::NotBackup:
        return settings_text::NotBackup();
    case RestoreError::Busy:
        return QStringLiteral("还原失败：数据文件正被其他程序使用，请关闭它后再试。") + unchanged;
    case RestoreError::SafetyCopy:
        // When `copy` is not ok, its failure is explained through Reason; otherwise SQLite's code
        // is.
        return QStringLiteral("还原失败：无法保存当前数据的副本。") +
               (result.copy.ok() ? SqliteReason(result.code) : Reason(result.copy)) + unchanged;
    case RestoreError::Database:
        return QStringLiteral("还原失败：") + SqliteReason(result.code) + unchanged;
    case RestoreError::Copy:
        // A damaged database that could not be replaced is worded like a failed file restore.
        return RestoreFailureText(result.copy);
    case RestoreError::NewerBackup:
        return QStringLiteral("还原失败：备份文件由较新版本的程序创建，本程序不能使用。") +
               unchanged;
    case RestoreError::NewerDatabase:
        return QStringLiteral(
                   "还原失败：数据库文件由较新版本的程序创建，本程序只能读取，不能修改。") +
               unchanged;
    }
    return QString();
}

QString RestoreDoneText(const RestoreResult &result)
{
    // No safety copy is made when the database was empty, so only the plain notice is shown.
    if (result.safetyCopy.isEmpty())
        return settings_text::RestoreDone();
    return settings_text::RestoreDone() + QStringLiteral("\n原来的数据已另存为：") +
           result.safetyCopy;
}

int OnlineCopy(const QString &from, const QString &to)
{
    sqlite3 *src = nullptr;
    sqlite3 *dst = nullptr;
    // The source is opened read-only, and the target is created when missing.
    int rc = sqlite3_open_v2(from.toUtf8().constData(), &src, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_open_v2(to.toUtf8().constData(), &dst,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        // Each attempt on the source waits up to 2 seconds for a lock before it reports busy.
        sqlite3_busy_timeout(src, 2000);
        sqlite3_backup *backup = sqlite3_backup_init(dst, "main", src, "main");
        if (!backup) {
            rc = sqlite3_errcode(dst);
        } else {
            // All pages in one step, under one read lock: a copy made page
            // by page starts over whenever another connection writes, and
            // might never end. A writer holding the file is waited for.
            int busy = 0;
            do {
                rc = sqlite3_backup_step(backup, -1);
                // Busy or locked steps are retried every 20 ms, 250 times at most, which is about
                // 5 seconds of sleep plus the busy timeouts, before the busy code is returned.
                if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                    if (++busy > 250)
                        break;
                    QThread::msleep(20);
                }
            } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
            const int finish = sqlite3_backup_finish(backup);
            // The step's failure wins; finish's code counts only when the step reached
            // SQLITE_DONE.
            rc = rc == SQLITE_DONE ? finish : rc;
        }
    }
    // quick_check runs only on a completed copy, and an error running it becomes the result.
    if (rc == SQLITE_OK && dst)
        rc = sqlite3_exec(dst, "PRAGMA quick_check;", nullptr, nullptr, nullptr);
    // sqlite3_open_v2 returns a handle even when it fails, and that handle still needs closing;
    // closing null does nothing.
    sqlite3_close(dst);
    sqlite3_close(src);
    return rc;
}

QString OnlineCopyReason(int code)
{
    return QString::fromUtf8(sqlite3_errstr(code));
}
