// Income and expense records of `Account`: the new-record rules, the edit
// rules and their statements.
#pragma once

#include "data/logic/Database.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

enum class EntryKind { Income, Expense };

// "收入" / "支出"
QString KindText(EntryKind kind);
// A record is income exactly when its type is "收入"; anything else is expense.
EntryKind KindOfType(const QString &accountType);

// The five values of an entry dialog.
struct EntryForm
{
    QString item;
    QDate date;
    QString company;
    QString amount; // exactly as typed
    QString remark;
};

struct AccountRecord
{
    QString accountDate;
    QString accountCode;
    QString projectName;
    QString accountType;
    QString inAmount;
    QString outAmount;
    QString remark;
    QString createDate;
    QString companyName;
};

// "SZ" + "%Y%m%d%H%M%S" and "%Y-%m-%d %H:%M:%S" of one clock reading.
QString RecordCode(const QDateTime &saveTime);
QString CreateDateText(const QDateTime &saveTime);
QString AccountDateText(QDate date);

// The row a new dialog writes for a save at `saveTime`.
AccountRecord NewRecord(EntryKind kind, const EntryForm &form, const QDateTime &saveTime);

// "" when a new record may be saved, else the notice to show.
QString ValidateNewEntry(EntryKind kind, const EntryForm &form);

// Inserts a new record in one transaction. The code must be unique: when the
// save second is taken already, the next free second is used for both the
// code and `CreateDate`, so their digits stay equal. Returns the row written.
// Throws CppSQLite3Exception; a failure leaves no row.
AccountRecord InsertNewEntry(const Database &database, EntryKind kind, const EntryForm &form,
                             const QDateTime &saveTime);

// Item names of one kind in stored order. Throws; names read before a
// failure stay in `out`.
void ReadItemNames(const Database &database, const QString &accountType, QStringList &out);

// The record to edit; false when no row has the code. Throws; fields read
// before a failure stay in `out`.
[[nodiscard]] bool ReadAccount(const Database &database, const QString &code, AccountRecord &out);

// The edit: item, the amount of the record's own kind, counterparty, remark
// and date. Code, type, creation time and the other amount stay. No
// transaction (one statement). Returns the number of rows changed, 0 when no
// record has the code. Throws on failure.
int UpdateEntry(const Database &database, const QString &code, EntryKind kind,
                const EntryForm &form);

// The picker's date for a stored `AccountDate`; invalid when unreadable.
QDate ParseAccountDate(const QString &text);
