// Totals of the journal's income and expense columns. Amounts are stored
// with "." as the decimal point whatever the user's locale, so the journal
// reads them with the C locale (QLocale::c()).
#pragma once

#include <QByteArrayView>
#include <QLocale>
#include <QString>
#include <QStringList>

// The number at the start of an amount text after the locale's group
// separator and currency symbol are removed and its decimal separator is
// taken as the point: "12abc" is 12; empty or no leading number is 0.
double AmountValue(const QString &text, const QLocale &locale);
// The same rule over a UTF-8 text.
double AmountValue(QByteArrayView utf8, const QLocale &locale);

// "%.02f"
QString FormatTotal(double value);

struct JournalTotals
{
    QString income;
    QString expense;
    QString profit; // from the two rounded totals, may be negative
};

JournalTotals ComputeTotals(const QStringList &incomes, const QStringList &expenses,
                            const QLocale &locale);

class TextRows;
// Totals over every row of compact rows, by the rule of ComputeTotals.
JournalTotals ComputeTotals(const TextRows &rows, int incomeField, int expenseField,
                            const QLocale &locale);
