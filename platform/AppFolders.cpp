/*
 * Decides where the program keeps its data. DataFolder sends an installed copy to the per-user
 * folder. Any other copy goes through DataFolderFor, which keeps the executable's folder when the
 * writability test passes or HoldsUserData finds a database or notes folder there, and otherwise
 * falls back to PerUserDataFolder. The writability test can be passed in.
 */
#include "platform/AppFolders.h"
#include "platform/InstallLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

QString ExecutableFolder()
{
    return QCoreApplication::applicationDirPath();
}

bool FolderWritable(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder);
    // access() needs write permission to create files and search permission to reach them. It is
    // checked against the real user and group ids.
    return ::access(native.constData(), W_OK | X_OK) == 0;
}

bool HoldsUserData(const QString &folder)
{
    // Kestrova's database and Cartwyn's notes folder.
    const QDir dir(folder);
    return QFileInfo(dir.filePath(QStringLiteral("Kestrova.db3"))).isFile() ||
           QFileInfo(dir.filePath(QStringLiteral("memo"))).isDir();
}

QString DataFolderFor(const QString &executableFolder,
                      const std::function<bool(const QString &)> &writable)
{
    // Example: a read-only copy folder that already holds Kestrova.db3 is kept, because
    // HoldsUserData is true even though writable is false.
    if (writable(executableFolder) || HoldsUserData(executableFolder))
        return executableFolder;
    return PerUserDataFolder();
}

QString PerUserDataFolder()
{
    QString perUser = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // If the platform reports no app-data location, the folder is built from the home folder and
    // the application name.
    if (perUser.isEmpty())
        perUser = QDir::homePath() + QStringLiteral("/.local/share/") +
                  QCoreApplication::applicationName();
    // The folder is created on demand; a failure of mkpath is not reported, and the path is
    // returned anyway.
    QDir().mkpath(perUser);
    return perUser;
}

QString DataFolder()
{
    if (IsInstalledCopy()) // never write into the install tree, even as root
        return PerUserDataFolder();
    return DataFolderFor(ExecutableFolder());
}
