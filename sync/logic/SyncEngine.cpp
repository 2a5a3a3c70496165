#include "sync/logic/SyncEngine.h"

#include "data/logic/CppSQLite3.h"
#include "data/logic/SyncTables.h"
#include "sync/logic/SyncCapture.h"
#include "sync/logic/SyncFolder.h"
#include "sync/logic/SyncRows.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <atomic>

using namespace Qt::StringLiterals;
using namespace syncrows;

namespace {

// Tables whose key is a name the user gives: the same key made twice is one
// record. In the others a key names one record made on one computer.
// The kept conflicts travel like the user's tables: every computer writes the
// values it saw lose into its own log, so every computer ends with the same
// list, whichever order the changes reached it in.
const QString kConflictTable = u"SyncConflict"_s;

bool MergesByKey(const QString &table)
{
    return table == u"Project"_s || table == u"ImportedTrade"_s || table == u"ImportRule"_s ||
           table == u"ImportLayout"_s;
}

void Exec(sqlite3 *db, const char *sql)
{
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        ThrowSqlite(db, rc);
}

QString Quoted(const QString &name)
{
    return u'"' + QString(name).replace(u'"', u"\"\""_s) + u'"';
}

QString NowText(const QString &path)
{
    return QDateTime::fromMSecsSinceEpoch(SyncNowMs(path), QTimeZone::utc()).toString(Qt::ISODate);
}

SyncSettings ReadSelf(CppSQLite3DB &db)
{
    CppSQLite3Query q = db.Query(
        u"select Computer, coalesce(Name,''), coalesce(Folder,''), coalesce(Slot,0), LastSeq "
        u"from SyncSelf where One=1;"_s);
    if (q.AtEnd())
        throw CppSQLite3Exception(CPPSQLITE_ERROR, u"not in a sync group"_s);
    SyncSettings s;
    s.computer = q.ColumnText(0);
    s.name = q.ColumnText(1);
    s.folder = q.ColumnText(2);
    s.slot = q.ColumnInt(3);
    s.lastSeq = q.ColumnText(4).toLongLong();
    return s;
}

// ---------------------------------------------------------------- applying

struct Deferred
{
    enum Kind { Merge, Resurrect, InsertMerge, Collision } kind;
    Change change;
    QList<QJsonValue> current;
};

struct ApplyContext
{
    sqlite3 *db = nullptr;
    QList<Deferred> deferred;
    QSet<QString> handled; // table + '\x1f' + key
    QSet<QString> skipped; // changes made to another record under the key
    bool failed = false;
};

QString HandledKey(const QString &table, const QString &key)
{
    return table + u'\x1f' + key;
}

int OnConflict(void *context, int kind, sqlite3_changeset_iter *it)
{
    auto *ctx = static_cast<ApplyContext *>(context);
    try {
        Change c = Read(ctx->db, it);
        if (c.table == kConflictTable)
            return SQLITE_CHANGESET_OMIT; // noted here already
        ctx->handled.insert(HandledKey(c.table, c.key));
        if (ctx->skipped.contains(HandledKey(c.table, c.key)))
            return SQLITE_CHANGESET_OMIT;
        QList<QJsonValue> current;
        if (kind == SQLITE_CHANGESET_DATA || kind == SQLITE_CHANGESET_CONFLICT) {
            for (int i = 0; i < c.newv.size(); ++i) {
                sqlite3_value *v = nullptr;
                sqlite3changeset_conflict(it, i, &v);
                current.append(ToJson(v));
            }
        }
        if (kind == SQLITE_CHANGESET_DATA && c.op == SQLITE_UPDATE)
            ctx->deferred.append({Deferred::Merge, c, current});
        else if (kind == SQLITE_CHANGESET_NOTFOUND && c.op == SQLITE_UPDATE)
            ctx->deferred.append({Deferred::Resurrect, c, {}});
        else if (kind == SQLITE_CHANGESET_CONFLICT && c.op == SQLITE_INSERT)
            ctx->deferred.append(
                {MergesByKey(c.table) ? Deferred::InsertMerge : Deferred::Collision, c, current});
        // A delete that meets an edit made meanwhile keeps the edit; one that
        // finds the record gone has nothing to do.
    } catch (const CppSQLite3Exception &) {
        ctx->failed = true;
        return SQLITE_CHANGESET_ABORT;
    }
    return SQLITE_CHANGESET_OMIT;
}

QString KeyWhere(const TableInfo &info)
{
    QStringList parts;
    for (int i = 0; i < info.columns.size(); ++i) {
        if (info.key[i])
            parts.append(Quoted(info.columns[i]) + u" IS ?"_s);
    }
    return parts.join(u" AND "_s);
}

void BindKey(sqlite3_stmt *stmt, int from, const TableInfo &info, const QString &key)
{
    const QJsonArray values = QJsonDocument::fromJson(key.toUtf8()).array();
    int n = 0;
    for (int i = 0; i < info.columns.size(); ++i) {
        if (info.key[i])
            BindJson(stmt, from + n, values.at(n)), ++n;
    }
}

void UpdateColumns(Statements &s, const TableInfo &info, const QString &key,
                   const QList<std::pair<int, QJsonValue>> &sets)
{
    if (sets.isEmpty())
        return;
    QStringList assigns;
    for (const auto &[column, value] : sets)
        assigns.append(Quoted(info.columns[column]) + u"=?"_s);
    sqlite3_stmt *stmt = s.Get(u"UPDATE "_s + Quoted(info.name) + u" SET "_s +
                               assigns.join(u", "_s) + u" WHERE "_s + KeyWhere(info));
    int n = 1;
    for (const auto &[column, value] : sets)
        BindJson(stmt, n++, value);
    BindKey(stmt, n, info, key);
    s.Run(stmt);
}

void InsertRow(Statements &s, const TableInfo &info, const QList<QJsonValue> &row,
               bool withKey = true)
{
    QStringList names;
    QStringList marks;
    QList<QJsonValue> values;
    for (int i = 0; i < info.columns.size(); ++i) {
        if (!withKey && info.key[i])
            continue;
        names.append(Quoted(info.columns[i]));
        marks.append(u"?"_s);
        values.append(i < row.size() ? row[i] : QJsonValue());
    }
    sqlite3_stmt *stmt = s.Get(u"INSERT INTO "_s + Quoted(info.name) + u" ("_s +
                               names.join(u", "_s) + u") VALUES ("_s + marks.join(u", "_s) + u')');
    for (int i = 0; i < values.size(); ++i)
        BindJson(stmt, i + 1, values[i]);
    s.Run(stmt);
}

struct Displaced
{
    QString table;
    QList<QJsonValue> row;
    QJsonArray moves; // the keys it had, each with its creator then
};

struct Outcome
{
    int conflicts = 0;
    QList<Displaced> ownDisplaced;
    bool recorded = false; // this computer wrote a changeset of its own
};

// Every field the change writes takes the later of its value and this one's.
void MergeFields(Statements &s, const Change &c, const QList<QJsonValue> &current,
                 const QString &clock, bool compareOld, Outcome &out)
{
    const TableInfo &info = Table(s.Db(), c.table);
    RowClock rc = ReadClock(s, c.table, c.key);
    QList<std::pair<int, QJsonValue>> sets;
    for (int i = 0; i < info.columns.size() && i < c.newv.size(); ++i) {
        if (info.key[i] || c.newv[i].isUndefined())
            continue;
        const QString &column = info.columns[i];
        const QString local = ColumnClock(rc, column);
        const bool seen = compareOld ? SameValue(c.oldv.value(i), current.value(i))
                                     : SameValue(c.newv[i], current.value(i));
        if (seen) {
            if (compareOld)
                sets.append({i, c.newv[i]});
            rc.clocks.insert(column, std::max(local, clock));
        } else if (clock > local) {
            NoteLoser(s, c.table, c.key, column, local, current.value(i), clock);
            ++out.conflicts;
            sets.append({i, c.newv[i]});
            rc.clocks.insert(column, clock);
        } else {
            NoteLoser(s, c.table, c.key, column, clock, c.newv[i], local);
            ++out.conflicts;
        }
    }
    UpdateColumns(s, info, c.key, sets);
    if (c.op == SQLITE_INSERT)
        // Made alike on two computers: one record, which edits from either
        // side reach (no changeset number: every writer knows it).
        rc.creator = std::max(CreatorClock(rc.creator), clock);
    WriteClock(s, c.table, c.key, rc);
}

// An edit of a record deleted here meanwhile (its editor did not know of the
// delete): a field it wins (its write is later than the deleted record's)
// brings the record back with the edit, the other fields as they were. An
// edit whose every field the deleter's version had a later write of is a
// value that lost, and the record stays deleted. Where the edit arrives
// first it is the same: a won field makes the delete meet a changed record,
// and the delete is left out; a lost one leaves the record as the deleter
// saw it, and the delete goes in.
void Resurrect(Statements &s, const Change &c, const QString &clock, Outcome &out)
{
    const TableInfo &info = Table(s.Db(), c.table);
    sqlite3_stmt *stmt =
        s.Get(u"select Row, Clocks, Creator from SyncTombstone where Tbl=? and Pk=?"_s);
    BindText(stmt, 1, c.table);
    BindText(stmt, 2, c.key);
    if (sqlite3_step(stmt) != SQLITE_ROW) {
        sqlite3_reset(stmt);
        return; // never here: nothing to edit
    }
    const QJsonObject row = QJsonDocument::fromJson(ColumnString(stmt, 0).toUtf8()).object();
    RowClock rc;
    rc.clocks = QJsonDocument::fromJson(ColumnString(stmt, 1).toUtf8()).object();
    rc.creator = ColumnString(stmt, 2);
    sqlite3_reset(stmt);
    const RowClock deleted = rc;
    QList<QJsonValue> values;
    bool wins = false;
    for (int i = 0; i < info.columns.size(); ++i) {
        const QString &column = info.columns[i];
        const QJsonValue was = row.value(column);
        if (i < c.newv.size() && !c.newv[i].isUndefined() && !info.key[i]) {
            const QString local = ColumnClock(deleted, column);
            if (clock > local) {
                wins = true;
                values.append(c.newv[i]);
                rc.clocks.insert(column, clock);
                if (!SameValue(c.oldv.value(i), was)) {
                    NoteLoser(s, c.table, c.key, column, local, was, clock);
                    ++out.conflicts;
                }
                continue;
            }
            if (!SameValue(c.newv[i], was)) {
                NoteLoser(s, c.table, c.key, column, clock, c.newv[i], local);
                ++out.conflicts;
            }
        }
        values.append(was);
    }
    if (!wins)
        return;
    InsertRow(s, info, values);
    WriteClock(s, c.table, c.key, rc);
    stmt = s.Get(u"delete from SyncTombstone where Tbl=? and Pk=?"_s);
    BindText(stmt, 1, c.table);
    BindText(stmt, 2, c.key);
    s.Run(stmt);
}

void Collide(Statements &s, const Change &c, const QList<QJsonValue> &current, const QString &clock,
             qint64 seq, const QSet<QString> &own, Outcome &out)
{
    const TableInfo &info = Table(s.Db(), c.table);
    bool same = true;
    for (int i = 0; i < info.columns.size(); ++i)
        same = same && SameValue(c.newv.value(i), current.value(i));
    if (same) {
        MergeFields(s, c, current, clock, false, out);
        return;
    }
    RowClock rc = ReadClock(s, c.table, c.key);
    if (clock <= CreatorClock(rc.creator)) {
        // This record keeps the key; the other's maker moves it. One this
        // database made under an id it no longer writes under (it went back
        // to a backup) is moved here.
        if (own.contains(ClockComputer(clock)))
            out.ownDisplaced.append(
                {c.table, c.newv, QJsonArray{QJsonArray{c.key, CreatorText(clock, seq)}}});
        return;
    }
    // The key's record becomes the incoming one. Edits made to the one it
    // displaces travel with it: its maker moves it with them, and they are
    // not applied to the record now under the key (see Knows).
    if (own.contains(ClockComputer(CreatorClock(rc.creator)))) {
        QJsonArray moves = rc.clocks.value(u"@moves"_s).toArray();
        moves.append(QJsonArray{c.key, rc.creator});
        out.ownDisplaced.append({c.table, current, moves});
    }
    QList<std::pair<int, QJsonValue>> sets;
    for (int i = 0; i < info.columns.size(); ++i) {
        if (!info.key[i])
            sets.append({i, c.newv.value(i)});
    }
    UpdateColumns(s, info, c.key, sets);
    RowClock fresh;
    fresh.clocks.insert(u"*"_s, clock);
    fresh.creator = CreatorText(clock, seq);
    WriteClock(s, c.table, c.key, fresh);
}

// Whether the writer of `file` had the record `creator` made: an edit or
// delete of a key whose record is another one than its writer knew is not
// applied to it.
bool Knows(const SyncLogFile &file, const QString &creator)
{
    const qint64 seq = CreatorSeq(creator);
    if (seq <= 0)
        return true;
    const QString computer = ClockComputer(CreatorClock(creator));
    if (computer == file.computer)
        return file.seq > seq;
    return file.seen.value(computer).toInteger() >= seq;
}

// This computer's record that lost its key moves to a new one: an ID of its
// own slot, or the next free second's record code.
QString KeyText(const QJsonArray &values)
{
    return QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
}

// Returns the record's new key as text; empty when it was not moved.
QString MoveOwnRecord(Statements &s, const QString &table, QList<QJsonValue> row)
{
    const TableInfo &info = Table(s.Db(), table);
    if (info.idKeyed) {
        // A new ID of this computer's slot, as the database gives one (its
        // rule is off while others' changes go in).
        const int keyAt = static_cast<int>(info.key.indexOf(true));
        sqlite3_stmt *stmt =
            s.Get(u"select (coalesce(max("_s + Quoted(info.columns[keyAt]) +
                  u"), 0) / %1 + 1) * "
                  u"%1 + (select coalesce(Slot, 0) from SyncSelf) from "_s.arg(kSyncSlotCount) +
                  Quoted(info.name));
        sqlite3_step(stmt);
        const qint64 id = sqlite3_column_int64(stmt, 0);
        sqlite3_reset(stmt);
        row[keyAt] = id;
        InsertRow(s, info, row);
        return KeyText({id});
    }
    const int codeAt = static_cast<int>(info.columns.indexOf(u"AccountCode"_s));
    const int createdAt = static_cast<int>(info.columns.indexOf(u"CreateDate"_s));
    if (codeAt < 0)
        return {};
    const auto [next, created] =
        FreeRecordCode(row[codeAt].toString(), [&s](const QString &candidate) {
            sqlite3_stmt *stmt = s.Get(u"select count(*) from Account where AccountCode=?"_s);
            BindText(stmt, 1, candidate);
            sqlite3_step(stmt);
            const bool taken = sqlite3_column_int(stmt, 0) > 0;
            sqlite3_reset(stmt);
            return taken;
        });
    row[codeAt] = next;
    if (!created.isEmpty() && createdAt >= 0)
        row[createdAt] = created;
    InsertRow(s, info, row);
    QJsonArray key;
    for (int i = 0; i < info.columns.size(); ++i) {
        if (info.key[i])
            key.append(row.value(i));
    }
    return KeyText(key);
}

// Where this computer moved its record that lost `key`: the key of the
// record it became, when the writer of `file` knew the record it was.
QString MovedTo(Statements &s, const SyncLogFile &file, const QString &table, const QString &key)
{
    sqlite3_stmt *stmt = s.Get(u"select r.Pk, json_extract(m.value, '$[1]') from SyncRowClock r, "
                               u"json_each(r.Clocks, '$.\"@moves\"') m where r.Tbl=? and "
                               u"json_extract(r.Clocks, '$.\"@moves\"') is not null and "
                               u"json_extract(m.value, '$[0]')=?"_s);
    BindText(stmt, 1, table);
    BindText(stmt, 2, key);
    QString found;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        if (Knows(file, ColumnString(stmt, 1)))
            found = ColumnString(stmt, 0);
    }
    sqlite3_reset(stmt);
    return found;
}

QList<QJsonValue> ReadRow(Statements &s, const TableInfo &info, const QString &key)
{
    sqlite3_stmt *stmt =
        s.Get(u"SELECT * FROM "_s + Quoted(info.name) + u" WHERE "_s + KeyWhere(info));
    BindKey(stmt, 1, info, key);
    QList<QJsonValue> row;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            row.append(ToJson(sqlite3_column_value(stmt, i)));
    }
    sqlite3_reset(stmt);
    return row;
}

// An edit or delete made elsewhere of this computer's record before it moved
// to a new key: it reaches the record there, as this computer's own change
// (so every computer gets it the same way). A field changed there meanwhile keeps the
// later write; the other value is kept as lost.
void Forward(Statements &s, const SyncLogFile &file, const Change &c, const QString &clock,
             Outcome &out)
{
    const QString to = MovedTo(s, file, c.table, c.key);
    if (to.isEmpty())
        return;
    const TableInfo &info = Table(s.Db(), c.table);
    const QList<QJsonValue> current = ReadRow(s, info, to);
    if (current.isEmpty())
        return;
    if (c.op == SQLITE_DELETE) {
        // Deleted as its writer saw it: gone; changed there since: the
        // change is kept, as for any delete that meets an edit. (A journal
        // record's creation time moved with its code.)
        for (int i = 0; i < info.columns.size(); ++i) {
            if (!info.key[i] && info.columns[i] != u"CreateDate"_s &&
                !SameValue(c.oldv.value(i), current.value(i)))
                return;
        }
        sqlite3_stmt *del =
            s.Get(u"DELETE FROM "_s + Quoted(info.name) + u" WHERE "_s + KeyWhere(info));
        BindKey(del, 1, info, to);
        s.Run(del);
        return;
    }
    const RowClock rc = ReadClock(s, c.table, to);
    QList<std::pair<int, QJsonValue>> sets;
    for (int i = 0; i < info.columns.size() && i < c.newv.size(); ++i) {
        if (info.key[i] || c.newv[i].isUndefined() || SameValue(c.newv[i], current.value(i)))
            continue;
        const QString local = ColumnClock(rc, info.columns[i]);
        if (SameValue(c.oldv.value(i), current.value(i))) {
            sets.append({i, c.newv[i]});
        } else if (clock > local) {
            NoteLoser(s, c.table, to, info.columns[i], local, current.value(i), clock);
            ++out.conflicts;
            sets.append({i, c.newv[i]});
        } else {
            NoteLoser(s, c.table, to, info.columns[i], clock, c.newv[i], local);
            ++out.conflicts;
        }
    }
    UpdateColumns(s, info, to, sets);
}

QHash<QString, qint64> AppliedMap(CppSQLite3DB &db)
{
    QHash<QString, qint64> applied;
    CppSQLite3Query q = db.Query(u"select Computer, Applied from SyncPeer;"_s);
    for (; !q.AtEnd(); q.Next())
        applied.insert(q.ColumnText(0), q.ColumnText(1).toLongLong());
    return applied;
}

// One file of another computer, in one transaction.
Outcome ApplyFile(CppSQLite3DB &db, const SyncLogFile &file, const SyncSettings &self,
                  const QString &path)
{
    sqlite3 *h = db.Handle();
    Outcome out;
    Exec(h, "BEGIN IMMEDIATE");
    try {
        Statements s(h);
        Exec(h, "UPDATE SyncSelf SET Applying=1 WHERE One=1");
        ApplyContext ctx;
        ctx.db = h;
        const QList<Change> changes = ReadAll(h, file.changeset);
        const QString fileClock = ClockText(file.hlc, file.computer);
        sqlite3_stmt *tomb = s.Get(u"select Creator from SyncTombstone where Tbl=? and Pk=?"_s);
        for (const Change &c : changes) {
            if (MergesByKey(c.table) || c.table == kConflictTable)
                continue;
            if (c.op == SQLITE_INSERT) {
                // A record made under the key of a later one deleted here
                // that its maker did not know of: the deleted one keeps the
                // key (an edit made meanwhile brings it back), and the new
                // one's maker moves it, as where the later one was not deleted.
                BindText(tomb, 1, c.table);
                BindText(tomb, 2, c.key);
                if (sqlite3_step(tomb) == SQLITE_ROW) {
                    const QString creator = ColumnString(tomb, 0);
                    if (!creator.isEmpty() && !Knows(file, creator) &&
                        fileClock < CreatorClock(creator))
                        ctx.skipped.insert(HandledKey(c.table, c.key));
                }
                sqlite3_reset(tomb);
                continue;
            }
            const RowClock known = ReadClock(s, c.table, c.key);
            if (known.found) {
                if (!Knows(file, known.creator))
                    ctx.skipped.insert(HandledKey(c.table, c.key));
                continue;
            }
            // Deleted here: an edit brings back the deleted record only when
            // its writer knew that record, not another one under the key.
            BindText(tomb, 1, c.table);
            BindText(tomb, 2, c.key);
            if (sqlite3_step(tomb) == SQLITE_ROW) {
                const QString creator = ColumnString(tomb, 0);
                if (!creator.isEmpty() && !Knows(file, creator))
                    ctx.skipped.insert(HandledKey(c.table, c.key));
            }
            sqlite3_reset(tomb);
        }
        const int rc = sqlite3changeset_apply_v2(
            h, static_cast<int>(file.changeset.size()), const_cast<char *>(file.changeset.data()),
            nullptr, &OnConflict, &ctx, nullptr, nullptr, SQLITE_CHANGESETAPPLY_NOSAVEPOINT);
        if (rc != SQLITE_OK || ctx.failed)
            ThrowSqlite(h, rc != SQLITE_OK ? rc : SQLITE_ERROR);
        const QString clock = ClockText(file.hlc, file.computer);
        QSet<QString> own{self.computer};
        {
            sqlite3_stmt *retired = s.Get(u"select Computer from SyncPeer where Slot = -1"_s);
            while (sqlite3_step(retired) == SQLITE_ROW)
                own.insert(ColumnString(retired, 0));
            sqlite3_reset(retired);
        }
        // What this computer does of its own while applying (the values it
        // saw lose, its records moved to new keys, edits forwarded to them)
        // becomes a changeset of its own.
        sqlite3_session *session = nullptr;
        if (sqlite3session_create(h, "main", &session) != SQLITE_OK)
            ThrowSqlite(h, SQLITE_NOMEM);
        const auto dropSession = qScopeGuard([&session] {
            if (session)
                sqlite3session_delete(session);
        });
        {
            const QByteArray name = kConflictTable.toUtf8();
            if (sqlite3session_attach(session, name.constData()) != SQLITE_OK)
                ThrowSqlite(h, SQLITE_ERROR);
        }
        for (const Deferred &d : std::as_const(ctx.deferred)) {
            switch (d.kind) {
            case Deferred::Merge:
                MergeFields(s, d.change, d.current, clock, true, out);
                break;
            case Deferred::Resurrect:
                Resurrect(s, d.change, clock, out);
                break;
            case Deferred::InsertMerge:
                MergeFields(s, d.change, d.current, clock, false, out);
                break;
            case Deferred::Collision:
                Collide(s, d.change, d.current, clock, file.seq, own, out);
                break;
            }
        }
        QList<Change> forward;
        for (const Change &c : changes) {
            if (c.table == kConflictTable)
                continue;
            const QString key = HandledKey(c.table, c.key);
            if (ctx.skipped.contains(key)) {
                if (c.op != SQLITE_INSERT)
                    forward.append(c);
                if (ctx.handled.contains(key))
                    continue; // met a conflict and was left out
                // Went in without a conflict: taken back out.
                const TableInfo &info = Table(h, c.table);
                if (c.op == SQLITE_DELETE) {
                    InsertRow(s, info, c.oldv);
                } else if (c.op == SQLITE_INSERT) {
                    sqlite3_stmt *del = s.Get(u"DELETE FROM "_s + Quoted(info.name) + u" WHERE "_s +
                                              KeyWhere(info));
                    BindKey(del, 1, info, c.key);
                    s.Run(del);
                } else {
                    QList<std::pair<int, QJsonValue>> back;
                    for (int i = 0; i < info.columns.size(); ++i) {
                        if (!info.key[i] && !c.newv.value(i).isUndefined())
                            back.append({i, c.oldv.value(i)});
                    }
                    UpdateColumns(s, info, c.key, back);
                }
                continue;
            }
            if (!ctx.handled.contains(key))
                NoteApplied(s, c, clock, file.seq);
        }
        sqlite3_stmt *peer =
            s.Get(u"insert into SyncPeer (Computer, Name, Applied, LastHlc, LastWrote) values "
                  u"(?,?,?,?,?) on conflict(Computer) do update set Name=excluded.Name, "
                  u"Applied=excluded.Applied, LastHlc=excluded.LastHlc, "
                  u"LastWrote=excluded.LastWrote"_s);
        BindText(peer, 1, file.computer);
        BindText(peer, 2, file.name);
        sqlite3_bind_int64(peer, 3, file.seq);
        sqlite3_bind_int64(peer, 4, file.hlc);
        BindText(peer, 5, file.written);
        s.Run(peer);
        sqlite3_stmt *clockUp = s.Get(u"update SyncSelf set Hlc=max(Hlc, ?), Applying=0"_s);
        sqlite3_bind_int64(clockUp, 1, file.hlc);
        s.Run(clockUp);
        // Recorded as this computer's change, so every computer gets the
        // record under its new key.
        for (const QString &table : SyncedTables()) {
            const QByteArray name = table.toUtf8();
            sqlite3session_attach(session, name.constData());
        }
        QList<std::pair<QString, Displaced>> moved; // new key, record
        for (const Displaced &d : std::as_const(out.ownDisplaced)) {
            const QString to = MoveOwnRecord(s, d.table, d.row);
            if (!to.isEmpty())
                moved.append({to, d});
        }
        for (const Change &c : std::as_const(forward))
            Forward(s, file, c, clock, out);
        int size = 0;
        void *data = nullptr;
        const int src = sqlite3session_changeset(session, &size, &data);
        const QByteArray changes2 = src == SQLITE_OK && data
                                        ? QByteArray(static_cast<const char *>(data), size)
                                        : QByteArray();
        sqlite3_free(data);
        if (src != SQLITE_OK)
            ThrowSqlite(h, src);
        sqlite3session_delete(session);
        session = nullptr;
        if (!changes2.isEmpty()) {
            RecordLocalChanges(h, changes2, SyncNowMs(path));
            out.recorded = true;
        }
        // The moved record remembers where it came from, for edits made
        // elsewhere before the move (Forward).
        for (const auto &[to, d] : std::as_const(moved)) {
            sqlite3_stmt *mark = s.Get(u"update SyncRowClock set Clocks=json_set(Clocks, "
                                       u"'$.\"@moves\"', json(?)) where Tbl=? and Pk=?"_s);
            BindText(mark, 1,
                     QString::fromUtf8(QJsonDocument(d.moves).toJson(QJsonDocument::Compact)));
            BindText(mark, 2, d.table);
            BindText(mark, 3, to);
            s.Run(mark);
        }
        Exec(h, "COMMIT");
    } catch (...) {
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return out;
}

bool Ready(const SyncLogFile &file, const QHash<QString, qint64> &applied, const SyncSettings &self)
{
    if (file.seq != applied.value(file.computer) + 1)
        return false;
    for (auto it = file.seen.begin(); it != file.seen.end(); ++it) {
        const qint64 need = it.value().toInteger();
        if (it.key() == self.computer ? need > self.lastSeq : need > applied.value(it.key()))
            return false;
    }
    return true;
}

// Files said to be unreadable once per run of the program.
QSet<QString> &SaidUnreadable()
{
    static QSet<QString> said;
    return said;
}
QMutex g_saidMutex;

// ---------------------------------------------------------------- writing

int WriteOutbox(CppSQLite3DB &db, const SyncSettings &self)
{
    int written = 0;
    const QString dir = SyncLogRoot(self.folder) + u'/' + self.computer;
    QList<qint64> done;
    {
        CppSQLite3Query q =
            db.Query(u"select Seq, Hlc, Seen, Written from SyncOutbox order by Seq;"_s);
        for (; !q.AtEnd(); q.Next()) {
            const qint64 seq = q.ColumnText(0).toLongLong();
            const bool wasWritten = q.ColumnInt(3) != 0;
            const QString file = dir + u'/' + LogFileName(seq);
            // A file written before and gone since (removed by the user, an
            // older copy of the folder put back) is written again.
            if (wasWritten && QFile::exists(file))
                continue;
            sqlite3_stmt *stmt = nullptr;
            sqlite3_prepare_v2(db.Handle(), "select Data from SyncOutbox where Seq=?", -1, &stmt,
                               nullptr);
            sqlite3_bind_int64(stmt, 1, seq);
            QByteArray data;
            if (sqlite3_step(stmt) == SQLITE_ROW)
                data = QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, 0)),
                                  sqlite3_column_bytes(stmt, 0));
            sqlite3_finalize(stmt);
            SyncLogFile f;
            f.computer = self.computer;
            f.name = self.name;
            f.seq = seq;
            f.hlc = q.ColumnText(1).toLongLong();
            f.seen = QJsonDocument::fromJson(q.ColumnText(2).toUtf8()).object();
            f.written =
                QDateTime::fromMSecsSinceEpoch(f.hlc >> 16, QTimeZone::utc()).toString(Qt::ISODate);
            f.changeset = data;
            if (!WriteFileAtomically(file, EncodeLogFile(f)))
                throw CppSQLite3Exception(CPPSQLITE_ERROR, u"cannot write "_s + file);
            if (!wasWritten)
                done.append(seq);
            ++written;
        }
    }
    for (qint64 seq : done)
        db.ExecuteChecked(u"update SyncOutbox set Written=1 where Seq=?;"_s,
                          {QString::number(seq)});
    return written;
}

void WriteState(CppSQLite3DB &db, const SyncSettings &self, const QString &path)
{
    SyncState state;
    state.computer = self.computer;
    state.name = self.name;
    state.slot = self.slot;
    state.lastSeq = self.lastSeq;
    state.written = NowText(path);
    state.applied = AppliedMap(db);
    CppSQLite3Query q = db.Query(u"select Computer from SyncPeer where Slot = -1;"_s);
    for (; !q.AtEnd(); q.Next())
        state.retired.append(q.ColumnText(0));
    q.Finalize();
    WriteFileAtomically(SyncLogRoot(self.folder) + u'/' + self.computer + u"/state.json"_s,
                        EncodeState(state));
}

std::atomic<qint64> g_compactAfterMs{qint64(14) * 24 * 3600 * 1000};

int Compact(CppSQLite3DB &db, const SyncSettings &self, const SyncScan &scan, qint64 nowMs)
{
    // Every computer known to be in the group: by its state file, its log,
    // or another's state that read it.
    QHash<QString, qint64> readOfMine;
    for (const SyncState &state : scan.states) {
        for (auto it = state.applied.cbegin(); it != state.applied.cend(); ++it) {
            if (it.key() != self.computer && !readOfMine.contains(it.key()))
                readOfMine.insert(it.key(), 0);
        }
    }
    for (const SyncState &state : scan.states) {
        if (state.computer != self.computer)
            readOfMine.insert(state.computer, state.applied.value(self.computer));
    }
    for (const QString &peer : AppliedMap(db).keys()) {
        if (!readOfMine.contains(peer))
            readOfMine.insert(peer, 0);
    }
    // An id a computer no longer writes under (it went back to a backup and
    // goes on under a new one) reads nothing more.
    for (const SyncState &state : scan.states) {
        for (const QString &id : state.retired)
            readOfMine.remove(id);
    }
    {
        CppSQLite3Query q = db.Query(u"select Computer from SyncPeer where Slot = -1;"_s);
        for (; !q.AtEnd(); q.Next())
            readOfMine.remove(q.ColumnText(0));
    }
    if (readOfMine.isEmpty())
        return 0; // a computer alone keeps its log for the one that joins next
    qint64 upTo = std::numeric_limits<qint64>::max();
    for (qint64 read : std::as_const(readOfMine))
        upTo = std::min(upTo, read);
    // And only what is old enough that a computer that joined and has not
    // been heard of yet had time to write its state.
    const qint64 cutoff = (nowMs - g_compactAfterMs.load()) << 16;
    upTo = std::min<qint64>(
        upTo, db.QueryInt(u"select coalesce(max(Seq), (select coalesce(min(Seq), 1) - 1 from "
                          u"SyncOutbox)) from SyncOutbox where Hlc < cast(? as integer);"_s,
                          {QString::number(cutoff)}));
    if (upTo <= 0)
        return 0;
    int removed = 0;
    static const QRegularExpression leadingSeq(u"^(\\d{12})"_s);
    QDir dir(SyncLogRoot(self.folder) + u'/' + self.computer);
    for (const QString &name : dir.entryList(QDir::Files)) {
        const auto m = leadingSeq.match(name);
        if (m.hasMatch() && name.endsWith(u".kcs"_s) && m.captured(1).toLongLong() <= upTo &&
            dir.remove(name))
            ++removed;
    }
    db.ExecuteChecked(u"delete from SyncOutbox where Seq <= ? and Written = 1;"_s,
                      {QString::number(upTo)});
    return removed;
}

} // namespace

std::optional<SyncSettings> ReadSyncSettings(const Database &database)
{
    const NoRecording quiet;
    CppSQLite3DB db;
    db.Open(database);
    if (db.QueryInt(u"select count(*) from sqlite_master where name='SyncSelf';"_s) == 0 ||
        db.QueryInt(u"select count(*) from SyncSelf;"_s) == 0)
        return std::nullopt;
    return ReadSelf(db);
}

namespace {

QString NewComputerId()
{
    const quint64 a = QRandomGenerator::system()->generate64();
    return u"%1"_s.arg(a, 16, 16, QLatin1Char('0'));
}

int FreeSlot(const QString &folder, CppSQLite3DB &db)
{
    QSet<int> taken;
    for (const SyncState &s : ScanSyncFolder(folder, {}).states)
        taken.insert(s.slot);
    CppSQLite3Query q = db.Query(u"select Slot from SyncPeer where Slot is not null;"_s);
    for (; !q.AtEnd(); q.Next())
        taken.insert(q.ColumnInt(0));
    for (int tries = 0; tries < 10000; ++tries) {
        const int slot =
            1 + static_cast<int>(QRandomGenerator::system()->bounded(kSyncSlotCount - 1));
        if (!taken.contains(slot))
            return slot;
    }
    return 1 + static_cast<int>(QRandomGenerator::system()->bounded(kSyncSlotCount - 1));
}

// Every record the database holds, as one changeset of inserts: the session's
// difference from an empty copy of the tables.
// The caller attached an in-memory database as syncempty.
QByteArray Snapshot(sqlite3 *h)
{
    QByteArray result;
    sqlite3_session *session = nullptr;
    try {
        for (const QString &table : SyncedTables()) {
            const TableInfo &info = Table(h, table);
            QStringList defs;
            QStringList keys;
            for (int i = 0; i < info.columns.size(); ++i) {
                defs.append(Quoted(info.columns[i]));
                if (info.key[i])
                    keys.append(Quoted(info.columns[i]));
            }
            const QByteArray sql =
                (u"CREATE TABLE syncempty."_s + Quoted(table) + u" ("_s + defs.join(u", "_s) +
                 u", PRIMARY KEY ("_s + keys.join(u", "_s) + u"))"_s)
                    .toUtf8();
            Exec(h, sql.constData());
        }
        if (sqlite3session_create(h, "main", &session) != SQLITE_OK)
            ThrowSqlite(h, SQLITE_NOMEM);
        for (const QString &table : SyncedTables()) {
            const QByteArray name = table.toUtf8();
            sqlite3session_attach(session, name.constData());
            char *error = nullptr;
            const int rc = sqlite3session_diff(session, "syncempty", name.constData(), &error);
            sqlite3_free(error);
            if (rc != SQLITE_OK)
                ThrowSqlite(h, rc);
        }
        int size = 0;
        void *data = nullptr;
        const int rc = sqlite3session_changeset(session, &size, &data);
        if (rc == SQLITE_OK && data)
            result = QByteArray(static_cast<const char *>(data), size);
        sqlite3_free(data);
        sqlite3session_delete(session);
        session = nullptr;
        if (rc != SQLITE_OK)
            ThrowSqlite(h, rc);
    } catch (...) {
        if (session)
            sqlite3session_delete(session);
        throw;
    }
    return result;
}

SyncSettings Join(const Database &database, const QString &folder, const QString &name, bool asNew)
{
    {
        const NoRecording quiet;
        CppSQLite3DB db;
        db.Open(database);
        const bool member = db.QueryInt(u"select count(*) from SyncSelf;"_s) > 0;
        if (member && !asNew) {
            db.ExecuteChecked(u"update SyncSelf set Folder=?, Name=? where One=1;"_s,
                              {folder, name});
        } else {
            QDir().mkpath(SyncLogRoot(folder));
            const QString computer = NewComputerId();
            const int slot = FreeSlot(folder, db);
            // The user's tables get their keys and the ID rule in the same
            // transaction that makes this computer a member: a join that
            // fails leaves the file as it was.
            if (!member)
                Exec(db.Handle(), "ATTACH ':memory:' AS syncempty");
            const auto detach = qScopeGuard([&db, member] {
                if (!member)
                    sqlite3_exec(db.Handle(), "DETACH syncempty", nullptr, nullptr, nullptr);
            });
            SqlTransaction t(db);
            if (!member)
                PrepareForSyncGroup(db);
            const QByteArray snapshot = member ? QByteArray() : Snapshot(db.Handle());
            if (member) {
                // The member this file was copied from: its log was read as
                // far as this copy holds it.
                db.ExecuteChecked(
                    u"insert or replace into SyncPeer (Computer, Name, Applied, LastHlc, Slot) "
                    u"select Computer, Name, LastSeq, Hlc, Slot from SyncSelf where One=1;"_s);
                db.ExecuteChecked(
                    u"update SyncSelf set Computer=?, Name=?, Slot=?, LastSeq=0, Folder=? "
                    u"where One=1;"_s,
                    {computer, name, QString::number(slot), folder});
                db.ExecuteChecked(u"delete from SyncOutbox;"_s);
            } else {
                db.ExecuteChecked(u"insert into SyncSelf (One, Computer, Name, Slot, Folder) "
                                  u"values (1, ?, ?, ?, ?);"_s,
                                  {computer, name, QString::number(slot), folder});
                if (!snapshot.isEmpty())
                    RecordLocalChanges(db.Handle(), snapshot, SyncNowMs(database.Path()));
            }
            t.Commit();
        }
        db.Close();
    }
    StartRecording(database.Path());
    return *ReadSyncSettings(database);
}

} // namespace

SyncSettings JoinSyncGroup(const Database &database, const QString &folder, const QString &name)
{
    return Join(database, folder, name, false);
}

SyncSettings JoinAsNewComputer(const Database &database, const QString &folder, const QString &name)
{
    return Join(database, folder, name, true);
}

namespace {

// Whether this database went back in time (a backup put back, an older copy
// of the file): the folder holds more of its log than it knows it wrote.
bool Rewound(const SyncSettings &self, const SyncScan &scan)
{
    for (const SyncLogFile &f : scan.files) {
        if (f.computer == self.computer && f.seq > self.lastSeq)
            return true;
    }
    for (const SyncState &state : scan.states) {
        if (state.computer == self.computer ? state.lastSeq > self.lastSeq
                                            : state.applied.value(self.computer) > self.lastSeq)
            return true;
    }
    return false;
}

// A database that went back goes on as a new computer of the group: what it
// wrote before it went back stays another computer's log, read here like any
// other (so nothing written after the backup is lost), and its own numbers
// start again under a new id and slot, so no file is written twice under
// one name.
void TakeNewIdentity(CppSQLite3DB &db, const SyncSettings &self)
{
    const QString computer = NewComputerId();
    const int slot = FreeSlot(self.folder, db);
    const QString oldDir = SyncLogRoot(self.folder) + u'/' + self.computer + u'/';
    SqlTransaction t(db);
    // Its changesets not in the folder as they are (made after the backup
    // was put back, under numbers the old log already used) go on under the
    // new id, numbered from 1; their clocks in the bookkeeping with them.
    QList<std::pair<qint64, qint64>> moved; // seq, hlc
    {
        CppSQLite3Query q = db.Query(u"select Seq, Hlc, Data from SyncOutbox where Written=0 "
                                     u"order by Seq;"_s);
        for (; !q.AtEnd(); q.Next()) {
            const qint64 seq = q.ColumnText(0).toLongLong();
            QFile existing(oldDir + LogFileName(seq));
            if (existing.open(QIODevice::ReadOnly)) {
                const auto there = DecodeLogFile(existing.readAll());
                if (there && there->changeset == q.ColumnBlob(2))
                    continue; // written before the backup was made
            }
            moved.append({seq, q.ColumnText(1).toLongLong()});
        }
    }
    // Its old log is read from where the backup stops; a slot of -1 marks
    // an id this database wrote under before.
    const qint64 backupSeq = moved.isEmpty() ? self.lastSeq : moved.first().first - 1;
    db.ExecuteChecked(u"insert or replace into SyncPeer (Computer, Name, Applied, LastHlc, Slot) "
                      u"select Computer, Name, ?, Hlc, -1 from SyncSelf where One=1;"_s,
                      {QString::number(backupSeq)});
    db.ExecuteChecked(u"delete from SyncOutbox where Written=1;"_s);
    qint64 next = 0;
    for (const auto &[seq, hlc] : std::as_const(moved)) {
        ++next;
        const QString was = ClockText(hlc, self.computer);
        const QString now = ClockText(hlc, computer);
        const QStringList values = {was, now, was + u'#' + QString::number(seq),
                                    now + u'#' + QString::number(next)};
        db.ExecuteChecked(u"update SyncRowClock set Clocks=replace(Clocks, ?1, ?2), Creator=case "
                          u"when Creator=?3 then ?4 else Creator end where instr(Clocks, ?1) > "
                          u"0 or Creator=?3;"_s,
                          values);
        db.ExecuteChecked(u"update SyncTombstone set Clocks=replace(Clocks, ?1, ?2), Creator=case "
                          u"when Creator=?3 then ?4 else Creator end, Deleted=replace(Deleted, "
                          u"?1, ?2) where instr(Clocks, ?1) > 0 or Creator=?3 or Deleted=?1;"_s,
                          values);
        db.ExecuteChecked(u"update or ignore SyncConflict set Loser=replace(Loser, ?1, ?2), "
                          u"Winner=replace(Winner, ?1, ?2) where Loser=?1 or Winner=?1;"_s,
                          values.first(2));
        // It had read its own log as far as the backup held it.
        db.ExecuteChecked(
            u"update SyncOutbox set Seq=?, Seen=json_set(Seen, ?, cast(? as integer)) where Seq=?;"_s,
            {QString::number(-next), u"$.\""_s + self.computer + u'"', QString::number(backupSeq),
             QString::number(seq)});
    }
    db.ExecuteChecked(u"delete from SyncOutbox where Seq > 0;"_s);
    db.ExecuteChecked(u"update SyncOutbox set Seq=-Seq;"_s);
    db.ExecuteChecked(u"update SyncSelf set Computer=?, Slot=?, LastSeq=? where One=1;"_s,
                      {computer, QString::number(slot), QString::number(next)});
    t.Commit();
}

} // namespace

SyncRunReport SyncNow(const Database &database)
{
    SyncRunReport report;
    const NoRecording quiet;
    CppSQLite3DB db;
    db.Open(database);
    SyncSettings self = ReadSelf(db);
    if (self.folder.isEmpty())
        return report;
    QHash<QString, qint64> applied = AppliedMap(db);
    SyncScan scan = ScanSyncFolder(self.folder, applied);
    if (Rewound(self, scan)) {
        TakeNewIdentity(db, self);
        self = ReadSelf(db);
        applied = AppliedMap(db);
        scan = ScanSyncFolder(self.folder, applied);
    }
    report.written = WriteOutbox(db, self);
    {
        const QMutexLocker lock(&g_saidMutex);
        for (const QString &path : std::as_const(scan.unreadable)) {
            const QString key =
                database.Path() + u'|' + path + u'|' + QString::number(QFileInfo(path).size());
            if (!SaidUnreadable().contains(key)) {
                SaidUnreadable().insert(key);
                report.unreadable.append(path);
            }
        }
    }
    QList<SyncLogFile> pending;
    for (SyncLogFile &f : scan.files) {
        if (f.computer != self.computer && f.seq > applied.value(f.computer))
            pending.append(std::move(f));
    }
    std::sort(pending.begin(), pending.end(), [](const SyncLogFile &a, const SyncLogFile &b) {
        return a.seq != b.seq ? a.seq < b.seq : a.computer < b.computer;
    });
    QSet<QString> tables;
    bool progress = true;
    while (progress) {
        progress = false;
        for (qsizetype i = 0; i < pending.size(); ++i) {
            if (!Ready(pending[i], applied, self))
                continue;
            const Outcome out = ApplyFile(db, pending[i], self, database.Path());
            report.conflicts += out.conflicts;
            ++report.applied;
            for (const Change &c : ReadAll(db.Handle(), pending[i].changeset)) {
                if (c.table != kConflictTable)
                    tables.insert(c.table);
            }
            applied[pending[i].computer] = pending[i].seq;
            for (const Displaced &d : out.ownDisplaced)
                tables.insert(d.table);
            if (out.recorded)
                self = ReadSelf(db);
            pending.removeAt(i);
            --i;
            progress = true;
        }
    }
    report.waiting = static_cast<int>(pending.size());
    report.tables = QStringList(tables.begin(), tables.end());
    report.tables.sort();
    self = ReadSelf(db);
    report.written += WriteOutbox(db, self);
    WriteState(db, self, database.Path());
    report.compacted = Compact(db, self, scan, SyncNowMs(database.Path()));
    db.Close();
    return report;
}

void SetSyncCompactionAge(qint64 ms)
{
    g_compactAfterMs = ms;
}

int CompactSyncLog(const Database &database)
{
    const NoRecording quiet;
    CppSQLite3DB db;
    db.Open(database);
    const SyncSettings self = ReadSelf(db);
    if (self.folder.isEmpty())
        return 0;
    const int removed =
        Compact(db, self, ScanSyncFolder(self.folder, AppliedMap(db)), SyncNowMs(database.Path()));
    db.Close();
    return removed;
}

QList<SyncPeerInfo> SyncPeers(const Database &database)
{
    const NoRecording quiet;
    CppSQLite3DB db;
    db.Open(database);
    QList<SyncPeerInfo> peers;
    CppSQLite3Query q =
        db.Query(u"select Computer, coalesce(Name,''), Applied, "
                 u"coalesce(LastWrote,'') from SyncPeer order by Name, Computer;"_s);
    for (; !q.AtEnd(); q.Next())
        peers.append(
            {q.ColumnText(0), q.ColumnText(1), q.ColumnText(2).toLongLong(), q.ColumnText(3)});
    return peers;
}

QList<SyncConflictEntry> SyncConflicts(const Database &database)
{
    const NoRecording quiet;
    CppSQLite3DB db;
    db.Open(database);
    QList<SyncConflictEntry> list;
    CppSQLite3Query q = db.Query(
        u"select c.Tbl, c.Pk, c.Col, c.Loser, coalesce(c.Value,'[null]'), c.TakenBack, "
        u"coalesce(p.Name, s.Name, '') from SyncConflict c left join SyncPeer p on p.Computer = "
        u"substr(c.Loser, 18) left join SyncSelf s on s.Computer = substr(c.Loser, 18) order by "
        u"c.Loser desc;"_s);
    for (; !q.AtEnd(); q.Next()) {
        SyncConflictEntry e;
        e.table = q.ColumnText(0);
        e.key = q.ColumnText(1);
        e.column = q.ColumnText(2);
        e.loser = q.ColumnText(3);
        e.value = q.ColumnText(4);
        e.takenBack = q.ColumnInt(5) != 0;
        e.loserName = q.ColumnText(6);
        list.append(e);
    }
    return list;
}

bool TakeBackConflict(const Database &database, const SyncConflictEntry &entry)
{
    if (!SyncedTables().contains(entry.table))
        return false;
    CppSQLite3DB db; // recorded: the value goes to every computer
    db.Open(database);
    const TableInfo &info = Table(db.Handle(), entry.table);
    const int column = static_cast<int>(info.columns.indexOf(entry.column));
    if (column < 0 || info.key[column])
        return false;
    SqlTransaction t(db);
    bool changed = false;
    {
        Statements s(db.Handle());
        const QJsonValue value = QJsonDocument::fromJson(entry.value.toUtf8()).array().at(0);
        UpdateColumns(s, info, entry.key, {{column, value}});
        changed = sqlite3_changes(db.Handle()) > 0;
        sqlite3_stmt *mark = s.Get(u"update SyncConflict set TakenBack=1 where Tbl=? and Pk=? "
                                   u"and Col=? and Loser=?"_s);
        BindText(mark, 1, entry.table);
        BindText(mark, 2, entry.key);
        BindText(mark, 3, entry.column);
        BindText(mark, 4, entry.loser);
        s.Run(mark);
    }
    t.Commit();
    db.Close();
    return changed;
}
