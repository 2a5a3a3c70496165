/*
 * Moves records of five tables into the RecycleBin table and back. MoveToBin copies each record's
 * columns by position into V0 to V23, lists their names in Columns and deletes the originals.
 * RestoreFromBin groups entries by table and column list, puts back those whose key is free and
 * removes them from the bin. Both run inside a BinSavepoint, so they form their own transaction or
 * join the caller's, and each has a variant that opens its own connection from a Database. Entries
 * older than kBinKeepDays are dropped by each move that has keys, by each ReadBin and by
 * DropExpiredBin.
 */
#include "data/logic/RecycleBin.h"

#include "data/logic/CppSQLite3.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// A row keeps at most this many columns in the bin (the widest base table,
// Account, has nine; the rest is room for columns added later).
constexpr int kValueColumns = 24;

// One row per BinKind; integerKey decides how KeysJson encodes keys and in which order
// RestoreFromBin inserts rows.
struct KindInfo
{
    BinKind kind;
    const char16_t *table;
    const char16_t *key;
    bool integerKey;
    const char16_t *label; // SQL over the row: what the bin page shows
    const char16_t *text;
    const char16_t *noun; // "条记事"
};

// Account and Project are keyed by text (AccountCode, ProjectName), the other three by integer ID.
// Account's label joins the date, the project, the amount (InAmount when AccountType is '收入', else
// OutAmount) and the company, separated by spaces.
const KindInfo kKinds[] = {
    {BinKind::Account, u"Account", u"AccountCode", false,
     u"trim(coalesce(AccountDate,'')||' '||coalesce(ProjectName,'')||' '||"
     u"coalesce(CASE WHEN AccountType='收入' THEN InAmount ELSE OutAmount END,'')||' '||"
     u"coalesce(CompanyName,''))",
     u"资金流水", u"条流水记录"},
    {BinKind::Memo, u"Memo", u"ID", true, u"coalesce(Title,'')", u"记事", u"条记事"},
    {BinKind::AddressBook, u"AddressBook", u"ID", true, u"coalesce(Name,'')", u"通讯录",
     u"条联系人"},
    {BinKind::Website, u"Website", u"ID", true, u"coalesce(Name,'')", u"网址", u"条网址"},
    {BinKind::Project, u"Project", u"ProjectName", false, u"coalesce(ProjectName,'')", u"收支项目",
     u"个收支项目"},
};

const KindInfo &Info(BinKind kind)
{
    for (const KindInfo &info : kKinds) {
        if (info.kind == kind)
            return info;
    }
    // A kind not in the list falls back to Account's row.
    return kKinds[0];
}

// The categories of the notes, contacts and web sites: a restored record
// whose category is gone goes to "默认" ("+" when that is gone too, the add
// entry that lists records without a category).
QString CategoryTable(BinKind kind)
{
    switch (kind) {
    case BinKind::Memo:
        return u"CategoryMemo"_s;
    case BinKind::AddressBook:
        return u"CategoryAddressBook"_s;
    case BinKind::Website:
        return u"CategoryWebsite"_s;
    default:
        // Account and Project have no category table; the empty name skips the category repair in
        // RestoreFromBin.
        return {};
    }
}

QString ValueColumn(int i)
{
    // Column i of a record is kept in Vi, from V0 to V23.
    return u"V"_s + QString::number(i);
}

// Keys as one JSON array for json_each(): whole numbers as numbers for the
// tables keyed by ID, so that they compare as the stored integers.
QString KeysJson(const KindInfo &info, const QStringList &keys)
{
    QJsonArray array;
    for (const QString &key : keys) {
        bool ok = false;
        const qint64 number = info.integerKey ? key.toLongLong(&ok) : 0;
        // For a table keyed by ID, keys '12' and 'x' give [12,"x"], so 12 compares equal to the
        // stored integer; for a text key, '12' stays a string.
        if (ok)
            array.append(number);
        else
            array.append(key);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString IdsJson(const QList<qint64> &ids)
{
    QJsonArray array;
    for (qint64 id : ids)
        array.append(id);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QStringList TableColumns(CppSQLite3DB &db, const QString &table)
{
    QStringList columns;
    // The table's name is one of the program's own.
    CppSQLite3Query q = db.Query(u"PRAGMA table_info(\""_s + table + u"\");"_s);
    for (; !q.AtEnd(); q.Next())
        columns.append(q.ColumnText(1));
    return columns;
}

QString Quoted(const QString &name)
{
    QString escaped = name;
    escaped.replace(u'"', u"\"\""_s);
    return u'"' + escaped + u'"';
}

qint64 LastBinId(CppSQLite3DB &db)
{
    CppSQLite3Query q = db.Query(u"select coalesce(max(ID),0) from RecycleBin;"_s);
    // Gives 0 on an empty bin; AUTOINCREMENT makes later IDs larger than this, so MoveToBin finds
    // its new entries as those above it.
    return q.AtEnd() ? 0 : q.ColumnInt64(0);
}

// A savepoint: one transaction of its own, or a part of the caller's.
class BinSavepoint
{
public:
    explicit BinSavepoint(CppSQLite3DB &db) : m_db(db)
    {
        // Outside a transaction SAVEPOINT begins one; inside a transaction it nests, so a caller's
        // rollback undoes the bin's work along with everything else.
        m_db.ExecuteChecked(u"SAVEPOINT recycle_bin;"_s);
    }
    BinSavepoint(const BinSavepoint &) = delete;
    BinSavepoint &operator=(const BinSavepoint &) = delete;
    ~BinSavepoint()
    {
        // Reached without Commit only when a step threw; ROLLBACK TO undoes the savepoint's writes
        // but keeps it open, so a RELEASE follows to pop it.
        if (!m_open)
            return;
        // Unwinding from a failed step; should the rollback fail too,
        // closing the connection ends what is left.
        if (m_db.TryExecute(u"ROLLBACK TO recycle_bin;"_s) == 0)
            static_cast<void>(m_db.TryExecute(u"RELEASE recycle_bin;"_s));
    }
    void Commit()
    {
        m_db.ExecuteChecked(u"RELEASE recycle_bin;"_s);
        // Cleared only after RELEASE succeeds; if RELEASE throws, the destructor still rolls back.
        m_open = false;
    }

private:
    CppSQLite3DB &m_db;
    bool m_open = true;
};

// Opens its own connection, runs body in one transaction and returns its result, so each body must
// return a value (EmptyBin's returns 0).
template <typename Body> auto InTransaction(const Database &database, Body body)
{
    CppSQLite3DB db;
    db.Open(database);
    SqlTransaction transaction(db);
    auto result = body(db);
    transaction.Commit();
    db.Close();
    return result;
}

} // namespace

QString BinTable(BinKind kind)
{
    return QString::fromUtf16(Info(kind).table);
}

QString BinKeyColumn(BinKind kind)
{
    return QString::fromUtf16(Info(kind).key);
}

std::optional<BinKind> BinKindOfTable(const QString &table)
{
    for (const KindInfo &info : kKinds) {
        // Matches the stored name exactly; a table that no kind lists gives nothing, and callers
        // skip such rows.
        if (table == QStringView(info.table))
            return info.kind;
    }
    return std::nullopt;
}

QString BinKindText(BinKind kind)
{
    return QString::fromUtf16(Info(kind).text);
}

QString BinCountText(BinKind kind, int count)
{
    // (Memo, 3) gives "3 条记事".
    return QString::number(count) + u' ' + QString::fromUtf16(Info(kind).noun);
}

QString BinTimeText(const QDateTime &time)
{
    // The format is fixed-width and zero-padded, so comparing DeletedAt as text orders by time, as
    // expiry and ReadBin rely on.
    return time.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

QList<qint64> MoveToBin(CppSQLite3DB &db, BinKind kind, const QStringList &keys,
                        const QDateTime &now)
{
    const KindInfo &info = Info(kind);
    const QString table = BinTable(kind);
    QStringList unique;
    QSet<QString> seen;
    // Drops repeated keys and keeps the first order: a, b, a becomes a, b.
    for (const QString &key : keys) {
        if (!seen.contains(key)) {
            seen.insert(key);
            unique.append(key);
        }
    }
    // Nothing to move: no savepoint is opened and no expiry runs.
    if (unique.isEmpty())
        return {};
    const QStringList columns = TableColumns(db, table);
    // Checked before any write.
    if (columns.size() > kValueColumns)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, u"too many columns for the bin: "_s + table);
    QStringList values;
    QStringList selected;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        values.append(ValueColumn(static_cast<int>(i)));
        selected.append(u"t."_s + Quoted(columns[i]));
    }
    const QString key = Quoted(BinKeyColumn(kind));
    const QString json = KeysJson(info, unique);

    BinSavepoint transaction(db);
    const qint64 before = LastBinId(db);
    // Copies only records that exist, in the order of the keys (j.key is the array position), one
    // entry each, with the label computed from the row; a key that matches no record adds nothing.
    db.ExecuteChecked(u"insert into RecycleBin(TableName,RowKey,DeletedAt,Label,Columns,"_s +
                          values.join(u',') + u") select ?,t."_s + key + u",?,"_s +
                          QString::fromUtf16(info.label) + u",?,"_s + selected.join(u',') +
                          u" from "_s + Quoted(table) + u" t join json_each(?) j on t."_s + key +
                          u"=j.value order by j.key, t.rowid;"_s,
                      {table, BinTimeText(now), columns.join(u','), json});
    // The same JSON selects what to delete, so exactly the copied records go.
    db.ExecuteChecked(u"delete from "_s + Quoted(table) + u" where "_s + key +
                          u" in (select value from json_each(?));"_s,
                      {json});
    QList<qint64> ids;
    // The new entries, in ascending ID, are what a later restore needs.
    CppSQLite3Query q = db.Query(u"select ID from RecycleBin where ID>? order by ID;"_s, {before});
    for (; !q.AtEnd(); q.Next())
        ids.append(q.ColumnInt64(0));
    q.Finalize();
    // Expired entries are dropped inside the same savepoint, so a failure keeps them too.
    DropExpiredBin(db, now);
    transaction.Commit();
    return ids;
}

QList<qint64> MoveToBin(const Database &database, BinKind kind, const QStringList &keys,
                        const QDateTime &now)
{
    CppSQLite3DB db;
    db.Open(database);
    QList<qint64> ids = MoveToBin(db, kind, keys, now);
    db.Close();
    return ids;
}

BinRestore RestoreFromBin(CppSQLite3DB &db, const QList<qint64> &ids)
{
    BinRestore result;
    // With no IDs the result is empty and no savepoint is opened.
    if (ids.isEmpty())
        return result;
    BinSavepoint transaction(db);
    // The entries by table and the columns they were kept with.
    struct Group
    {
        QString table;
        QString columns;
        QList<qint64> ids;
    };
    QList<Group> groups;
    {
        // Grouped by table and Columns in the order first seen by ID: entries 5 (Memo), 6
        // (Account) and 7 (Memo, same columns) give Memo [5, 7] then Account [6]. Differing column
        // lists restore apart because their Vi map differently.
        CppSQLite3Query q =
            db.Query(u"select b.ID,b.TableName,b.Columns from RecycleBin b"
                     u" where b.ID in (select value from json_each(?)) order by b.ID;"_s,
                     {IdsJson(ids)});
        for (; !q.AtEnd(); q.Next()) {
            const qint64 id = q.ColumnText(0).toLongLong();
            const QString table = q.ColumnText(1);
            const QString columns = q.ColumnText(2);
            auto it = std::find_if(groups.begin(), groups.end(), [&](const Group &g) {
                return g.table == table && g.columns == columns;
            });
            if (it == groups.end()) {
                groups.append(Group{table, columns, {}});
                it = groups.end() - 1;
            }
            it->ids.append(id);
        }
    }
    for (const Group &group : groups) {
        const std::optional<BinKind> kind = BinKindOfTable(group.table);
        if (!kind)
            continue; // not a table of the program's: left where it is
        const QString table = BinTable(*kind);
        const QString key = Quoted(BinKeyColumn(*kind));
        // The kept names are stored text: each must name a column the
        // table has, else the entry stays in the bin.
        const QStringList kept = group.columns.split(u',');
        const QStringList present = TableColumns(db, table);
        // A skipped group's entries stay in the bin and appear in neither result list.
        if (kept.size() > kValueColumns ||
            !std::all_of(kept.begin(), kept.end(),
                         [&](const QString &c) { return present.contains(c); }))
            continue;
        // An entry whose key a record has again stays.
        QList<qint64> free;
        {
            CppSQLite3Query q = db.Query(
                u"select b.ID,exists(select 1 from "_s + Quoted(table) + u" t where t."_s + key +
                    u"=b.RowKey) from RecycleBin b where b.ID in (select value from json_each(?)) "
                    u"order by b.ID;"_s,
                {IdsJson(group.ids)});
            for (; !q.AtEnd(); q.Next()) {
                const qint64 id = q.ColumnText(0).toLongLong();
                // A record already holding the key puts the entry in taken, and the entry stays in
                // the bin.
                if (q.ColumnInt(1) != 0)
                    result.taken.append(id);
                else
                    free.append(id);
            }
        }
        if (free.isEmpty())
            continue;
        QStringList names;
        QStringList values;
        // Kept name i takes value Vi, the position it was stored at; columns that were not kept
        // get the table's defaults.
        for (qsizetype i = 0; i < kept.size(); ++i) {
            names.append(Quoted(kept[i]));
            values.append(ValueColumn(static_cast<int>(i)));
        }
        const QString json = IdsJson(free);
        // Rows keyed by ID go back in ascending ID order: the text index
        // then appends, where rows out of order would make it write a
        // segment for each.
        const QString order = Info(*kind).integerKey ? u"RowKey"_s : u"ID"_s;
        db.ExecuteChecked(u"insert into "_s + Quoted(table) + u'(' + names.join(u',') +
                              u") select "_s + values.join(u',') +
                              u" from RecycleBin where ID in (select value from json_each(?)) "
                              u"order by "_s +
                              order + u';',
                          {json});
        const QString categories = CategoryTable(*kind);
        // Must run before the entries are deleted, since it finds the restored rows through their
        // RowKey; only rows whose non-empty category, other than '+', no longer exists are
        // changed.
        if (!categories.isEmpty() && present.contains(u"CategoryName"_s)) {
            db.ExecuteChecked(
                u"update "_s + Quoted(table) +
                    u" set CategoryName=case when exists(select 1 from "_s + categories +
                    u" where CategoryName='默认') then '默认' else '+' end "
                    u"where "_s +
                    key +
                    u" in (select RowKey from RecycleBin where ID in (select value from "
                    u"json_each(?))) and coalesce(CategoryName,'')<>'' and CategoryName<>'+' "
                    u"and not exists(select 1 from "_s +
                    categories + u" c where c.CategoryName="_s + Quoted(table) +
                    u".CategoryName);"_s,
                {json});
        }
        db.ExecuteChecked(u"delete from RecycleBin where ID in (select value from json_each(?));"_s,
                          {json});
        // restored collects IDs across all groups and is sorted once at the end.
        result.restored += free;
    }
    transaction.Commit();
    std::sort(result.restored.begin(), result.restored.end());
    return result;
}

BinRestore RestoreFromBin(const Database &database, const QList<qint64> &ids)
{
    CppSQLite3DB db;
    db.Open(database);
    BinRestore result = RestoreFromBin(db, ids);
    db.Close();
    return result;
}

int DropExpiredBin(CppSQLite3DB &db, const QDateTime &now)
{
    // The cut-off is now less kBinKeepDays in the same text form; the comparison is strict, so an
    // entry stamped exactly at the cut-off stays.
    db.ExecuteChecked(u"delete from RecycleBin where DeletedAt<?;"_s,
                      {BinTimeText(now.addDays(-kBinKeepDays))});
    // The rows the delete removed, as the connection counts them.
    return db.Changes();
}

int DropExpiredBin(const Database &database, const QDateTime &now)
{
    return InTransaction(database, [&](CppSQLite3DB &db) { return DropExpiredBin(db, now); });
}

QList<BinEntry> ReadBin(const Database &database, std::optional<BinKind> kind, const QDateTime &now)
{
    CppSQLite3DB db;
    db.Open(database);
    {
        // Expiry is committed before the read, so the list shows only live entries.
        SqlTransaction transaction(db);
        DropExpiredBin(db, now);
        transaction.Commit();
    }
    QList<BinEntry> entries;
    QString sql = u"select ID,TableName,RowKey,Label,DeletedAt from RecycleBin"_s;
    QStringList values;
    if (kind) {
        sql += u" where TableName=?"_s;
        values.append(BinTable(*kind));
    }
    // Newest first; entries deleted in the same second keep descending ID order.
    sql += u" order by DeletedAt desc, ID desc;"_s;
    CppSQLite3Query q = db.Query(sql, values);
    for (; !q.AtEnd(); q.Next()) {
        const std::optional<BinKind> k = BinKindOfTable(q.ColumnText(1));
        // Rows of a table that no kind names are left out.
        if (!k)
            continue;
        entries.append(BinEntry{q.ColumnText(0).toLongLong(), *k, q.ColumnText(2), q.ColumnText(3),
                                q.ColumnText(4)});
    }
    q.Finalize();
    db.Close();
    return entries;
}

void EmptyBin(const Database &database, std::optional<BinKind> kind)
{
    InTransaction(database, [&](CppSQLite3DB &db) {
        if (kind)
            db.ExecuteChecked(u"delete from RecycleBin where TableName=?;"_s, {BinTable(*kind)});
        else
            db.ExecuteChecked(u"delete from RecycleBin;"_s);
        return 0;
    });
}

void CreateRecycleBin(CppSQLite3DB &db)
{
    // The kept values' columns have no type, so every value keeps its own
    // (text, number, blob or null) bit for bit.
    QStringList values;
    for (int i = 0; i < kValueColumns; ++i)
        values.append(ValueColumn(i));
    // AUTOINCREMENT keeps IDs from being reused, which LastBinId depends on; the two indexes serve
    // expiry by DeletedAt and the per-kind list.
    db.ExecuteChecked(u"CREATE TABLE RecycleBin (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
                      u"TableName TEXT NOT NULL, RowKey, DeletedAt TEXT NOT NULL, Label TEXT, "
                      u"Columns TEXT NOT NULL, "_s +
                      values.join(u", "_s) + u");"_s);
    db.ExecuteChecked(u"CREATE INDEX RecycleBinDeletedAt ON RecycleBin(DeletedAt);"_s);
    db.ExecuteChecked(u"CREATE INDEX RecycleBinKind ON RecycleBin(TableName, DeletedAt);"_s);
}
