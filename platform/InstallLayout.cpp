/*
 * Finds the install marker and the private library folder, using relative paths fixed at build
 * time and resolved against an executable folder. The *At forms take that folder as an argument.
 * The others use the running program's folder.
 */
#include "platform/InstallLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// KESTROVA_BIN_TO_MARKER and KESTROVA_BIN_TO_PRIVATE_LIBS come from the
// build's install directories, relative to the bin folder.

bool IsInstalledCopyAt(const QString &executableFolder)
{
    // An empty folder would otherwise resolve the relative marker path against the current
    // directory.
    if (executableFolder.isEmpty())
        return false;
    const QString marker = QDir(executableFolder).filePath(QStringLiteral(KESTROVA_BIN_TO_MARKER));
    // isFile: a directory with the marker's name does not count.
    return QFileInfo(marker).isFile();
}

bool IsInstalledCopy()
{
    return IsInstalledCopyAt(QCoreApplication::applicationDirPath());
}

QString PrivateLibraryFolderAt(const QString &executableFolder)
{
    // cleanPath folds ".." steps: "/opt/k/bin/../lib/kestrova" becomes "/opt/k/lib/kestrova".
    return QDir::cleanPath(
        QDir(executableFolder).filePath(QStringLiteral(KESTROVA_BIN_TO_PRIVATE_LIBS)));
}

QString PrivateLibraryFolder()
{
    return PrivateLibraryFolderAt(QCoreApplication::applicationDirPath());
}
