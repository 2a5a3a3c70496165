// Statement steps that must not fail quietly inside a grouped write.
#pragma once

#include <QString>
#include <QStringList>

class CppSQLite3DB;

namespace sqlsteps {
// Executes and throws CppSQLite3Exception on any code other than success,
// also the ones Execute only returns (busy, locked, constraint ...), so a
// transaction is never committed after a failed step.
void Run(CppSQLite3DB &db, const QString &sql, const QStringList &values = {});
} // namespace sqlsteps
