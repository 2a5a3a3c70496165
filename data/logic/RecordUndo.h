// The undo steps of the record pages, built on the bin: an add is taken back
// by moving the new records into the bin (and done again by putting them
// back), a delete by putting them back (and done again by moving them in
// again), an edit by writing the record's fields as they were.
#pragma once

#include "data/logic/RecycleBin.h"
#include "data/logic/UndoHistory.h"

#include <QStringList>

// "新增 3 条记事" / "删除 3 条记事": records named by `keys`; `binIds` are the
// entries a delete made (empty for an add).
UndoStep BinAddStep(const Database &database, BinKind kind, const QStringList &keys);
UndoStep BinDeleteStep(const Database &database, BinKind kind, const QStringList &keys,
                       const QList<qint64> &binIds);

// Every field of one record as text, by column; empty when no row has the key.
struct RowFields
{
    QStringList columns;
    QStringList values;
    bool IsEmpty() const { return columns.isEmpty(); }
};
[[nodiscard]] RowFields ReadRowFields(const Database &database, BinKind kind, const QString &key);
// Writes the fields back to the record whose key is now `key`.
void WriteRowFields(const Database &database, BinKind kind, const QString &key,
                    const RowFields &fields);

// "修改 1 条记事": the record was `before` under `keyBefore` and is `after`
// under `keyAfter` (an item's name is its key and may change).
UndoStep RowEditStep(const Database &database, BinKind kind, const QString &keyBefore,
                     const RowFields &before, const QString &keyAfter, const RowFields &after);
