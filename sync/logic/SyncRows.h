// The record-level bookkeeping sync keeps beside the user's tables, shared by
// recording this computer's changes and applying the others': which table a
// change is in and its key as text, the clock of every field's last write
// (SyncRowClock), deleted records as they were (SyncTombstone), the values
// that lost (SyncConflict). Works on SQLite's own handles and changeset
// iterators; throws CppSQLite3Exception.
#pragma once

#define SQLITE_ENABLE_SESSION 1
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

namespace syncrows {

// Text bound as UTF-8, a null QString as NULL; a column read back the same way.
void BindText(sqlite3_stmt *stmt, int index, const QString &text);
QString ColumnString(sqlite3_stmt *stmt, int index);

// A hybrid logical clock reading with the computer that made it, as text that
// sorts as the readings do: 16 hex digits, ':', the computer's id.
QString ClockText(qint64 hlc, const QString &computer);
QString ClockComputer(const QString &clock);
qint64 ClockHlc(const QString &clock);
// Who made a record: the clock of its insert and the number of the changeset
// that carried it ("<clock>#<seq>").
QString CreatorText(const QString &clock, qint64 seq);
QString CreatorClock(const QString &creator);
qint64 CreatorSeq(const QString &creator);
// The next reading after `last` at wall time `nowMs`.
qint64 NextHlc(qint64 last, qint64 nowMs);

struct TableInfo
{
    QString name;
    QStringList columns;
    QList<bool> key;
    bool idKeyed = false; // one integer ID the database assigns
};
// The synced table `name` as this connection sees it (cached per name).
const TableInfo &Table(sqlite3 *db, const QString &name);

QJsonValue ToJson(sqlite3_value *v);
void BindJson(sqlite3_stmt *stmt, int index, const QJsonValue &v);
bool SameValue(const QJsonValue &a, const QJsonValue &b);

// One change of a changeset, copied out of its iterator.
struct Change
{
    QString table;
    int op = 0;             // SQLITE_INSERT, SQLITE_UPDATE, SQLITE_DELETE
    QList<QJsonValue> oldv; // per column; undefined where the change has none
    QList<QJsonValue> newv;
    QString key; // the key's values as a JSON array
};
Change Read(sqlite3 *db, sqlite3_changeset_iter *it);
QList<Change> ReadAll(sqlite3 *db, const QByteArray &changeset);

// A statement cache over one connection, for the bookkeeping's writes.
class Statements
{
public:
    explicit Statements(sqlite3 *db) : m_db(db) {}
    Statements(const Statements &) = delete;
    Statements &operator=(const Statements &) = delete;
    ~Statements();
    sqlite3_stmt *Get(const QString &sql); // reset, bindings cleared
    void Run(sqlite3_stmt *stmt);          // steps to the end, throws on failure
    sqlite3 *Db() const { return m_db; }

private:
    sqlite3 *m_db;
    QHash<QString, sqlite3_stmt *> m_stmts;
};

struct RowClock
{
    bool found = false;
    QJsonObject clocks; // column -> clock; "*" for every column not named
    QString creator;
};
RowClock ReadClock(Statements &s, const QString &table, const QString &key);
void WriteClock(Statements &s, const QString &table, const QString &key, const RowClock &clock);
QString ColumnClock(const RowClock &clock, const QString &column);

// What a change that went in as it was does to the bookkeeping: the fields
// it wrote take `clock`; a deleted record is kept as it was.
void NoteApplied(Statements &s, const Change &c, const QString &clock, qint64 seq);

// A value of `column` that lost to a later write.
void NoteLoser(Statements &s, const QString &table, const QString &key, const QString &column,
               const QString &loserClock, const QJsonValue &value, const QString &winnerClock);

[[noreturn]] void ThrowSqlite(sqlite3 *db, int rc);

} // namespace syncrows
