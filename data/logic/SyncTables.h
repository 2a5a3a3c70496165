// What sync keeps beside the user's tables, made by one schema step. The
// user's tables keep their names and columns, so older copies of the program
// read the file as before; the journal and the items gain the key they were
// always read by (SQLite's session records only tables with a declared
// primary key), and new notes, contacts, sites and categories of a computer
// that joined a group take IDs no other computer takes.
#pragma once

#include <QStringList>

class CppSQLite3DB;

// The tables whose changes travel between computers, in the order they are
// applied.
QStringList SyncedTables();
// Tables keyed by an integer ID the database assigns.
QStringList SyncedIdTables();

// IDs of rows made after joining: a multiple of kSyncSlotCount plus the
// computer's slot (1 .. kSyncSlotCount - 1), above every ID the table holds.
inline constexpr int kSyncSlotCount = 1024;

// The schema step: the sync tables, the journal's and items' keys, the ID
// rule. Throws CppSQLite3Exception.
void CreateSyncTables(CppSQLite3DB &db);
