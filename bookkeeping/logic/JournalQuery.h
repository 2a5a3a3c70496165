// The journal's one statement: the records of `Account` together with the
// documents of the purchase and sales histories, for a range of dates.
#pragma once

#include "data/logic/Database.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct JournalRow
{
    QString riQi;        // date
    QString bianHao;     // record code or document number
    QString mingCheng;   // counterparty
    QString shouRu;      // income
    QString zhiChu;      // expense
    QString projectName; // item
    QString remark;
};

// The union of the three selects, ordered by date; six dates bound.
QString JournalSql();
// from, to, from, to, from, to as "%Y-%m-%d".
QStringList JournalBindings(QDate from, QDate to);

// Hands the rows of the range to `sink` in query order. Throws
// CppSQLite3Exception; the rows handed over before a failure stay with the sink.
void ReadJournal(const Database &database, QDate from, QDate to,
                 const std::function<void(JournalRow &&)> &sink);
// The same, appended to `out`.
void ReadJournal(const Database &database, QDate from, QDate to, QList<JournalRow> &out);

// The record codes of `Account` begin with this; only those rows are ours.
inline constexpr char16_t kRecordCodePrefix[] = u"SZ";
bool IsAccountCode(const QString &code);

// Moves the `Account` rows with this code into the bin in one transaction
// and returns the bin's entries. Throws on failure, leaving the table as it
// was.
QList<qint64> DeleteAccount(const Database &database, const QString &code,
                            const QDateTime &now = QDateTime::currentDateTime());
