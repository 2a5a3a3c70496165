/*
 * Keeps the last folder written to for each kind of file under the settings key
 * SaveFolders/<kind>. It picks a file dialog's start folder from that folder, with fallbacks. It
 * also shows the notice after a save, whose extra button opens the file's folder.
 */
#include "export/ui/SaveFolders.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace save_folders {

namespace {

QString Key(const QString &kind)
{
    return QStringLiteral("SaveFolders/") + kind;
}

} // namespace

QString StartFolder(const QString &kind)
{
    const QString last = QSettings().value(Key(kind)).toString();
    // A stored folder is used only while it is absolute and still exists as a directory.
    if (!last.isEmpty() && QFileInfo(last).isAbsolute() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void Remember(const QString &kind, const QString &writtenFile)
{
    QSettings settings;
    // Stores the file's folder, not the file.
    settings.setValue(Key(kind), QFileInfo(writtenFile).absolutePath());
}

void Prepare(QFileDialog &dialog, const QString &kind, const QString &name)
{
    dialog.setDirectory(StartFolder(kind));
    dialog.selectFile(name);
}

void ShowWritten(QWidget *parent, const QString &what, const QString &path)
{
    // Shown as an absolute path with the platform's separators.
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("提示"),
                    QStringLiteral("%1\n文件：%2").arg(what, shown), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("WrittenBox"));
    QPushButton *open = box.addButton(QStringLiteral("打开所在文件夹"), QMessageBox::ActionRole);
    open->setObjectName(QStringLiteral("OpenFolder"));
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    // Ok, or closing the box, opens nothing.
    if (box.clickedButton() == open)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace save_folders
