#include "export/ui/ExportDialog.h"
#include "data/ui/Notice.h"
#include "export/ui/SaveFolders.h"

#include <QDir>
#include <QFileDialog>

void ExportGrid(QWidget *parent, const GridTextSource &grid, const QString &defaultName,
                const ExportColumns &columns)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("xls"));
    dialog.setNameFilters({QStringLiteral("表格文件(*.xls)"), QStringLiteral("所有文件(*.*)")});
    save_folders::Prepare(dialog, QStringLiteral("export"), defaultName);
    // The dialog itself asks before replacing an existing file.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.constFirst().isEmpty())
        return;
    const QString path = chosen.constFirst();
    if (!ExportGridTo(parent, grid, columns, path))
        return;
    save_folders::Remember(QStringLiteral("export"), path);
    save_folders::ShowWritten(parent, QStringLiteral("导出成功。"), path);
}

bool ExportGridTo(QWidget *parent, const GridTextSource &grid, const ExportColumns &columns,
                  const QString &path)
{
    QString reason;
    if (WriteGridWorkbook(ExportTable{grid.rows, grid.text}, columns, path, &reason))
        return true; // the caller tells of the success
    ShowNotice(parent,
               QStringLiteral("文件无法保存：%1\n%2").arg(QDir::toNativeSeparators(path), reason));
    return false;
}
