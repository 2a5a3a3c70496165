// What another layer may do with every read-write connection the program
// opens on its database: sync records each connection's changes with a
// session of SQLite's own and keeps them beside the data in the same
// transaction. One object is installed for the process; without one,
// connections behave as they always did.
#pragma once

#include <QString>

struct sqlite3;

class ConnectionHooks
{
public:
    virtual ~ConnectionHooks() = default;
    // A read-write connection to `path` was opened.
    virtual void Opened(sqlite3 *db, const QString &path) = 0;
    // A transaction of SqlTransaction is about to commit; a throw
    // (CppSQLite3Exception) leaves it uncommitted.
    virtual void BeforeCommit(sqlite3 *db) = 0;
    // The connection is about to close (Close() or its destructor); what
    // the hooks keep for it goes now. Never throws.
    virtual void Closing(sqlite3 *db) noexcept = 0;
};

// Installs `hooks` for every connection opened from now on (nullptr: none).
// The object outlives every connection it sees.
void InstallConnectionHooks(ConnectionHooks *hooks);
ConnectionHooks *InstalledConnectionHooks();
