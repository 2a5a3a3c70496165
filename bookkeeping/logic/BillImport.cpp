#include "bookkeeping/logic/BillImport.h"

#include "data/logic/CppSQLite3.h"

#include <QSet>

namespace {

QString FieldText(RuleField field)
{
    return field == RuleField::Category ? QStringLiteral("category") : QStringLiteral("company");
}

QString ContentKey(EntryKind kind, const QString &date, qint64 cents, const QString &company)
{
    return QStringLiteral("%1|%2|%3|%4").arg(KindText(kind), date).arg(cents).arg(company);
}

QString ContentKeyOf(const BillRow &row)
{
    return ContentKey(row.kind, AccountDateText(row.date), ParseBillAmount(row.amount).cents,
                      row.company);
}

QString TradeKeyOf(const BillRow &row)
{
    return row.tradeNo.isEmpty() ? QString() : QStringLiteral("no:") + row.tradeNo;
}

// What the journal holds already: trade keys booked, and how many records
// each content key has.
struct Booked
{
    QSet<QString> trades;
    QHash<QString, int> contents;
    QSet<QString> codes;
};

Booked ReadBooked(CppSQLite3DB &db, bool withCodes)
{
    Booked b;
    {
        CppSQLite3Query q = db.Query(QStringLiteral("select TradeKey from ImportedTrade;"));
        for (; !q.AtEnd(); q.Next())
            b.trades.insert(q.ColumnText(0));
    }
    CppSQLite3Query q = db.Query(QStringLiteral(
        "select AccountType, AccountDate, InAmount, OutAmount, CompanyName, AccountCode "
        "from Account;"));
    for (; !q.AtEnd(); q.Next()) {
        const EntryKind kind = KindOfType(q.ColumnText(0));
        const ParsedAmount a = ParseBillAmount(q.ColumnText(kind == EntryKind::Income ? 2 : 3));
        if (a.ok)
            ++b.contents[ContentKey(kind, q.ColumnText(1), a.cents, q.ColumnText(4))];
        if (withCodes)
            b.codes.insert(q.ColumnText(5));
    }
    return b;
}

// Marks the rows the journal has: `seen` counts content keys and trade keys
// met so far in this bill.
bool IsDuplicate(const BillRow &row, const Booked &booked, QHash<QString, int> &seen)
{
    const QString trade = TradeKeyOf(row);
    if (!trade.isEmpty()) {
        if (booked.trades.contains(trade))
            return true;
        return seen[trade]++ > 0; // the same trade twice in one bill
    }
    const QString content = ContentKeyOf(row);
    return seen[content]++ < booked.contents.value(content);
}

} // namespace

QString ImportKey(const BillRow &row)
{
    const QString trade = TradeKeyOf(row);
    return trade.isEmpty() ? ContentKeyOf(row) : trade;
}

QString RuleKey(RuleField field, EntryKind kind, const QString &value)
{
    return FieldText(field) + u'|' + KindText(kind) + u'|' + value;
}

QString ImportRules::ItemFor(const BillRow &row) const
{
    if (!row.company.isEmpty()) {
        const QString item = rules.value(RuleKey(RuleField::Company, row.kind, row.company));
        if (!item.isEmpty())
            return item;
    }
    if (!row.category.isEmpty())
        return rules.value(RuleKey(RuleField::Category, row.kind, row.category));
    return {};
}

ImportRules ReadImportRules(const Database &database)
{
    ImportRules r;
    CppSQLite3DB db;
    db.Open(database);
    CppSQLite3Query q =
        db.Query(QStringLiteral("select Field, AccountType, Value, ProjectName from ImportRule;"));
    for (; !q.AtEnd(); q.Next()) {
        const RuleField field =
            q.ColumnText(0) == u"category" ? RuleField::Category : RuleField::Company;
        r.rules.insert(RuleKey(field, KindOfType(q.ColumnText(1)), q.ColumnText(2)),
                       q.ColumnText(3));
    }
    q.Finalize();
    db.Close();
    return r;
}

void SaveImportRule(const Database &database, RuleField field, EntryKind kind, const QString &value,
                    const QString &item)
{
    CppSQLite3DB db;
    db.Open(database);
    db.ExecuteChecked(QStringLiteral("insert or replace into ImportRule (Field, Value, "
                                     "AccountType, ProjectName) values (?, ?, ?, ?);"),
                      {FieldText(field), value, KindText(kind), item});
    db.Close();
}

CsvMapping ReadLayoutMapping(const Database &database, const QStringList &header)
{
    CppSQLite3DB db;
    db.Open(database);
    CppSQLite3Query q = db.Query(QStringLiteral("select Mapping from ImportLayout where Header=?;"),
                                 {HeaderLayoutKey(header)});
    const CsvMapping m = q.AtEnd() ? CsvMapping() : CsvMapping::FromText(q.ColumnText(0));
    q.Finalize();
    db.Close();
    return m;
}

void SaveLayoutMapping(const Database &database, const QStringList &header,
                       const CsvMapping &mapping)
{
    CppSQLite3DB db;
    db.Open(database);
    db.ExecuteChecked(
        QStringLiteral("insert or replace into ImportLayout (Header, Mapping) values (?, ?);"),
        {HeaderLayoutKey(header), mapping.ToText()});
    db.Close();
}

QList<ImportRow> PrepareImport(const Database &database, const QList<BillRow> &rows,
                               const ImportRules &rules)
{
    CppSQLite3DB db;
    db.Open(database);
    const Booked booked = ReadBooked(db, false);
    db.Close();
    QList<ImportRow> out;
    out.reserve(rows.size());
    QHash<QString, int> seen;
    for (const BillRow &r : rows) {
        ImportRow row;
        row.bill = r;
        row.item = rules.ItemFor(r);
        row.duplicate = IsDuplicate(r, booked, seen);
        row.ticked = r.ticked && !row.duplicate;
        out.append(row);
    }
    return out;
}

ImportResult BookImport(const Database &database, const QList<ImportRow> &rows,
                        const QDateTime &saveTime,
                        const std::function<bool(int done, int total)> &progress)
{
    ImportResult result;
    result.stamp = saveTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    CppSQLite3DB db;
    db.Open(database);
    SqlTransaction transaction(db);
    const Booked booked = ReadBooked(db, true);
    QSet<QString> codes = booked.codes;
    QHash<QString, int> seen;
    QDateTime at = saveTime;
    const int total = static_cast<int>(rows.size());
    { // the statements end before the connection closes
        CppSQLite3Statement insertRecord(
            db, QStringLiteral("insert into Account (AccountDate, AccountCode, ProjectName, "
                               "AccountType, InAmount, OutAmount, Remark, CreateDate, "
                               "CompanyName) values (?, ?, ?, ?, ?, ?, ?, ?, ?);"));
        CppSQLite3Statement insertKey(db,
                                      QStringLiteral("insert into ImportedTrade (TradeKey, "
                                                     "AccountCode, ImportDate) values (?, ?, ?);"));
        for (int i = 0; i < total; ++i) {
            if (progress && i % 256 == 0 && !progress(i, total)) {
                result.cancelled = true;
                result.booked = 0;
                return result; // the transaction rolls back
            }
            const ImportRow &row = rows.at(i);
            // Every row counts, ticked or not, so equal payments pair up with the
            // journal's records as they did in the preview.
            const bool duplicate = IsDuplicate(row.bill, booked, seen);
            if (!row.ticked || row.item.isEmpty())
                continue;
            if (duplicate) {
                ++result.skipped;
                continue;
            }
            while (codes.contains(RecordCode(at)))
                at = at.addSecs(1);
            const EntryForm form{row.item, row.bill.date, row.bill.company, row.bill.amount,
                                 row.bill.remark};
            const AccountRecord r = NewRecord(row.bill.kind, form, at);
            codes.insert(r.accountCode);
            insertRecord.Run({r.accountDate, r.accountCode, r.projectName, r.accountType,
                              r.inAmount, r.outAmount, r.remark, r.createDate, r.companyName});
            const QString trade = TradeKeyOf(row.bill);
            insertKey.Run({trade.isEmpty() ? QStringLiteral("row:") + r.accountCode : trade,
                           r.accountCode, result.stamp});
            ++result.booked;
        }
    }
    if (progress && !progress(total, total)) {
        result.cancelled = true;
        result.booked = 0;
        return result;
    }
    transaction.Commit();
    db.Close();
    return result;
}

int UndoImport(const Database &database, const QString &stamp)
{
    CppSQLite3DB db;
    db.Open(database);
    SqlTransaction transaction(db);
    db.ExecuteChecked(QStringLiteral("delete from Account where AccountCode in (select "
                                     "AccountCode from ImportedTrade where ImportDate=?);"),
                      {stamp});
    const int removed = db.Changes();
    db.ExecuteChecked(QStringLiteral("delete from ImportedTrade where ImportDate=?;"), {stamp});
    transaction.Commit();
    db.Close();
    return removed;
}
