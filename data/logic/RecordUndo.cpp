/*
 * Builds UndoStep objects whose undo and redo lambdas capture the Database, kind and keys by
 * value. Each lambda opens its own connection through MoveToBin, RestoreFromBin or WriteRowFields.
 * ReadRowFields snapshots a record as column names and text values, which RowEditStep later writes
 * back under the record's current key.
 */
#include "data/logic/RecordUndo.h"

#include "data/logic/CppSQLite3.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString Quoted(const QString &name)
{
    QString escaped = name;
    escaped.replace(u'"', u"\"\""_s);
    return u'"' + escaped + u'"';
}

// The record's key as it is stored: the notes', contacts' and sites' IDs are
// integers, the other keys text.
SqlValue KeyValue(BinKind kind, const QString &key)
{
    return BinKeyColumn(kind) == u"ID"_s ? SqlValue::IntegerIfWhole(key) : SqlValue(key);
}

// Puts the entries back. One whose key another record took meanwhile stays
// in the bin, where the bin page lists it: the step has nothing more to do.
void PutBack(const Database &database, const QList<qint64> &ids)
{
    static_cast<void>(RestoreFromBin(database, ids));
}

} // namespace

UndoStep BinAddStep(const Database &database, BinKind kind, const QStringList &keys)
{
    // Shared between both lambdas: undo stores the IDs of the bin entries it makes, and redo
    // restores those same entries; adding three notes and undoing might store, say, 41, 42 and 43.
    auto ids = std::make_shared<QList<qint64>>();
    UndoStep step;
    step.text = u"新增 "_s + BinCountText(kind, static_cast<int>(keys.size()));
    step.undo = [=] { *ids = MoveToBin(database, kind, keys); };
    step.redo = [=] { PutBack(database, *ids); };
    return step;
}

UndoStep BinDeleteStep(const Database &database, BinKind kind, const QStringList &keys,
                       const QList<qint64> &binIds)
{
    // Starts with the delete's entries; each redo moves the records in again and stores the fresh
    // IDs, since a restore removes the old entries from the bin.
    auto ids = std::make_shared<QList<qint64>>(binIds);
    UndoStep step;
    step.text = u"删除 "_s + BinCountText(kind, static_cast<int>(binIds.size()));
    step.undo = [=] { PutBack(database, *ids); };
    step.redo = [=] { *ids = MoveToBin(database, kind, keys); };
    return step;
}

RowFields ReadRowFields(const Database &database, BinKind kind, const QString &key)
{
    RowFields fields;
    CppSQLite3DB db;
    db.Open(database);
    CppSQLite3Query q = db.Query(u"select * from "_s + Quoted(BinTable(kind)) + u" where "_s +
                                     Quoted(BinKeyColumn(kind)) + u"=? limit 1;"_s,
                                 {KeyValue(kind, key)});
    // With no row the fields stay empty, which WriteRowFields then ignores.
    if (!q.AtEnd()) {
        for (int i = 0; i < q.ColumnCount(); ++i) {
            fields.columns.append(q.ColumnName(i));
            fields.values.append(q.ColumnText(i));
        }
    }
    q.Finalize();
    db.Close();
    return fields;
}

void WriteRowFields(const Database &database, BinKind kind, const QString &key,
                    const RowFields &fields)
{
    if (fields.IsEmpty())
        return;
    CppSQLite3DB db;
    db.Open(database);
    // The names come from the table itself (ReadRowFields).
    QStringList sets;
    for (const QString &column : fields.columns)
        sets.append(Quoted(column) + u"=?"_s);
    // The values follow the columns' order, and the key comes last for the final ?.
    SqlValues values(fields.values);
    values.append(KeyValue(kind, key));
    SqlTransaction transaction(db);
    db.ExecuteChecked(u"update "_s + Quoted(BinTable(kind)) + u" set "_s + sets.join(u',') +
                          u" where "_s + Quoted(BinKeyColumn(kind)) + u"=?;"_s,
                      values);
    transaction.Commit();
    db.Close();
}

UndoStep RowEditStep(const Database &database, BinKind kind, const QString &keyBefore,
                     const RowFields &before, const QString &keyAfter, const RowFields &after)
{
    UndoStep step;
    step.text = u"修改 "_s + BinCountText(kind, 1);
    // Undo finds the record under keyAfter, the key it has now, and writes the old fields with the
    // key column included: renaming A to B is undone by updating the row keyed B.
    step.undo = [=] { WriteRowFields(database, kind, keyAfter, before); };
    step.redo = [=] { WriteRowFields(database, kind, keyBefore, after); };
    return step;
}
