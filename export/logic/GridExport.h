// Writes what a grid shows to an Excel 97-2003 workbook.
#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <utility>

// What the export needs of a grid, in the grid's own numbering: row 0 is the
// heading row, column 0 the row-number column.
struct GridTextSource
{
    int rows = 0;
    int columns = 0;
    std::function<QString(int row, int column)> text;
};

// Grid column -> worksheet column, in export order.
using ExportColumns = QList<std::pair<int, int>>;

// Journal: columns 1 .. count-2 without 2; 1 -> 0, c -> c-2.
ExportColumns JournalExportColumns(int columnCount);
// Contacts: columns 1 .. count-3; c -> c-1.
ExportColumns ContactsExportColumns(int columnCount);

class Biff8Workbook;

// Worksheets a grid of `gridRows` rows (heading included) needs: one sheet
// holds the heading row and 65,535 data rows; further rows go on in "Sheet2",
// "Sheet3", ... each starting with the heading row again.
int WorksheetsNeeded(int gridRows);

// Copies the grid's texts into the workbook's sheets: grid row r to worksheet
// row r (the overflow rule above), exported columns only, empty cells skipped.
void FillWorkbook(Biff8Workbook &book, const GridTextSource &grid, const ExportColumns &columns);

// Builds the workbook for the grid and saves it at `path` in one piece.
bool WriteGridWorkbook(const GridTextSource &grid, const ExportColumns &columns,
                       const QString &path, QString *error = nullptr);
