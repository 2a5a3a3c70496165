/*
 * Validates backup and restore requests, performs the copy and turns a failed CopyResult into
 * notice text. Callers run CheckBackupRequest or CheckRestoreRequest first and copy only on Ok.
 * Each check returns the first problem it finds.
 */
#include "BackupRestore.h"

#include "CppSQLite3.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <sys/stat.h>

bool BackupFolderExists(const QString &folder)
{
    // The root is accepted here because dropping its slash would leave an empty path, which the
    // next check rejects.
    if (folder == u"/")
        return true;
    QString path = folder;
    if (path.endsWith(u'/'))
        path.chop(1);
    if (path.isEmpty())
        return false;
    // stat follows symbolic links, so a link to a folder counts as a folder.
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode);
}

QString BackupFileName(const QDateTime &when)
{
    // The name has second precision, so two backups within one second collide, and MakeBackup then
    // reports TargetExists.
    return when.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".data");
}

QString BackupFilePath(const QString &folder, const QDateTime &when)
{
    // A folder typed with its trailing slash (or the root) needs no second one.
    const QString separator = folder.endsWith(u'/') ? QString() : QStringLiteral("/");
    // For "/home/u" at 2026-12-15 04:04:00 this gives "/home/u/20261215040400.data", and
    // "/home/u/" gives the same path.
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
        db.Open(path);
        // A file that is not a database, or has no AddressBook table, throws here, so reaching the
        // return means the query could be prepared.
        CppSQLite3Query query = db.Query(QStringLiteral("select ID from AddressBook"));
        query.Finalize();
        db.Close();
        return true;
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
    return CopyFileNoReplace(databasePath, BackupFilePath(folder, when));
}

CopyResult RestoreDatabase(const QString &file, const QString &databasePath)
{
    return CopyFileReplace(file, databasePath);
}

namespace {
// Shared by both failure texts. Errors without their own wording show the system message for
// sysError.
QString Reason(const CopyResult &result)
{
    switch (result.error) {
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
    // The name collides only within the same second, which is why waiting a second helps.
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
