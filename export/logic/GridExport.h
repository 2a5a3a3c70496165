// Writes what a grid shows to an Excel 97-2003 workbook.
#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <utility>

// What the export reads: a table of texts whose row 0 is the heading row;
// the caller says which of its columns go where.
struct ExportTable
{
    int rows = 0;
    std::function<QString(int row, int column)> text;
};

// Table column -> worksheet column, in export order; the caller's rule.
using ExportColumns = QList<std::pair<int, int>>;

class Biff8Workbook;

// Worksheets a grid of `gridRows` rows (heading included) needs: one sheet
// holds the heading row and 65,535 data rows; further rows go on in "Sheet2",
// "Sheet3", ... each starting with the heading row again.
int WorksheetsNeeded(int gridRows);

// Copies the table's texts into the workbook's sheets: table row r to
// worksheet row r (the overflow rule above), exported columns only, empty
// cells skipped.
void FillWorkbook(Biff8Workbook &book, const ExportTable &grid, const ExportColumns &columns);

// Builds the workbook for the table and saves it at `path` in one piece.
[[nodiscard]] bool WriteGridWorkbook(const ExportTable &grid, const ExportColumns &columns,
                                     const QString &path, QString *error = nullptr);
