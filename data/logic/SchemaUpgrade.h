// Brings a database file to the current schema; runs once at every start.
#pragma once

#include <QString>

// Creates any missing base table, then adds the category tables, the category
// columns and the marker in one transaction. Silent: a failure leaves the file
// as it was and returns false.
bool UpgradeSchema(const QString &path);
// The same on the program's database path.
bool UpgradeSchema();
