// What sync keeps beside the user's tables, made by one schema step, and
// what joining a group changes in them. The user's tables keep their names
// and columns, so older copies of the program read the file as before; on
// joining, the journal and the items gain the key they were always read by
// (SQLite's session records only tables with a declared primary key), and new notes, contacts,
// sites and categories of a computer that joined a group take IDs no other computer takes.
#pragma once

#include <QStringList>

#include <functional>
#include <utility>

class CppSQLite3DB;

// The tables whose changes travel between computers, in the order they are
// applied.
QStringList SyncedTables();
// Tables keyed by an integer ID the database assigns.
QStringList SyncedIdTables();

// IDs of rows made after joining: a multiple of kSyncSlotCount plus the
// computer's slot (1 .. kSyncSlotCount - 1), above every ID the table holds.
inline constexpr int kSyncSlotCount = 1024;

// The schema step: the sync tables only, empty until the database joins a
// group; no row of the user's tables is touched. Throws CppSQLite3Exception.
void CreateSyncTables(CppSQLite3DB &db);

// What joining a group does to the user's tables, inside the caller's
// transaction: journal records sharing a code move to the next free second
// (none is removed), items listed twice become one, the journal and the
// items are made again with their keys declared, and the ID tables gain the
// new-ID rule. Safe to run again. Throws CppSQLite3Exception.
void PrepareForSyncGroup(CppSQLite3DB &db);

// The record code a journal record moves to when another record has its
// code: the same second's code moved on by whole seconds, with the creation
// time that goes with it; a code not of the "SZ" + second form gains "-2",
// "-3", ... and no creation time. `taken` says whether a code is in use.
std::pair<QString, QString> FreeRecordCode(const QString &code,
                                           const std::function<bool(const QString &)> &taken);

// Whether the database joined a group (SyncSelf holds its row): two reads on
// the caller's connection. Throws CppSQLite3Exception.
bool InSyncGroup(CppSQLite3DB &db);
