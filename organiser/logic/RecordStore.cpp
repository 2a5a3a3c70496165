/*
 * Single-record reads and writes for the three grids. Each function opens its own connection from
 * the Database and works from a RecordGridDef. Insert and update build their column lists from
 * def.editFields, so callers must pass values in that order. LastRecordId and RecordIdsAfter work
 * as a pair: read the largest ID before a write, then list the IDs above it. Deleting goes through
 * the recycle bin's MoveToBin, not a delete statement.
 */
#include "organiser/logic/RecordStore.h"

#include "data/logic/CppSQLite3.h"

using namespace Qt::StringLiterals;

void InsertRecord(const RecordGridDef &def, const QStringList &values, const Database &database)
{
    // One placeholder per edit field. For memo this gives "insert into
    // Memo(MemoTime,Title,Content,CategoryName) values(?,?,?,?)".
    QStringList marks;
    for (qsizetype i = 0; i < def.editFields.size(); ++i)
        marks.append(u"?"_s);
    CppSQLite3DB db;
    db.Open(database);
    db.ExecuteChecked(u"insert into "_s + def.table + u'(' + def.editFields.join(u',') +
                          u") values("_s + marks.join(u',') + u')',
                      values);
    db.Close();
}

bool UpdateRecord(const RecordGridDef &def, const QStringList &values, const QString &id,
                  const Database &database)
{
    QStringList sets;
    for (const QString &field : def.editFields)
        sets.append(field + u"=?"_s);
    CppSQLite3DB db;
    db.Open(database);
    SqlValues bound(values);
    // The ID is bound last, after the placeholders of the set list, to match the final "where
    // ID=?".
    bound.append(SqlValue::IntegerIfWhole(id));
    db.ExecuteChecked(u"update "_s + def.table + u" set "_s + sets.join(u',') + u" where ID=?"_s,
                      bound);
    // Changes is read before Close, and it is 0 when no row had the ID.
    const bool changed = db.Changes() > 0;
    db.Close();
    return changed;
}

std::optional<QHash<QString, QString>> ReadRecord(const RecordGridDef &def, const QString &id,
                                                  const Database &database)
{
    CppSQLite3DB db;
    db.Open(database);
    CppSQLite3Query q = db.Query(u"select * from "_s + def.table + u" where ID=?"_s,
                                 {SqlValue::IntegerIfWhole(id)});
    // No row with that ID gives nullopt, not an empty hash.
    if (q.AtEnd())
        return std::nullopt;
    QHash<QString, QString> fields;
    // Every column is read as text and keyed by its column name.
    for (int i = 0; i < q.ColumnCount(); ++i)
        fields.insert(q.ColumnName(i), q.ColumnText(i));
    return fields;
}

QList<qint64> DeleteRecord(const RecordGridDef &def, const QString &id, const Database &database,
                           const QDateTime &now)
{
    // The single ID is passed as a one-element list.
    return MoveToBin(database, BinKindOf(def.kind), {id}, now);
}

BinKind BinKindOf(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Memo:
        return BinKind::Memo;
    case RecordKind::AddressBook:
        return BinKind::AddressBook;
    case RecordKind::Website:
        // Website, and any value outside the enum, map to the website bin kind.
        break;
    }
    return BinKind::Website;
}

QStringList RecordIdsAfter(const RecordGridDef &def, const QString &lastId,
                           const Database &database)
{
    CppSQLite3DB db;
    db.Open(database);
    CppSQLite3Query q =
        db.Query(u"select ID from "_s + def.table + u" where ID > cast(? as integer) order by ID"_s,
                 {lastId.isEmpty() ? SqlValue(0) : SqlValue::IntegerIfWhole(lastId)});
    QStringList ids;
    for (; !q.AtEnd(); q.Next())
        ids.append(q.ColumnText(0));
    // The query is finalized before the connection closes.
    q.Finalize();
    db.Close();
    return ids;
}

QString LastRecordId(const RecordGridDef &def, const Database &database)
{
    CppSQLite3DB db;
    db.Open(database);
    CppSQLite3Query q = db.Query(u"select max(ID) from "_s + def.table);
    // The AtEnd check gives empty text when the query returns no row.
    const QString id = q.AtEnd() ? QString() : q.ColumnText(0);
    q.Finalize();
    db.Close();
    return id;
}
