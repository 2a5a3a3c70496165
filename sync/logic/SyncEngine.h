// Sync through a folder another program replicates (Syncthing, Nextcloud,
// Dropbox): each computer keeps its own database, writes only its own files
// into the folder (SyncFolder.h) and reads the others'.
//
// Applying another computer's changeset: its files are taken in the order of
// their numbers, and only after every file of a third computer that its
// writer had read (the header's "seen"), so two changes meet as conflicts only
// when neither computer knew of the other. Then each field takes the value of
// its latest write by hybrid logical clock, ties broken by computer id; the
// value that lost is kept in SyncConflict, and the computer that saw it lose
// writes that into its own log too, so every computer ends with the same
// list whatever order the changes reached it in. A record deleted on one
// computer and edited on another comes back with the edit where the edit
// wins a field (one that lost every field is kept as lost). Two computers
// making the same item (or import rule, trade number) end with one; two
// computers making different records under one key (a note's ID, a journal
// record's code made in the same second) keep both: the record made later
// keeps the key, also against one deleted meanwhile that its maker did not
// know of, and the computer that made the other moves it to a new key of its
// own; edits made elsewhere of the record it was reach it there through that
// computer. A database put back from an old backup (its log in the folder
// runs past what it knows it wrote) goes on as a new computer and reads what
// it wrote after the backup from its old log.
#pragma once

#include "data/logic/Database.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct SyncSettings
{
    QString computer; // id, made when the database joined
    QString name;     // what the user calls this computer
    QString folder;
    int slot = 0; // new IDs end in this remainder (SyncTables.h)
    qint64 lastSeq = 0;
};

struct SyncPeerInfo
{
    QString computer;
    QString name;
    qint64 applied = 0; // changesets of it read here
    QString lastWrote;  // when it last wrote, by its own clock (ISO 8601)
};

struct SyncConflictEntry
{
    QString table;
    QString key; // the record's key values as a JSON array
    QString column;
    QString loser; // clock text of the write that lost
    QString loserName;
    QString value; // the lost value as a JSON array of one
    bool takenBack = false;
};

struct SyncRunReport
{
    int written = 0;        // this computer's changesets written into the folder
    int applied = 0;        // others' changesets applied
    int waiting = 0;        // others' changesets found but not yet to be applied
    int conflicts = 0;      // values that lost in this run
    int compacted = 0;      // own old files removed
    QStringList unreadable; // files skipped for the first time (said once)
    QStringList tables;     // tables that changed here
};

// The database's place in its group, if it joined one. Throws CppSQLite3Exception.
std::optional<SyncSettings> ReadSyncSettings(const Database &database);

// Joins the database to the group whose folder is `folder`: a new id and slot,
// and its records as they are become its first changeset (nothing is
// renumbered). A database that joined already only takes the new folder and
// name. Starts recording. Throws CppSQLite3Exception.
SyncSettings JoinSyncGroup(const Database &database, const QString &folder, const QString &name);
// A database copied from a member (or a member's backup) joins as a computer
// of its own, having read what the member had read and written.
SyncSettings JoinAsNewComputer(const Database &database, const QString &folder,
                               const QString &name);

// Writes this computer's new changesets, reads and applies the others',
// writes what it has read and removes its own files every known computer has
// read. Throws CppSQLite3Exception; a file it cannot read is skipped.
SyncRunReport SyncNow(const Database &database);

// Removes this computer's log files (and their copies) that every computer
// known in the group has read (by their state files) and that are older than
// the compaction age (14 days), so a computer that joined and has not been
// heard of yet is not left without them. Returns files removed.
int CompactSyncLog(const Database &database);
// The compaction age, for tests.
void SetSyncCompactionAge(qint64 ms);

QList<SyncPeerInfo> SyncPeers(const Database &database);
QList<SyncConflictEntry> SyncConflicts(const Database &database);
// Writes the lost value back as a new edit of this computer; false when the
// record is gone.
bool TakeBackConflict(const Database &database, const SyncConflictEntry &entry);
