// What the journal grid shows: its columns and how a query row fills them.
#pragma once

#include "bookkeeping/logic/JournalQuery.h"

#include <QList>
#include <QStringList>

namespace journalgrid {
inline constexpr int kColumns = 10;
inline constexpr int kMinimumRows = 19; // heading row and 18 rows
inline constexpr int kDateColumn = 1;
inline constexpr int kCodeColumn = 2;
inline constexpr int kIncomeColumn = 5;
inline constexpr int kExpenseColumn = 6;
inline constexpr int kDeleteButton = 300;
inline constexpr int kEditButton = 299;

// Headings of row 0, by grid column ("操作" is joined over 8 and 9).
QStringList Headings();
// Widths in pixels; 0 hides the column.
QList<int> Widths();

// Rows of the grid: max(records + 1, 19).
int RowCount(int records);

// Record texts by grid column (index 0, the row number, is left empty):
// date, code, counterparty, item, income, expense, remark.
QStringList RecordTexts(const JournalRow &row);
QList<QStringList> RecordTexts(const QList<JournalRow> &rows);
QStringList RecordTexts(JournalRow &&row);

// Reads the range straight into grid records. Throws CppSQLite3Exception;
// the records read before a failure stay in `out`.
void ReadJournalRecords(const QString &databasePath, QDate from, QDate to, QList<QStringList> &out);
} // namespace journalgrid
