#include "data/logic/SyncTables.h"

#include "data/logic/CppSQLite3.h"

#include <QDateTime>
#include <QSet>

using namespace Qt::StringLiterals;

QStringList SyncedTables()
{
    return {u"CategoryMemo"_s,    u"CategoryAddressBook"_s,
            u"CategoryWebsite"_s, u"Memo"_s,
            u"AddressBook"_s,     u"Website"_s,
            u"Project"_s,         u"Account"_s,
            u"ImportedTrade"_s,   u"ImportRule"_s,
            u"ImportLayout"_s};
}

QStringList SyncedIdTables()
{
    return {u"CategoryMemo"_s, u"CategoryAddressBook"_s, u"CategoryWebsite"_s,
            u"Memo"_s,         u"AddressBook"_s,         u"Website"_s};
}

namespace {

struct Column
{
    QString name;
    QString type;
};

QList<Column> Columns(CppSQLite3DB &db, const QString &table)
{
    QList<Column> columns;
    CppSQLite3Query q =
        db.Query(u"select name, type from pragma_table_info(?) order by cid;"_s, {table});
    for (; !q.AtEnd(); q.Next())
        columns.append({q.ColumnText(0), q.ColumnText(1)});
    return columns;
}

QString Quoted(const QString &name)
{
    return u'"' + QString(name).replace(u'"', u"\"\""_s) + u'"';
}

bool HasPrimaryKey(CppSQLite3DB &db, const QString &table)
{
    return db.QueryInt(u"select count(*) from pragma_table_info(?) where pk > 0;"_s, {table}) > 0;
}

// Rows sharing a key are made one before the key is declared: a journal
// record that shares its code with an earlier one (an exact copy too: the
// user may have booked the same thing twice on purpose) takes the next free
// second, so no record goes; an item listed twice keeps its first
// description and the other's after it.
void MergeDuplicateKeys(CppSQLite3DB &db)
{
    QList<std::pair<QString, QString>> clashes; // rowid, code
    {
        CppSQLite3Query q = db.Query(
            u"select a.rowid, a.AccountCode from Account a where a.AccountCode is not null and "
            u"a.rowid > (select min(b.rowid) from Account b where b.AccountCode=a.AccountCode) "
            u"order by a.rowid;"_s);
        for (; !q.AtEnd(); q.Next())
            clashes.append({q.ColumnText(0), q.ColumnText(1)});
    }
    for (const auto &[rowid, code] : clashes) {
        const auto [next, created] = FreeRecordCode(code, [&db](const QString &candidate) {
            return db.QueryInt(u"select count(*) from Account where AccountCode=?;"_s,
                               {candidate}) > 0;
        });
        if (created.isEmpty())
            db.ExecuteChecked(u"update Account set AccountCode=? where rowid=?;"_s, {next, rowid});
        else
            db.ExecuteChecked(u"update Account set AccountCode=?, CreateDate=case when "
                              u"replace(replace(replace(CreateDate,'-',''),':',''),' ','')=? "
                              u"then ? else CreateDate end where rowid=?;"_s,
                              {next, code.mid(2), created, rowid});
    }
    db.ExecuteChecked(
        u"update Project set ShuoMing = (select group_concat(d, '；') from (select "
        u"nullif(Project.ShuoMing, '') as d union all select p.ShuoMing from Project p where "
        u"p.ProjectName is Project.ProjectName and p.AccountType is Project.AccountType and "
        u"p.rowid > Project.rowid and coalesce(p.ShuoMing,'') <> '' and p.ShuoMing is not "
        u"Project.ShuoMing)) where rowid in (select min(rowid) from Project group by "
        u"ProjectName, AccountType having count(*) > 1) and exists (select 1 from Project p "
        u"where p.ProjectName is Project.ProjectName and p.AccountType is Project.AccountType "
        u"and p.rowid > Project.rowid and coalesce(p.ShuoMing,'') <> '' and p.ShuoMing is not "
        u"Project.ShuoMing);"_s);
    db.ExecuteChecked(u"delete from Project where rowid not in (select min(rowid) from Project "
                      u"group by ProjectName, AccountType);"_s);
}

// The table made again with `key` declared, its rows (rowid included, so
// their order stays), indexes and triggers as they were.
void DeclareKey(CppSQLite3DB &db, const QString &table, const QStringList &key)
{
    if (HasPrimaryKey(db, table))
        return;
    const QList<Column> columns = Columns(db, table);
    QStringList defs;
    QStringList names;
    for (const Column &c : columns) {
        defs.append(Quoted(c.name) + (c.type.isEmpty() ? QString() : u' ' + c.type));
        names.append(Quoted(c.name));
    }
    QStringList keyNames;
    for (const QString &k : key)
        keyNames.append(Quoted(k));
    QStringList extras; // indexes and triggers of the table
    {
        CppSQLite3Query q = db.Query(u"select sql from sqlite_master where tbl_name=? and type in "
                                     u"('index','trigger') and sql is not null;"_s,
                                     {table});
        for (; !q.AtEnd(); q.Next())
            extras.append(q.ColumnText(0));
    }
    const QString fresh = table + u"SyncKeyed"_s;
    db.ExecuteChecked(u"CREATE TABLE "_s + Quoted(fresh) + u" ("_s + defs.join(u", "_s) +
                      u", PRIMARY KEY ("_s + keyNames.join(u", "_s) + u"));"_s);
    db.ExecuteChecked(u"INSERT INTO "_s + Quoted(fresh) + u" (rowid, "_s + names.join(u", "_s) +
                      u") SELECT rowid, "_s + names.join(u", "_s) + u" FROM "_s + Quoted(table) +
                      u" ORDER BY rowid;"_s);
    db.ExecuteChecked(u"DROP TABLE "_s + Quoted(table) + u';');
    db.ExecuteChecked(u"ALTER TABLE "_s + Quoted(fresh) + u" RENAME TO "_s + Quoted(table) + u';');
    for (const QString &sql : extras)
        db.ExecuteChecked(sql);
}

// SQLite runs a table's triggers newest first. The new-ID rule must run after
// the table's other triggers (the text index's), which then see the row
// under its first ID and follow it to the new one: they are made again after
// it, unchanged.
void IdRule(CppSQLite3DB &db, const QString &table)
{
    QList<std::pair<QString, QString>> others; // name, sql
    {
        CppSQLite3Query q = db.Query(u"select name, sql from sqlite_master where type='trigger' "
                                     u"and tbl_name=? and name<>? and sql is not null;"_s,
                                     {table, u"SyncNewId"_s + table});
        for (; !q.AtEnd(); q.Next())
            others.append({q.ColumnText(0), q.ColumnText(1)});
    }
    const QString t = Quoted(table);
    db.ExecuteChecked(
        u"CREATE TRIGGER IF NOT EXISTS "_s + Quoted(u"SyncNewId"_s + table) +
        u" AFTER INSERT ON "_s + t +
        u" WHEN (SELECT Applying FROM SyncSelf WHERE Slot IS NOT NULL) = 0 AND new.ID % %1 <> "
        u"(SELECT Slot FROM SyncSelf) BEGIN UPDATE "_s.arg(kSyncSlotCount) +
        t + u" SET ID = ((SELECT max(ID) FROM "_s + t +
        u") / %1 + 1) * %1 + (SELECT Slot FROM SyncSelf) WHERE ID = new.ID; END;"_s.arg(
            kSyncSlotCount));
    for (const auto &[name, sql] : others) {
        db.ExecuteChecked(u"DROP TRIGGER "_s + Quoted(name) + u';');
        db.ExecuteChecked(sql);
    }
}

} // namespace

void PrepareForSyncGroup(CppSQLite3DB &db)
{
    MergeDuplicateKeys(db);
    DeclareKey(db, u"Account"_s, {u"AccountCode"_s});
    DeclareKey(db, u"Project"_s, {u"ProjectName"_s, u"AccountType"_s});
    for (const QString &table : SyncedIdTables())
        IdRule(db, table);
}

bool InSyncGroup(CppSQLite3DB &db)
{
    return db.QueryInt(u"select count(*) from sqlite_master where type='table' and "
                       u"name='SyncSelf';"_s) > 0 &&
           db.QueryInt(u"select count(*) from SyncSelf;"_s) > 0;
}

std::pair<QString, QString> FreeRecordCode(const QString &code,
                                           const std::function<bool(const QString &)> &taken)
{
    const QDateTime at = QDateTime::fromString(code.mid(2), u"yyyyMMddHHmmss"_s);
    const bool seconds = code.startsWith(u"SZ"_s) && at.isValid();
    for (int n = 1;; ++n) {
        if (!seconds) {
            const QString next = code + u'-' + QString::number(n + 1);
            if (!taken(next))
                return {next, QString()};
            continue;
        }
        const QDateTime t = at.addSecs(n);
        const QString next = u"SZ"_s + t.toString(u"yyyyMMddHHmmss"_s);
        if (!taken(next))
            return {next, t.toString(u"yyyy-MM-dd HH:mm:ss"_s)};
    }
}

void CreateSyncTables(CppSQLite3DB &db)
{

    // This computer in its group: its identity, the slot of its new IDs, its
    // clock, the last number of its log, the folder; Applying is set while
    // another computer's changes go in (their IDs stay as they were made).
    db.ExecuteChecked(u"CREATE TABLE IF NOT EXISTS SyncSelf (One INTEGER PRIMARY KEY CHECK (One "
                      u"= 1), Computer TEXT NOT NULL, Name TEXT, Slot INTEGER, Hlc INTEGER NOT "
                      u"NULL DEFAULT 0, LastSeq INTEGER NOT NULL DEFAULT 0, Applying INTEGER NOT "
                      u"NULL DEFAULT 0, Folder TEXT);"_s);
    // This computer's changesets, numbered, until every computer read them.
    db.ExecuteChecked(u"CREATE TABLE IF NOT EXISTS SyncOutbox (Seq INTEGER PRIMARY KEY, Hlc "
                      u"INTEGER NOT NULL, Seen TEXT NOT NULL, Data BLOB NOT NULL, Written INTEGER "
                      u"NOT NULL DEFAULT 0);"_s);
    // The other computers: how far their logs were read, when they last wrote.
    db.ExecuteChecked(u"CREATE TABLE IF NOT EXISTS SyncPeer (Computer TEXT PRIMARY KEY, Name "
                      u"TEXT, Applied INTEGER NOT NULL DEFAULT 0, LastHlc INTEGER, LastWrote "
                      u"TEXT, Slot INTEGER);"_s);
    // Per record: the clock of each column's last write and of its creation.
    db.ExecuteChecked(u"CREATE TABLE IF NOT EXISTS SyncRowClock (Tbl TEXT NOT NULL, Pk TEXT NOT "
                      u"NULL, Clocks TEXT NOT NULL, Creator TEXT, PRIMARY KEY (Tbl, Pk)) WITHOUT "
                      u"ROWID;"_s);
    // Deleted records as they were, for an edit made elsewhere meanwhile.
    db.ExecuteChecked(u"CREATE TABLE IF NOT EXISTS SyncTombstone (Tbl TEXT NOT NULL, Pk TEXT NOT "
                      u"NULL, Row TEXT NOT NULL, Clocks TEXT NOT NULL, Creator TEXT, Deleted TEXT "
                      u"NOT NULL, PRIMARY KEY (Tbl, Pk)) WITHOUT ROWID;"_s);
    // Values that lost to a later write of the same field on another computer.
    db.ExecuteChecked(u"CREATE TABLE IF NOT EXISTS SyncConflict (Tbl TEXT NOT NULL, Pk TEXT NOT "
                      u"NULL, Col TEXT NOT NULL, Loser TEXT NOT NULL, Value TEXT, Winner TEXT, "
                      u"TakenBack INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (Tbl, Pk, Col, Loser)) "
                      u"WITHOUT ROWID;"_s);
}
