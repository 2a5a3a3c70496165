// Backing the database up into a folder and restoring it from a backup file.
// No widgets here: the settings page shows what these functions report.
#pragma once

#include "SafeFileCopy.h"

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
// Opens the file as a database and starts a query on AddressBook's ID; any
// database failure means the file is not one of our backups. Reads only.
bool IsBackupFile(const QString &path);
RestoreCheck CheckRestoreRequest(const QString &file);

// Copies the database into the folder under the backup name for `when`;
// never replaces an existing backup.
CopyResult MakeBackup(const QString &folder, const QString &databasePath, const QDateTime &when);
// Replaces the database with the chosen file in one step.
CopyResult RestoreDatabase(const QString &file, const QString &databasePath);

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
