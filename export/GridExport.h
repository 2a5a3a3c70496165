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
