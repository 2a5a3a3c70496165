// Recording this computer's changes: once a database joined a sync group,
// every read-write connection the program opens on it carries a session of
// SQLite's session extension over the synced tables, and what the session
// saw becomes the computer's next numbered changeset (table SyncOutbox) in
// the same transaction as the change itself: before a SqlTransaction
// commits, or in one transaction of its own as a connection that wrote
// without one closes.
#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

// Connections opened on `path` from now on record their changes (the file
// must have joined: SyncSelf holds its row). Safe from any thread.
void StartRecording(const QString &path);
void StopRecording(const QString &path);
bool Recording(const QString &path);

// A computer's clock, for tests: the wall time sync reads for `path` is off
// by `offsetMs`.
void SetSyncClockOffset(const QString &path, qint64 offsetMs);
qint64 SyncNowMs(const QString &path);

// While one lives, connections this thread opens record nothing (sync's own
// connection, which applies other computers' changes).
class NoRecording
{
public:
    NoRecording();
    NoRecording(const NoRecording &) = delete;
    NoRecording &operator=(const NoRecording &) = delete;
    ~NoRecording();

private:
    bool m_outer;
};

// `changeset` as this computer's next changeset, inside the transaction open
// on `db`. Throws CppSQLite3Exception.
void RecordLocalChanges(sqlite3 *db, const QByteArray &changeset, qint64 nowMs);
