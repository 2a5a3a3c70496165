/*
 * Records this computer's database changes for sync through connection hooks. Each connection
 * opened on a path being recorded gets an SQLite session over the synced tables. Before each
 * commit its changes become a numbered SyncOutbox row in the same transaction, and the session is
 * then replaced. A connection that closes outside a transaction records its remaining changes in a
 * transaction of its own. One mutex-guarded Capture holds the recorded paths, clock offsets and
 * live sessions, and a thread-local flag lets NoRecording switch recording off for a thread.
 */
#include "sync/logic/SyncCapture.h"

#include "data/logic/ConnectionHooks.h"
#include "data/logic/CppSQLite3.h"
#include "data/logic/SyncTables.h"
#include "sync/logic/SyncRecorded.h"
#include "sync/logic/SyncRows.h"

#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcCapture, "kestrova.sync", QtWarningMsg)

namespace {

// Set and restored by NoRecording, so nested guards on one thread keep it on until the outermost
// one ends.
thread_local bool t_noRecording = false;

sqlite3_session *NewSession(sqlite3 *db)
{
    sqlite3_session *session = nullptr;
    // Any failure to create or attach returns null and deletes a half-built session, so callers
    // see either a session over every synced table or none.
    if (sqlite3session_create(db, "main", &session) != SQLITE_OK)
        return nullptr;
    for (const QString &table : SyncedTables()) {
        const QByteArray name = table.toUtf8();
        if (sqlite3session_attach(session, name.constData()) != SQLITE_OK) {
            sqlite3session_delete(session);
            return nullptr;
        }
    }
    return session;
}

QByteArray Changes(sqlite3_session *session)
{
    // An empty session gives empty bytes without building a changeset; the buffer is freed before
    // any throw.
    if (sqlite3session_isempty(session))
        return {};
    int size = 0;
    void *data = nullptr;
    const int rc = sqlite3session_changeset(session, &size, &data);
    QByteArray bytes;
    if (rc == SQLITE_OK && data)
        bytes = QByteArray(static_cast<const char *>(data), size);
    sqlite3_free(data);
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception(rc, u"the session's changes could not be read"_s);
    return bytes;
}

class Capture final : public ConnectionHooks
{
public:
    void Enable(const QString &path, bool on)
    {
        const QMutexLocker lock(&m_mutex);
        if (on)
            m_paths.insert(path);
        else
            m_paths.remove(path);
    }
    bool Enabled(const QString &path)
    {
        const QMutexLocker lock(&m_mutex);
        return m_paths.contains(path);
    }
    void SetOffset(const QString &path, qint64 ms)
    {
        const QMutexLocker lock(&m_mutex);
        m_offsets.insert(path, ms);
    }
    qint64 Now(const QString &path)
    {
        const QMutexLocker lock(&m_mutex);
        // The offset defaults to 0; an offset of -3000 puts this path's clock three seconds behind
        // the wall clock.
        return QDateTime::currentMSecsSinceEpoch() + m_offsets.value(path, 0);
    }

    void Opened(sqlite3 *db, const QString &path) override
    {
        // The thread's flag is checked first, so sync's own connections get no session whatever
        // the path.
        if (t_noRecording || !Enabled(path))
            return;
        sqlite3_session *session = NewSession(db);
        if (!session) {
            qCWarning(lcCapture) << "no session on" << path;
            return;
        }
        const QMutexLocker lock(&m_mutex);
        m_sessions.insert(db, {session, path});
    }

    void BeforeCommit(sqlite3 *db) override
    {
        Entry entry;
        {
            const QMutexLocker lock(&m_mutex);
            entry = m_sessions.value(db);
        }
        if (!entry.session)
            return;
        const QByteArray changes = Changes(entry.session);
        if (changes.isEmpty())
            return;
        // If reading or recording throws, Renew is skipped and the same session is still in place.
        RecordLocalChanges(db, changes, Now(entry.path));
        // Replacing the session after recording keeps the next commit from recording these changes
        // a second time.
        Renew(db, entry);
        NotifyRecorded(entry.path);
    }

    void Closing(sqlite3 *db) noexcept override
    {
        Entry entry;
        {
            const QMutexLocker lock(&m_mutex);
            // take removes the entry, so no later hook on this connection finds the session.
            entry = m_sessions.take(db);
        }
        if (!entry.session)
            return;
        try {
            // Changes are recorded only when no transaction is open on the connection.
            if (sqlite3_get_autocommit(db)) {
                const QByteArray changes = Changes(entry.session);
                if (!changes.isEmpty()) {
                    RecordOnItsOwn(db, changes, Now(entry.path));
                    NotifyRecorded(entry.path);
                }
            }
        } catch (const CppSQLite3Exception &e) {
            qCWarning(lcCapture) << "changes not recorded for sync:" << e.Message();
        }
        // The session is deleted on every path here, recorded or not, since this hook may not
        // throw.
        sqlite3session_delete(entry.session);
    }

private:
    struct Entry
    {
        sqlite3_session *session = nullptr;
        QString path;
    };

    // SQLite 3.40 has no call that empties a session: a new one replaces it.
    void Renew(sqlite3 *db, const Entry &entry)
    {
        sqlite3_session *fresh = NewSession(db);
        {
            const QMutexLocker lock(&m_mutex);
            // If no fresh session can be made, the connection drops out of the map and records
            // nothing more.
            if (fresh)
                m_sessions.insert(db, {fresh, entry.path});
            else
                m_sessions.remove(db);
        }
        sqlite3session_delete(entry.session);
    }

    static void RecordOnItsOwn(sqlite3 *db, const QByteArray &changes, qint64 nowMs)
    {
        // IMMEDIATE takes the write lock before anything is written; a failure in recording or in
        // COMMIT rolls back and is rethrown.
        int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            syncrows::ThrowSqlite(db, rc);
        try {
            RecordLocalChanges(db, changes, nowMs);
        } catch (...) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            syncrows::ThrowSqlite(db, rc);
        }
    }

    QMutex m_mutex;
    QSet<QString> m_paths;
    QHash<QString, qint64> m_offsets;
    QHash<sqlite3 *, Entry> m_sessions;
};

Capture &TheCapture()
{
    static Capture capture;
    return capture;
}

} // namespace

void StartRecording(const QString &path)
{
    Capture &capture = TheCapture();
    capture.Enable(path, true);
    InstallConnectionHooks(&capture);
}

void StopRecording(const QString &path)
{
    TheCapture().Enable(path, false);
}

bool Recording(const QString &path)
{
    return TheCapture().Enabled(path);
}

void SetSyncClockOffset(const QString &path, qint64 offsetMs)
{
    TheCapture().SetOffset(path, offsetMs);
}

qint64 SyncNowMs(const QString &path)
{
    return TheCapture().Now(path);
}

// Keeps the thread's previous value so the destructor restores it rather than clearing it.
NoRecording::NoRecording() : m_outer(t_noRecording)
{
    t_noRecording = true;
}

NoRecording::~NoRecording()
{
    t_noRecording = m_outer;
}

void RecordLocalChanges(sqlite3 *db, const QByteArray &changeset, qint64 nowMs)
{
    using namespace syncrows;
    Statements s(db);
    sqlite3_stmt *self = s.Get(u"select Computer, Hlc, LastSeq from SyncSelf where One=1"_s);
    if (sqlite3_step(self) != SQLITE_ROW) {
        sqlite3_reset(self);
        throw CppSQLite3Exception(CPPSQLITE_ERROR, u"not in a sync group"_s);
    }
    const QString computer =
        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(self, 0)));
    // NextHlc combines the stored clock with the wall time.
    const qint64 hlc = NextHlc(sqlite3_column_int64(self, 1), nowMs);
    // The changeset gets the number after the last one, so LastSeq 41 gives 42.
    const qint64 seq = sqlite3_column_int64(self, 2) + 1;
    sqlite3_reset(self);

    // Seen maps each peer computer to the last of its changesets applied here, for example one
    // peer with Applied 7 gives that peer the value 7.
    QJsonObject seen;
    sqlite3_stmt *peers = s.Get(u"select Computer, Applied from SyncPeer"_s);
    while (sqlite3_step(peers) == SQLITE_ROW)
        seen.insert(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(peers, 0))),
            static_cast<qint64>(sqlite3_column_int64(peers, 1)));
    sqlite3_reset(peers);

    sqlite3_stmt *out =
        s.Get(u"insert into SyncOutbox (Seq, Hlc, Seen, Data) values (?, ?, ?, ?)"_s);
    sqlite3_bind_int64(out, 1, seq);
    sqlite3_bind_int64(out, 2, hlc);
    const QByteArray seenText = QJsonDocument(seen).toJson(QJsonDocument::Compact);
    sqlite3_bind_text(out, 3, seenText.constData(), static_cast<int>(seenText.size()),
                      SQLITE_TRANSIENT);
    // SQLITE_STATIC is enough here because `changeset` outlives the statement's run just below.
    sqlite3_bind_blob(out, 4, changeset.constData(), static_cast<int>(changeset.size()),
                      SQLITE_STATIC);
    s.Run(out);
    // SyncSelf takes the same clock and number, so the next changeset continues from them.
    sqlite3_stmt *mark = s.Get(u"update SyncSelf set Hlc=?, LastSeq=? where One=1"_s);
    sqlite3_bind_int64(mark, 1, hlc);
    sqlite3_bind_int64(mark, 2, seq);
    s.Run(mark);

    const QString clock = ClockText(hlc, computer);
    // Every change in the changeset is noted with this changeset's clock text and number.
    for (const Change &c : ReadAll(db, changeset))
        NoteApplied(s, c, clock, seq);
}
