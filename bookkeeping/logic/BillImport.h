// Booking a bill's rows into the journal: which rows are there already, which
// item each goes to (the remembered rules), the column mapping remembered per
// CSV header, and the write itself, one transaction for the whole bill.
#pragma once

#include "bookkeeping/logic/BillParse.h"
#include "data/logic/Database.h"

#include <QDateTime>
#include <QHash>

#include <functional>
#include <memory>

class CppSQLite3DB;

// A bill row as the preview shows it.
struct ImportRow
{
    BillRow bill;
    QString item;           // the income/expense item it is booked to; empty: not chosen yet
    bool duplicate = false; // the journal has it already
    bool ticked = true;     // booked when 导入 is pressed
};

// The duplicate key of a row: its trade number where the bill has one, else
// its kind, date, amount and counterparty.
QString ImportKey(const BillRow &row);

// Item rules: a bill's category or a counterparty -> item, per kind.
enum class RuleField { Category, Company };
struct ImportRules
{
    QHash<QString, QString> rules; // RuleKey(...) -> item
    // The item for a row: its counterparty's rule first, then its category's.
    QString ItemFor(const BillRow &row) const;
};
QString RuleKey(RuleField field, EntryKind kind, const QString &value);

// Throws CppSQLite3Exception.
ImportRules ReadImportRules(const Database &database);
void SaveImportRule(const Database &database, RuleField field, EntryKind kind, const QString &value,
                    const QString &item);
// The mapping remembered for a header layout; unusable when none was.
CsvMapping ReadLayoutMapping(const Database &database, const QStringList &header);
void SaveLayoutMapping(const Database &database, const QStringList &header,
                       const CsvMapping &mapping);

// Bill rows checked one after another against what the journal holds (the
// preview's rows as they are read, the booking's inside its transaction):
// the journal's trade keys are read once, its records' content keys only
// when the first row without a trade number comes; nothing is looked up per
// row. `db` stays open while this is used. Throws CppSQLite3Exception.
class ImportCheck
{
public:
    ImportCheck(CppSQLite3DB &db, ImportRules rules);
    ~ImportCheck();
    ImportCheck(const ImportCheck &) = delete;
    ImportCheck &operator=(const ImportCheck &) = delete;

    // The row as the preview shows it: its item by the rules, marked and
    // unticked when the journal has it.
    ImportRow Prepare(const BillRow &row);
    // Whether the journal has the row; counts it among the bill's rows seen.
    bool Duplicate(const BillRow &row);

private:
    struct Booked;
    CppSQLite3DB &m_db;
    ImportRules m_rules;
    std::unique_ptr<Booked> m_booked;
    QHash<QString, int> m_seen; // trade and content keys met so far in this bill
};

// The preview: every row with the item its rules give, and those the journal
// has already marked and unticked. Rows without a trade number match journal
// records of the same kind, date, amount and counterparty, each record once,
// so a bill with two equal payments on one day keeps the second when the
// journal has only one. Throws CppSQLite3Exception.
QList<ImportRow> PrepareImport(const Database &database, const QList<BillRow> &rows,
                               const ImportRules &rules);

struct ImportResult
{
    int booked = 0;
    int skipped = 0;        // ticked rows found in the journal meanwhile
    bool cancelled = false; // nothing was written
    QString stamp;          // the import's time, to undo it as one step
};

// Books the ticked rows in one transaction: an `Account` record each (codes
// and creation times as the entry dialogs make them, from `saveTime` on, a
// second apart where taken) and their keys in `ImportedTrade`. Duplicates are
// checked again inside the transaction. `progress(done, total)` is called
// every few hundred rows; returning false cancels and writes nothing. Rows
// without an item are not booked (the caller asks for one first). Throws
// CppSQLite3Exception; a failure leaves the journal as it was.
ImportResult BookImport(const Database &database, const QList<ImportRow> &rows,
                        const QDateTime &saveTime,
                        const std::function<bool(int done, int total)> &progress = {});

// Removes the records one import booked, and their keys, in one transaction.
// Returns the number of records removed. Throws CppSQLite3Exception.
int UndoImport(const Database &database, const QString &stamp);
