// Reading and writing one note, contact or web site. Every function is one
// database operation; failures throw CppSQLite3Exception for the caller to
// show.
#pragma once

#include "data/logic/Database.h"
#include "organiser/logic/RecordGridQuery.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// values follow def.editFields.
void InsertRecord(const RecordGridDef &def, const QStringList &values, const Database &database);
// False when no record has that ID (nothing was changed).
bool UpdateRecord(const RecordGridDef &def, const QStringList &values, const QString &id,
                  const Database &database);
// Every field of the record, by name; nothing when no record has that ID.
std::optional<QHash<QString, QString>> ReadRecord(const RecordGridDef &def, const QString &id,
                                                  const Database &database);
// Deletes inside a transaction: a failure deletes nothing.
void DeleteRecord(const RecordGridDef &def, const QString &id, const Database &database);
