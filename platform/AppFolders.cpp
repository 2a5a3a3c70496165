#include "AppFolders.h"
#include "InstallLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

QString ExecutableFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString DataFolderFor(const QString &executableFolder)
{
    const QByteArray native = QFile::encodeName(executableFolder);
    if (::access(native.constData(), W_OK | X_OK) == 0)
        return executableFolder;
    QString perUser = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (perUser.isEmpty())
        perUser = QDir::homePath() + QStringLiteral("/.local/share/") +
                  QCoreApplication::applicationName();
    QDir().mkpath(perUser);
    return perUser;
}

QString DataFolder()
{
    if (IsInstalledCopy()) // never write into the install tree, even as root
        return InstalledDataFolder();
    return DataFolderFor(ExecutableFolder());
}
