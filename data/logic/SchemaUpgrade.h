// Brings a database file to the current schema; runs once at every start.
//
// The schema's version is the file's `PRAGMA user_version`. Each change of
// the schema is a numbered migration: a step that takes a file from the
// version before it to its own, run in one transaction together with the new
// version number. A new table is a new entry at the end of the program's list
// (SchemaUpgrade.cpp); nothing else changes.
#pragma once

#include "data/logic/CppSQLite3.h"
#include "data/logic/Database.h"

#include <QString>

#include <optional>
#include <span>

struct SchemaMigration
{
    // What the file's user_version reads once the step has run: the step
    // before it has the version one lower.
    int version;
    // The step's statements on the upgrade's connection, inside the step's
    // transaction; throws CppSQLite3Exception on any failure.
    void (*apply)(CppSQLite3DB &db);
};

// The program's migrations, in order of their versions 1, 2, ...
std::span<const SchemaMigration> SchemaMigrations();
// The version the program reads and writes: the last migration's.
int ProgramSchemaVersion();

enum class SchemaState {
    Current, // at the program's version, already or now
    Newer,   // written by a newer program: left as it is, and only read
    Failed,  // unreadable, damaged, or a step failed: that step left no trace
};

struct [[nodiscard]] SchemaUpgradeResult
{
    SchemaState state = SchemaState::Failed;
    int fileVersion = 0; // what the file had when looked at (0 when it could not be read)
    int version = 0;     // what it has now
    std::optional<CppSQLite3Exception> failure; // with Failed
    // The file joined a sync group (SyncTables.h), read on the upgrade's own
    // connection so start-up opens no other one to know.
    bool syncMember = false;

    bool ok() const { return state == SchemaState::Current; }
    explicit operator bool() const { return ok(); }
};

// Runs the program's migrations the file has not had yet, each in its own
// transaction, stopping at the first that fails. A file with no version yet
// (an empty one, one made by the first version of the program, with or
// without the `KestrovaVersion` marker) is brought to version 1. A file of a
// newer program is not changed: from then on the program's connections to
// `path` open it for reading only (CppSQLite3DB::Open). A damaged file is
// reported and not changed.
// The upgrade waits for a lock as long as `database` says.
[[nodiscard]] SchemaUpgradeResult UpgradeSchema(const Database &database);
// The same with another list of migrations: how a test proves a new step.
[[nodiscard]] SchemaUpgradeResult UpgradeSchema(const Database &database,
                                                std::span<const SchemaMigration> migrations);

// How far the upgrade running now has come, for start-up to show while a
// long step runs (the text index of many records): `done` of `total` rows of
// the step that says; `total` is 0 while no step has said. Read from any
// thread.
struct SchemaUpgradeProgress
{
    qint64 done = 0;
    qint64 total = 0;
};
[[nodiscard]] SchemaUpgradeProgress CurrentSchemaUpgradeProgress();
// For a step, on the upgrade's thread: how far it has come.
void ReportSchemaUpgradeProgress(qint64 done, qint64 total);

// True once an upgrade found `path` written by a newer program (and until
// one finds it otherwise): the program must only read it.
[[nodiscard]] bool SchemaNewerThanProgram(const QString &path);

// Start-up could not reach the file (another program held it): the upgrade
// is put off, and the next connection opened on `path` runs it first once
// the file answers (without waiting for a lock). It stays put off while the
// file is held and is given up, as at start-up, when it fails otherwise.
void PutOffSchemaUpgrade(const QString &path);
// True while an upgrade waits for the file.
[[nodiscard]] bool SchemaUpgradePutOff();

// For the connection: runs the upgrade put off for `path`, if any.
void RunPutOffSchemaUpgrade(const QString &path);
// For the connection: true when it must open `path` for reading only (a
// newer program's file); never for the upgrade's own connections.
[[nodiscard]] bool ConnectionReadsOnly(const QString &path);
