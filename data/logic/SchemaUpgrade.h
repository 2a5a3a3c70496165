// Brings a database file to the current schema; runs once at every start.
#pragma once

#include <QString>

// Creates any missing base table, then adds the category tables, the category
// columns and the marker in one transaction. Silent: a failure leaves the file
// as it was and returns false.
bool UpgradeSchema(const QString &path);
// The same on the program's database path.
bool UpgradeSchema();

// Start-up could not reach the file (another program held it): the upgrade
// is put off, and the next connection opened on `path` runs it first once
// the file answers (without waiting for a lock). It stays put off while the
// file is held and is given up, as at start-up, when it fails otherwise.
void PutOffSchemaUpgrade(const QString &path);
// True while an upgrade waits for the file.
bool SchemaUpgradePutOff();

// For the connection: runs the upgrade put off for `path`, if any.
void RunPutOffSchemaUpgrade(const QString &path);
