/*
 * Spreads a table over as many worksheets as it needs: each sheet gets the heading row, then up to
 * 65,535 data rows. WriteGridWorkbook sizes the book, fills it and saves it in one call.
 */
#include "export/logic/GridExport.h"

#include "export/logic/Biff8Workbook.h"

#include <algorithm>

namespace {
constexpr int kDataRowsPerSheet = Biff8Worksheet::kMaxRows - 1;
}

int WorksheetsNeeded(int gridRows)
{
    const int dataRows = std::max(gridRows - 1, 0);
    // Ceiling division: 65,537 grid rows give 65,536 data rows, so 2 sheets; 0 or 1 rows still
    // give 1 sheet.
    return std::max(1, (dataRows + kDataRowsPerSheet - 1) / kDataRowsPerSheet);
}

void FillWorkbook(Biff8Workbook &book, const ExportTable &grid, const ExportColumns &columns)
{
    if (!grid.text)
        return;
    auto put = [&columns, &grid](Biff8Worksheet *sheet, int gridRow, int sheetRow) {
        for (const auto &[gridColumn, sheetColumn] : columns) {
            const QString text = grid.text(gridRow, gridColumn);
            if (!text.isEmpty())
                sheet->Cell(sheetRow, sheetColumn).SetString(text);
        }
    };
    for (int s = 0; s < book.SheetCount(); ++s) {
        if (grid.rows > 0)
            put(book.Sheet(s), 0, 0);
    }
    for (int r = 1; r < grid.rows; ++r) {
        Biff8Worksheet *sheet = book.Sheet((r - 1) / kDataRowsPerSheet);
        if (!sheet)
            break;
        // Grid row 65,536 lands on sheet 1, row 1, just below that sheet's heading.
        put(sheet, r, (r - 1) % kDataRowsPerSheet + 1);
    }
}

bool WriteGridWorkbook(const ExportTable &grid, const ExportColumns &columns, const QString &path,
                       QString *error)
{
    Biff8Workbook book(WorksheetsNeeded(grid.rows));
    book.Reserve(qsizetype(grid.rows) * columns.size());
    FillWorkbook(book, grid, columns);
    return book.Save(path, error);
}
