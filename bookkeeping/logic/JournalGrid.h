// What the journal grid shows: its columns and how a query row fills them.
#pragma once

#include "bookkeeping/logic/JournalQuery.h"
#include "data/logic/Database.h"
#include "data/logic/TextRows.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <utility>

namespace journalgrid {
inline constexpr int kColumns = 10;
inline constexpr int kMinimumRows = 19; // heading row and 18 rows
inline constexpr int kDateColumn = 1;
inline constexpr int kCodeColumn = 2;
inline constexpr int kIncomeColumn = 5;
inline constexpr int kExpenseColumn = 6;

// Headings of row 0, by grid column ("操作" is joined over 8 and 9).
QStringList Headings();
// Widths in pixels; 0 hides the column.
QList<int> Widths();

// Rows of the grid: max(records + 1, 19).
int RowCount(int records);

// Record texts by grid column (index 0, the row number, is left empty):
// date, code, counterparty, item, income, expense, remark.
QStringList RecordTexts(const JournalRow &row);

// The compact form of the rows: fields date, code, counterparty, item,
// income, expense, remark (0 to 6); grid column c shows ColumnFields()[c].
inline constexpr int kFields = 7;
QList<int> ColumnFields();
inline constexpr int kIncomeField = kIncomeColumn - 1;
inline constexpr int kExpenseField = kExpenseColumn - 1;

// Reads the range straight into compact rows, texts as UTF-8 without a
// conversion. Throws CppSQLite3Exception (SQLITE_INTERRUPT once `cancelled`
// answers true); the rows read before a failure stay in `out`.
// A `filter` that is not empty keeps the rows whose company, item or remark
// holds it anywhere, letter case ignored.
void ReadJournalRows(const Database &database, QDate from, QDate to, TextRows &out,
                     const std::function<bool()> &cancelled = {}, const QString &filter = {});

// What the export writes of the journal grid: columns 1 .. count-2 without
// 2; 1 -> 0, c -> c-2 (grid column -> worksheet column).
QList<std::pair<int, int>> ExportColumns(int columnCount);
} // namespace journalgrid
