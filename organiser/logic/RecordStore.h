// Reading and writing one note, contact or web site. Every function is one
// database operation; failures throw CppSQLite3Exception for the caller to
// show.
#pragma once

#include "data/logic/Database.h"
#include "data/logic/RecycleBin.h"
#include "organiser/logic/RecordGridQuery.h"

#include <QDateTime>

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// values follow def.editFields.
void InsertRecord(const RecordGridDef &def, const QStringList &values, const Database &database);
// False when no record has that ID (nothing was changed).
[[nodiscard]] bool UpdateRecord(const RecordGridDef &def, const QStringList &values,
                                const QString &id, const Database &database);
// Every field of the record, by name; nothing when no record has that ID.
std::optional<QHash<QString, QString>> ReadRecord(const RecordGridDef &def, const QString &id,
                                                  const Database &database);
// Moves the record into the bin inside a transaction: a failure deletes
// nothing. Returns the bin entries made (none when no record has the ID).
QList<qint64> DeleteRecord(const RecordGridDef &def, const QString &id, const Database &database,
                           const QDateTime &now = QDateTime::currentDateTime());
// The bin's kind of the page's records.
BinKind BinKindOf(RecordKind kind);
// The ID of the record InsertRecord wrote last on this file (the largest).
QString LastRecordId(const RecordGridDef &def, const Database &database);
// The IDs above `lastId` (what a write added after LastRecordId read it),
// in ascending order.
QStringList RecordIdsAfter(const RecordGridDef &def, const QString &lastId,
                           const Database &database);
