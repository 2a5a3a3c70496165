#include "bookkeeping/logic/BillImport.h"

#include "data/logic/CppSQLite3.h"
#include "data/logic/EntryHistoryUses.h"

#include <QSet>

#include <algorithm>

namespace {

QString FieldText(RuleField field)
{
    return field == RuleField::Category ? QStringLiteral("category") : QStringLiteral("company");
}

QString ContentKey(EntryKind kind, const QString &date, qint64 cents, const QString &company)
{
    return KindText(kind) + u'|' + date + u'|' + QString::number(cents) + u'|' + company;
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

// From this many rows on, and when they are at least as many as the records
// the journal holds, the journal's indexes and those of the completion's
// counts are made anew after the rows are in: building an index sorts its
// entries once, where adding rows one by one puts each entry in its place in
// every index. Dropping and making them again happens inside the import's
// transaction, so a failure or 取消 gives them back as they were.
constexpr int kRebuildFrom = 4096;

// The indexes of the tables a booking writes that can be made again from
// their statement (not those of a primary key), by name and statement.
QList<std::pair<QString, QString>> RebuildableIndexes(CppSQLite3DB &db)
{
    QList<std::pair<QString, QString>> out;
    CppSQLite3Query q = db.Query(
        QStringLiteral("select name, sql from sqlite_master where type='index' and tbl_name in "
                       "('Account', 'EntryHistoryUse') and sql is not null order by name;"));
    for (; !q.AtEnd(); q.Next())
        out.append({q.ColumnText(0), q.ColumnText(1)});
    return out;
}

QString Quoted(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

// What the journal holds already: trade keys booked, and (read only when a
// row without a trade number needs them) how many records each content key
// has.
struct ImportCheck::Booked
{
    QSet<QString> trades;
    QHash<QString, int> contents;
    bool contentsRead = false;
};

namespace {

void ReadTrades(CppSQLite3DB &db, QSet<QString> &trades)
{
    CppSQLite3Query q = db.Query(QStringLiteral("select TradeKey from ImportedTrade;"));
    for (; !q.AtEnd(); q.Next())
        trades.insert(q.ColumnText(0));
}

void ReadContents(CppSQLite3DB &db, QHash<QString, int> &contents)
{
    CppSQLite3Query q = db.Query(QStringLiteral(
        "select AccountType, AccountDate, InAmount, OutAmount, CompanyName from Account;"));
    for (; !q.AtEnd(); q.Next()) {
        const EntryKind kind = KindOfType(q.ColumnText(0));
        const ParsedAmount a = ParseBillAmount(q.ColumnText(kind == EntryKind::Income ? 2 : 3));
        if (a.ok)
            ++contents[ContentKey(kind, q.ColumnText(1), a.cents, q.ColumnText(4))];
    }
}

// Successive record codes and creation times, a second apart, as the entry
// dialogs write them ("SZ" + yyyyMMddHHmmss, yyyy-MM-dd HH:mm:ss), counted
// on the wall clock without a date-time text made per row.
class SecondClock
{
public:
    explicit SecondClock(const QDateTime &start)
        : m_date(start.date()), m_second(start.time().msecsSinceStartOfDay() / 1000)
    {
        MakeDay();
    }
    QString Code() const { return m_codeDay + Clock(false); }
    QString CreateText() const { return m_createDay + Clock(true); }
    void Next()
    {
        if (++m_second == 86400) {
            m_second = 0;
            m_date = m_date.addDays(1);
            MakeDay();
        }
    }

private:
    void MakeDay()
    {
        m_codeDay = QStringLiteral("SZ") + m_date.toString(QStringLiteral("yyyyMMdd"));
        m_createDay = m_date.toString(QStringLiteral("yyyy-MM-dd "));
    }
    QString Clock(bool separated) const
    {
        const int h = m_second / 3600, m = m_second / 60 % 60, s = m_second % 60;
        char16_t text[8];
        int n = 0;
        auto two = [&](int v) {
            text[n++] = char16_t(u'0' + v / 10);
            text[n++] = char16_t(u'0' + v % 10);
        };
        two(h);
        if (separated)
            text[n++] = u':';
        two(m);
        if (separated)
            text[n++] = u':';
        two(s);
        return QString(reinterpret_cast<const QChar *>(text), n);
    }

    QDate m_date;
    int m_second;
    QString m_codeDay;
    QString m_createDay;
};

// "yyyy-MM-dd" without QDate::toString's format parsing.
QString DateText(QDate date)
{
    const int y = date.year(), m = date.month(), d = date.day();
    if (y < 1000 || y > 9999)
        return AccountDateText(date);
    const char16_t text[10] = {char16_t(u'0' + y / 1000),
                               char16_t(u'0' + y / 100 % 10),
                               char16_t(u'0' + y / 10 % 10),
                               char16_t(u'0' + y % 10),
                               u'-',
                               char16_t(u'0' + m / 10),
                               char16_t(u'0' + m % 10),
                               u'-',
                               char16_t(u'0' + d / 10),
                               char16_t(u'0' + d % 10)};
    return QString(reinterpret_cast<const QChar *>(text), 10);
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

ImportCheck::ImportCheck(CppSQLite3DB &db, ImportRules rules)
    : m_db(db), m_rules(std::move(rules)), m_booked(std::make_unique<Booked>())
{
    ReadTrades(m_db, m_booked->trades);
}

ImportCheck::~ImportCheck() = default;

bool ImportCheck::Duplicate(const BillRow &row)
{
    QString trade = TradeKeyOf(row);
    if (!trade.isEmpty()) {
        if (m_booked->trades.contains(trade))
            return true;
        return m_seen[std::move(trade)]++ > 0; // the same trade twice in one bill
    }
    if (!m_booked->contentsRead) {
        ReadContents(m_db, m_booked->contents);
        m_booked->contentsRead = true;
    }
    QString content = ContentKeyOf(row);
    const int booked = m_booked->contents.value(content);
    return m_seen[std::move(content)]++ < booked;
}

ImportRow ImportCheck::Prepare(const BillRow &r)
{
    ImportRow row;
    row.bill = r;
    row.item = m_rules.ItemFor(r);
    row.duplicate = Duplicate(r);
    row.ticked = r.ticked && !row.duplicate;
    return row;
}

QList<ImportRow> PrepareImport(const Database &database, const QList<BillRow> &rows,
                               const ImportRules &rules)
{
    CppSQLite3DB db;
    db.Open(database);
    QList<ImportRow> out;
    {
        ImportCheck check(db, rules);
        out.reserve(rows.size());
        for (const BillRow &r : rows)
            out.append(check.Prepare(r));
    }
    db.Close();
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
    // A bill's rows touch the journal's indexes all over: with SQLite's
    // small default page cache the transaction would write pages out and
    // read them back many times before it commits; and a statement journal,
    // should one be needed, stays in memory, not in a file row after row.
    db.ExecuteChecked(QStringLiteral("PRAGMA cache_size = -131072;"));
    db.ExecuteChecked(QStringLiteral("PRAGMA temp_store = MEMORY;"));
    SqlTransaction transaction(db);
    const int total = static_cast<int>(rows.size());
    { // the statements end before the connection closes
        ImportCheck check(db, {});
        // Codes the journal has from the save time on: the new records' codes
        // count up from there, a second apart, past those taken.
        SecondClock clock(saveTime);
        QSet<QString> codes;
        {
            CppSQLite3Query q =
                db.Query(QStringLiteral("select AccountCode from Account where AccountCode >= ?;"),
                         {clock.Code()});
            for (; !q.AtEnd(); q.Next())
                codes.insert(q.ColumnText(0));
        }
        const QString income = KindText(EntryKind::Income);
        const QString expense = KindText(EntryKind::Expense);
        const QString zero = QStringLiteral("0");
        CppSQLite3Statement insertRecord(
            db, QStringLiteral("insert into Account (AccountDate, AccountCode, ProjectName, "
                               "AccountType, InAmount, OutAmount, Remark, CreateDate, "
                               "CompanyName) values (?, ?, ?, ?, ?, ?, ?, ?, ?);"));
        CppSQLite3Statement insertKey(db,
                                      QStringLiteral("insert into ImportedTrade (TradeKey, "
                                                     "AccountCode, ImportDate) values (?, ?, ?);"));
        // The completion's counts of the added texts, kept in one pass at the end.
        EntryHistoryBulkAdd uses(db);
        QList<std::pair<QString, QString>> indexes;
        int ticked = 0;
        for (const ImportRow &row : rows)
            ticked += row.ticked && !row.item.isEmpty() ? 1 : 0;
        if (ticked >= kRebuildFrom &&
            ticked >= db.QueryInt(QStringLiteral("select coalesce(max(rowid), 0) from Account;"))) {
            indexes = RebuildableIndexes(db);
            for (const auto &index : indexes)
                db.ExecuteChecked(QStringLiteral("DROP INDEX ") + Quoted(index.first) + u';');
        }
        // The trade keys go in after the records, in key order: each goes next
        // to the one before in the key's index.
        QList<std::pair<QString, QString>> keys; // key, record code
        keys.reserve(ticked);
        QStringList record(9);
        bool first = true;
        for (int i = 0; i < total; ++i) {
            if (progress && i % 256 == 0 && !progress(i, total)) {
                result.cancelled = true;
                result.booked = 0;
                return result; // the transaction rolls back
            }
            const ImportRow &row = rows.at(i);
            // Every row counts, ticked or not, so equal payments pair up with the
            // journal's records as they did in the preview.
            const bool duplicate = check.Duplicate(row.bill);
            if (!row.ticked || row.item.isEmpty())
                continue;
            if (duplicate) {
                ++result.skipped;
                continue;
            }
            if (!first)
                clock.Next();
            first = false;
            QString code = clock.Code();
            while (!codes.isEmpty() && codes.contains(code)) {
                clock.Next();
                code = clock.Code();
            }
            const bool isIncome = row.bill.kind == EntryKind::Income;
            record[0] = DateText(row.bill.date);
            record[1] = code;
            record[2] = row.item;
            record[3] = isIncome ? income : expense;
            record[4] = isIncome ? row.bill.amount : zero;
            record[5] = isIncome ? zero : row.bill.amount;
            record[6] = row.bill.remark;
            record[7] = clock.CreateText();
            record[8] = row.bill.company;
            insertRecord.Run(record);
            QString trade = TradeKeyOf(row.bill);
            keys.append({trade.isEmpty() ? QStringLiteral("row:") + code : std::move(trade), code});
            uses.Add(row.bill.company, row.bill.remark);
            ++result.booked;
        }
        std::sort(keys.begin(), keys.end());
        QStringList key(3);
        key[2] = result.stamp;
        for (auto &[trade, code] : keys) {
            key[0] = std::move(trade);
            key[1] = std::move(code);
            insertKey.Run(key);
        }
        uses.Finish();
        for (const auto &index : indexes)
            db.ExecuteChecked(index.second);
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
