#include "export/ui/ExportDialog.h"
#include "data/ui/BackgroundWrite.h"
#include "data/ui/Notice.h"
#include "export/ui/SaveFolders.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

struct FileType
{
    const char16_t *filter;
    const char16_t *suffix;
    ExportFormat format;
};

// The .xls stays the first (and so the chosen) type, as it always was.
constexpr FileType kTypes[] = {
    {u"表格文件(*.xls)", u"xls", ExportFormat::Xls},
    {u"Excel 工作簿(*.xlsx)", u"xlsx", ExportFormat::Xlsx},
    {u"CSV 文件，UTF-8(*.csv)", u"csv", ExportFormat::Csv},
};

const FileType &TypeOfFilter(const QString &filter)
{
    for (const FileType &t : kTypes) {
        if (filter == QString::fromUtf16(t.filter))
            return t;
    }
    return kTypes[0];
}

} // namespace

void ExportGrid(QWidget *parent, const GridTextSource &grid, const QString &defaultName,
                const ExportColumns &columns, const ExportCellKinds &kinds)
{
    // The window answers while an export writes: a second click meanwhile
    // starts no second export.
    static bool exporting = false;
    if (exporting)
        return;
    exporting = true;
    const auto done = qScopeGuard([] { exporting = false; });
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QString::fromUtf16(kTypes[0].suffix));
    QStringList filters;
    for (const FileType &t : kTypes)
        filters.append(QString::fromUtf16(t.filter));
    filters.append(QStringLiteral("所有文件(*.*)"));
    dialog.setNameFilters(filters);
    // A typed name without a suffix gets the chosen type's.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &f) {
        dialog.setDefaultSuffix(QString::fromUtf16(TypeOfFilter(f).suffix));
    });
    save_folders::Prepare(dialog, QStringLiteral("export"), defaultName);
    // The dialog itself asks before replacing an existing file.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.constFirst().isEmpty())
        return;
    const QString path = chosen.constFirst();
    if (!ExportGridTo(parent, grid, columns, path, kinds,
                      TypeOfFilter(dialog.selectedNameFilter()).format))
        return;
    save_folders::Remember(QStringLiteral("export"), path);
    save_folders::ShowWritten(parent, QStringLiteral("导出成功。"), path);
}

bool ExportGridTo(QWidget *parent, const GridTextSource &grid, const ExportColumns &columns,
                  const QString &path, const ExportCellKinds &kinds, ExportFormat fallback)
{
    QString reason;
    bool written = false;
    const ExportFormat format = ExportFormatOfPath(path, fallback);
    // Every row is read and written on a thread of its own (the source is a
    // copy of the grid, safe to read there); the window goes on painting,
    // and a progress dialog counts the rows once it takes a moment.
    const std::optional<QString> failed = RunWriteWithProgress(
        parent, QStringLiteral("正在导出…"), grid.rows,
        [&](const std::function<void(int)> &progress) {
            const ExportTable table{grid.rows, [&grid, &progress](int row, int column) {
                                        progress(row);
                                        return grid.text(row, column);
                                    }};
            switch (format) {
            case ExportFormat::Xls:
                written = WriteGridWorkbook(table, columns, path, &reason);
                break;
            case ExportFormat::Xlsx:
                written = WriteGridXlsx(table, columns, kinds, path, &reason);
                break;
            case ExportFormat::Csv:
                written = WriteGridCsv(table, columns, path, &reason);
                break;
            }
        });
    if (failed) {
        written = false;
        reason = *failed;
    }
    if (written)
        return true; // the caller tells of the success
    ShowNotice(parent,
               QStringLiteral("文件无法保存：%1\n%2").arg(QDir::toNativeSeparators(path), reason));
    return false;
}
