// A first look at the database before start-up touches it for real.
#pragma once

#include "data/logic/CppSQLite3.h"

#include <QString>

#include <optional>

// Opens the file and reads its catalogue, waiting at most timeoutMs for a lock
// another program holds. Nothing when the file answers, else the failure
// (SQLITE_BUSY for a held lock, SQLITE_NOTADB or SQLITE_CORRUPT for a damaged
// file, ...), so start-up can skip what would only fail again.
[[nodiscard]] std::optional<CppSQLite3Exception> ProbeDatabase(const QString &path, int timeoutMs);
