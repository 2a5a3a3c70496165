// Reading and writing one note, contact or web site. Every function is one
// database operation; failures throw CppSQLite3Exception for the caller to
// show.
#pragma once

#include "organiser/logic/RecordGridQuery.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// values follow def.editFields.
void InsertRecord(const RecordGridDef &def, const QStringList &values, const QString &databasePath);
// False when no record has that ID (nothing was changed).
bool UpdateRecord(const RecordGridDef &def, const QStringList &values, const QString &id,
                  const QString &databasePath);
// Every field of the record, by name; nothing when no record has that ID.
std::optional<QHash<QString, QString>> ReadRecord(const RecordGridDef &def, const QString &id,
                                                  const QString &databasePath);
// Deletes inside a transaction: a failure deletes nothing.
void DeleteRecord(const RecordGridDef &def, const QString &id, const QString &databasePath);
