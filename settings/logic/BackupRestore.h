// Backing the database up into a folder and restoring it from a backup file.
// No widgets here: the settings page shows what these functions report.
#pragma once

#include "data/logic/SchemaUpgrade.h"
#include "settings/logic/SafeFileCopy.h"

#include <QDateTime>
#include <QString>

// What a backup request looks like before anything is copied.
enum class BackupCheck { Ok, EmptyPath, FolderMissing };
// What a restore request looks like before anything is copied, in the order
// the checks run.
enum class RestoreCheck { Ok, EmptyPath, FileMissing, NotBackup };

// The root counts without a look-up; otherwise one trailing slash is dropped
// and the path must name a folder (read-only and hidden folders count, files
// do not).
bool BackupFolderExists(const QString &folder);

// "20261215040400.data" for that local time.
QString BackupFileName(const QDateTime &when);
// The folder as entered, one separator, the file name.
QString BackupFilePath(const QString &folder, const QDateTime &when);

BackupCheck CheckBackupRequest(const QString &folder);
// A backup is a database holding every base table of the program (an old
// backup from before the category tables came is upgraded after the
// restore), with AddressBook keyed by ID. The file is opened as immutable:
// nothing in it or beside it changes, not even a leftover journal or WAL.
bool IsBackupFile(const QString &path);
RestoreCheck CheckRestoreRequest(const QString &file);

// Copies the database into the folder under the backup name for `when`;
// never replaces an existing backup.
CopyResult MakeBackup(const QString &folder, const QString &databasePath, const QDateTime &when);
enum class RestoreError {
    None,
    NotBackup,     // the chosen file stopped being a backup after the check
    Busy,          // another program holds the database; nothing was changed
    SafetyCopy,    // the copy of the current database could not be written
    Database,      // SQLite failed while restoring; the restore was rolled back
    Copy,          // a damaged database could not be replaced file by file
    NewerBackup,   // the backup was written by a newer program; nothing was changed
    NewerDatabase, // the database was written by a newer program and is only read
};

struct RestoreResult
{
    RestoreError error = RestoreError::None;
    int code = 0;       // SQLite's code of the failing step, 0 when none
    CopyResult copy;    // with RestoreError::Copy
    QString safetyCopy; // where the replaced database was kept (empty: there was none)
    // The schema upgrade of the restored database, as start-up would run it.
    SchemaUpgradeResult schema;

    bool ok() const { return error == RestoreError::None; }
};

// How long a restore waits for another program to finish with the database.
inline constexpr int kRestoreBusyTimeoutMs = 1500;

// "Kestrova.db3.还原前-20261215104500.bak" beside the database.
QString SafetyCopyPath(const QString &databasePath, const QDateTime &when);

// Replaces the database's content with the chosen backup under the database's
// own exclusive lock, so no other connection sees or writes a mix, and keeps
// the replaced content first as a safety copy beside it. The restored
// database is upgraded right away, as start-up would do (`schema` tells how
// that went). A backup or a database of a newer program is left alone.
RestoreResult RestoreDatabase(const QString &file, const Database &database,
                              const QDateTime &when = QDateTime::currentDateTime());

// Copies the database `from` into a new file `to` with SQLite's online
// backup in one read transaction, and checks the copy: `to` holds one
// moment's database. Safe on any thread; the program's connections go on
// reading meanwhile (a writer waits the copy out within its busy timeout).
// Returns SQLite's code, 0 on success.
int OnlineCopy(const QString &from, const QString &to);
// SQLite's words for a code OnlineCopy returned.
QString OnlineCopyReason(int code);

// Texts of the settings page's notices.
namespace settings_text {
inline QString Caption()
{
    return QStringLiteral("提示");
}
inline QString ChoosePath()
{
    return QStringLiteral("请选择路径");
}
inline QString FolderMissing()
{
    return QStringLiteral("老大，文件夹不存啊，点右边的那个图标选个吧！");
}
inline QString BackupDone()
{
    return QStringLiteral("备份成功");
}
// The notice after a backup: what BackupDone() says, then the file written.
inline QString BackupDone(const QString &writtenFile)
{
    return BackupDone() + QStringLiteral("\n备份文件：") + writtenFile;
}
inline QString FileMissing()
{
    return QStringLiteral("老大，文件不存啊，点右边的那个图标选个吧！");
}
inline QString NotBackup()
{
    return QStringLiteral("不是备份文件，点右边的那个图标重新选个吧！");
}
inline QString ConfirmRestore()
{
    return QStringLiteral("您确定要还原吗？");
}
inline QString RestoreDone()
{
    return QStringLiteral("还原成功");
}
} // namespace settings_text

// A clear notice for a failed copy: what failed, why, and that nothing of the
// user's data was harmed.
QString BackupFailureText(const CopyResult &result);
QString RestoreFailureText(const CopyResult &result);
QString RestoreFailureText(const RestoreResult &result);
// "还原成功", then where the replaced data was kept.
QString RestoreDoneText(const RestoreResult &result);
