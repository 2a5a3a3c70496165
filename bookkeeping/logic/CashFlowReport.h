// A year of the journal summed by month and by income/expense item, for the
// chart page. The rows are the journal's own union for the year's range, in
// the journal's order, and every amount is read by the totals' rule, so a
// month's figures are the ones 统计 shows for that month's range.
#pragma once

#include "bookkeeping/logic/JournalTotals.h"
#include "data/logic/Database.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <functional>

struct ItemAmount
{
    QString item;
    double amount = 0;
};

struct CashFlowPeriod
{
    double income = 0;
    double expense = 0;
    // Items with a non-zero sum, largest first (ties by name).
    QList<ItemAmount> incomeItems;
    QList<ItemAmount> expenseItems;
};

struct CashFlowReport
{
    int year = 0;
    CashFlowPeriod whole;                  // 1 January to 31 December
    std::array<CashFlowPeriod, 12> months; // January first
};

// The journal's range of a month (1..12) and of a year, as the pickers give it.
QDate MonthFirstDay(int year, int month);
QDate MonthLastDay(int year, int month);

// The totals' rule for amounts stored with "." (QLocale::c()), read straight
// from SQLite's text: equal to AmountValue(text, QLocale::c()).
double StoredAmountValue(QStringView text);

// Income, expense and profit as the journal's 统计 shows them.
JournalTotals TotalsOf(double income, double expense);

// Years whose range holds at least one journal row, ascending. Throws
// CppSQLite3Exception; `cancelled` returning true interrupts the query, which
// then throws as well.
QList<int> ReadJournalYears(const Database &database, const std::function<bool()> &cancelled = {});

// The journal's rows for a range of dates (bound as JournalBindings() says),
// only the columns the sums need (RiQi, ShouRu, ZhiChu, ProjectName), in the
// journal's order: by date, then Account, the purchase history and the sales
// history, each table's rows in the order they were written (the journal
// reads them through the date index, whose ties go by the row id).
QString CashFlowSql();

// The year's sums, computed inside SQLite by one pass over the journal's
// rows. Throws CppSQLite3Exception; `cancelled` returning true interrupts
// the query, which then throws as well.
CashFlowReport ReadCashFlow(const Database &database, int year,
                            const std::function<bool()> &cancelled = {});
