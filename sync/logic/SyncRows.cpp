#include "sync/logic/SyncRows.h"

#include "data/logic/CppSQLite3.h"
#include "data/logic/SyncTables.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>

#include <memory>

using namespace Qt::StringLiterals;

namespace syncrows {

// rc & 0xff keeps the primary result code of an extended code, and the full code goes along as
// well; with no db the message is empty.
void ThrowSqlite(sqlite3 *db, int rc)
{
    const char16_t *msg = db ? static_cast<const char16_t *>(sqlite3_errmsg16(db)) : nullptr;
    throw CppSQLite3Exception(rc & 0xff, msg ? QString::fromUtf16(msg) : QString(), rc);
}

// The reading is cast to unsigned and zero-padded to 16 lowercase hex digits, so hlc 26 on
// computer "A" gives "000000000000001a:A".
QString ClockText(qint64 hlc, const QString &computer)
{
    return u"%1"_s.arg(static_cast<quint64>(hlc), 16, 16, QLatin1Char('0')) + u':' + computer;
}

QString ClockComputer(const QString &clock)
{
    // Skips the 16 digits and the colon; text shorter than that gives an empty string.
    return clock.mid(17);
}

qint64 ClockHlc(const QString &clock)
{
    // A first part that is not hex parses as 0.
    return static_cast<qint64>(clock.left(16).toULongLong(nullptr, 16));
}

QString CreatorText(const QString &clock, qint64 seq)
{
    // For example, clock "000000000000001a:A" with seq 3 gives "000000000000001a:A#3".
    return clock + u'#' + QString::number(seq);
}

QString CreatorClock(const QString &creator)
{
    // The last '#' is used, so a '#' inside the clock part stays with the clock; with no '#' at
    // all the whole text is the clock.
    const qsizetype at = creator.lastIndexOf(u'#');
    return at < 0 ? creator : creator.left(at);
}

qint64 CreatorSeq(const QString &creator)
{
    const qsizetype at = creator.lastIndexOf(u'#');
    // No '#' or a non-numeric tail gives 0.
    return at < 0 ? 0 : creator.mid(at + 1).toLongLong();
}

// The wall time fills the upper bits and the low 16 bits act as a counter. Readings always
// increase: with last = (1000<<16)+2 and nowMs 1000, physical equals 1000<<16, which is not above
// last, so the result is (1000<<16)+3. With nowMs 1001 the result is 1001<<16.
qint64 NextHlc(qint64 last, qint64 nowMs)
{
    const qint64 physical = nowMs << 16;
    return physical > last ? physical : last + 1;
}

// The cache is static and keyed by table name alone, so it is shared by every connection. Entries
// live in shared_ptr, so the returned reference stays valid when later inserts rehash the hash. A
// lookup that throws caches nothing.
const TableInfo &Table(sqlite3 *db, const QString &name)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<TableInfo>> cache;
    const QMutexLocker lock(&mutex);
    if (auto found = cache.constFind(name); found != cache.constEnd())
        return **found;
    auto info = std::make_shared<TableInfo>();
    info->name = name;
    sqlite3_stmt *stmt = nullptr;
    // One row per column in declaration order; pk above 0 marks a key column.
    int rc = sqlite3_prepare_v2(db, "select name, pk, type from pragma_table_info(?) order by cid",
                                -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        ThrowSqlite(db, rc);
    const QByteArray utf8 = name.toUtf8();
    sqlite3_bind_text(stmt, 1, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    int keys = 0;
    bool integerKey = false;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        info->columns.append(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
        const bool key = sqlite3_column_int(stmt, 1) > 0;
        info->key.append(key);
        if (key) {
            ++keys;
            // This holds the type of the last key column seen. It only matters when there is
            // exactly one key column.
            integerKey =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2)))
                    .compare(u"INTEGER"_s, Qt::CaseInsensitive) == 0;
        }
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        ThrowSqlite(db, rc);
    info->idKeyed = keys == 1 && integerKey && SyncedIdTables().contains(name);
    if (info->columns.isEmpty()) // not there yet: asked again next time
        throw CppSQLite3Exception(CPPSQLITE_ERROR, u"no table "_s + name);
    if (keys == 0) // its key is declared when the database joins: asked again then
        throw CppSQLite3Exception(CPPSQLITE_ERROR, u"no key declared on "_s + name);
    // The iterator that insert returns points at the stored shared_ptr.
    return **cache.insert(name, info);
}

// A null pointer, meaning the changeset carries no value for that column, becomes Undefined, while
// SQL NULL becomes JSON null. Blobs become {"blob": base64} so they stay apart from text; BindJson
// reverses this.
QJsonValue ToJson(sqlite3_value *v)
{
    if (!v)
        return QJsonValue(QJsonValue::Undefined);
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QJsonValue(static_cast<qint64>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QJsonValue(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QJsonValue(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)),
                                            sqlite3_value_bytes(v)));
    case SQLITE_BLOB: {
        const QByteArray bytes(static_cast<const char *>(sqlite3_value_blob(v)),
                               sqlite3_value_bytes(v));
        return QJsonObject{{u"blob"_s, QString::fromLatin1(bytes.toBase64())}};
    }
    default:
        return QJsonValue(QJsonValue::Null);
    }
}

// A number binds as an integer when its integer reading equals its double, so 3.0 binds as 3 and
// 2.5 as a double. Booleans, arrays, null and undefined all bind as NULL.
void BindJson(sqlite3_stmt *stmt, int index, const QJsonValue &v)
{
    if (v.isString()) {
        const QByteArray utf8 = v.toString().toUtf8();
        sqlite3_bind_text(stmt, index, utf8.constData(), static_cast<int>(utf8.size()),
                          SQLITE_TRANSIENT);
    } else if (v.isDouble()) {
        const double d = v.toDouble();
        const qint64 i = v.toInteger();
        if (static_cast<double>(i) == d)
            sqlite3_bind_int64(stmt, index, i);
        else
            sqlite3_bind_double(stmt, index, d);
    } else if (v.isObject()) {
        const QByteArray bytes =
            QByteArray::fromBase64(v.toObject().value(u"blob"_s).toString().toLatin1());
        sqlite3_bind_blob(stmt, index, bytes.constData(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_null(stmt, index);
    }
}

bool SameValue(const QJsonValue &a, const QJsonValue &b)
{
    // Two numbers must agree both as integers and as doubles; every other pair uses QJsonValue
    // equality.
    if (a.isDouble() && b.isDouble())
        return a.toInteger() == b.toInteger() && a.toDouble() == b.toDouble();
    return a == b;
}

// For an update, SQLite gives no old or new value for untouched columns, and those come out
// Undefined. The key values are taken from the new row of an insert and from the old row
// otherwise. A table without a declared key makes Table throw.
Change Read(sqlite3 *db, sqlite3_changeset_iter *it)
{
    Change c;
    const char *table = nullptr;
    int columns = 0;
    int indirect = 0;
    sqlite3changeset_op(it, &table, &columns, &c.op, &indirect);
    c.table = QString::fromUtf8(table);
    const TableInfo &info = Table(db, c.table);
    QJsonArray key;
    for (int i = 0; i < columns; ++i) {
        sqlite3_value *v = nullptr;
        if (c.op != SQLITE_INSERT && sqlite3changeset_old(it, i, &v) == SQLITE_OK)
            c.oldv.append(ToJson(v));
        else
            c.oldv.append(QJsonValue(QJsonValue::Undefined));
        v = nullptr;
        if (c.op != SQLITE_DELETE && sqlite3changeset_new(it, i, &v) == SQLITE_OK)
            c.newv.append(ToJson(v));
        else
            c.newv.append(QJsonValue(QJsonValue::Undefined));
        // Guards against a change that has more columns than the cached description.
        if (i < info.key.size() && info.key[i])
            key.append(c.op == SQLITE_INSERT ? c.newv[i] : c.oldv[i]);
    }
    // For example, one integer key of 42 gives "[42]".
    c.key = QString::fromUtf8(QJsonDocument(key).toJson(QJsonDocument::Compact));
    return c;
}

QList<Change> ReadAll(sqlite3 *db, const QByteArray &changeset)
{
    QList<Change> changes;
    sqlite3_changeset_iter *it = nullptr;
    int rc = sqlite3changeset_start(&it, static_cast<int>(changeset.size()),
                                    const_cast<char *>(changeset.constData()));
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception(rc, u"changeset unreadable"_s);
    while ((rc = sqlite3changeset_next(it)) == SQLITE_ROW)
        changes.append(Read(db, it));
    const int fin = sqlite3changeset_finalize(it);
    // An iteration error is reported before a finalize error.
    if (rc != SQLITE_DONE || fin != SQLITE_OK)
        throw CppSQLite3Exception(rc != SQLITE_DONE ? rc : fin, u"changeset unreadable"_s);
    return changes;
}

// Copying is deleted, so each cached statement is finalized exactly once here.
Statements::~Statements()
{
    for (sqlite3_stmt *stmt : std::as_const(m_stmts))
        sqlite3_finalize(stmt);
}

sqlite3_stmt *Statements::Get(const QString &sql)
{
    // operator[] inserts an empty slot first. A failed prepare removes that slot, so the map holds
    // only prepared statements.
    sqlite3_stmt *&stmt = m_stmts[sql];
    if (!stmt) {
        const QByteArray utf8 = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), -1, &stmt, nullptr);
        if (rc != SQLITE_OK) {
            m_stmts.remove(sql);
            ThrowSqlite(m_db, rc);
        }
    }
    // The same SQL text always returns the same handle, so a caller must finish with one use
    // before calling Get again for that text.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return stmt;
}

void Statements::Run(sqlite3_stmt *stmt)
{
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    // Reset comes before the throw because ThrowSqlite never returns; the statement is reset on
    // both paths so it can be reused.
    if (rc != SQLITE_DONE) {
        sqlite3_reset(stmt);
        ThrowSqlite(m_db, rc);
    }
    sqlite3_reset(stmt);
}

void BindText(sqlite3_stmt *stmt, int index, const QString &text)
{
    // A null QString becomes SQL NULL, but an empty one binds as ''.
    if (text.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(stmt, index, utf8.constData(), static_cast<int>(utf8.size()),
                      SQLITE_TRANSIENT);
}

QString ColumnString(sqlite3_stmt *stmt, int index)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, index));
    // SQL NULL reads back as a null QString, matching BindText.
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt, index)) : QString();
}

namespace {
QString Compact(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}
} // namespace

RowClock ReadClock(Statements &s, const QString &table, const QString &key)
{
    // Only one step is taken, so the first matching row is the one read.
    sqlite3_stmt *stmt = s.Get(u"select Clocks, Creator from SyncRowClock where Tbl=? and Pk=?"_s);
    BindText(stmt, 1, table);
    BindText(stmt, 2, key);
    RowClock clock;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        clock.found = true;
        // Text that is not a JSON object gives empty clocks.
        clock.clocks = QJsonDocument::fromJson(ColumnString(stmt, 0).toUtf8()).object();
        clock.creator = ColumnString(stmt, 1);
    } else if (rc != SQLITE_DONE) {
        sqlite3_reset(stmt);
        ThrowSqlite(s.Db(), rc);
    }
    // With no row, found stays false, the clocks are empty and the creator is null.
    sqlite3_reset(stmt);
    return clock;
}

void WriteClock(Statements &s, const QString &table, const QString &key, const RowClock &clock)
{
    sqlite3_stmt *stmt =
        s.Get(u"insert or replace into SyncRowClock (Tbl, Pk, Clocks, Creator) values (?,?,?,?)"_s);
    BindText(stmt, 1, table);
    BindText(stmt, 2, key);
    BindText(stmt, 3, Compact(clock.clocks));
    BindText(stmt, 4, clock.creator);
    s.Run(stmt);
}

QString ColumnClock(const RowClock &clock, const QString &column)
{
    const QJsonValue v = clock.clocks.value(column);
    // For example, with clocks {"*":"c1","Name":"c2"}, Name gives c2 and Price gives c1. With no
    // "*" entry either, the result is empty.
    return v.isString() ? v.toString() : clock.clocks.value(u"*"_s).toString();
}

void NoteApplied(Statements &s, const Change &c, const QString &clock, qint64 seq)
{
    if (c.table == u"SyncConflict"_s)
        return; // the kept conflicts have no bookkeeping of their own
    // The lookup comes before the branches, so a change on an unknown table throws even for an
    // insert.
    const TableInfo &info = Table(s.Db(), c.table);
    if (c.op == SQLITE_INSERT) {
        RowClock rc;
        // A new record starts with only the "*" clock. Removing any tombstone under the same key
        // keeps a reinserted record from still counting as deleted.
        rc.clocks.insert(u"*"_s, clock);
        rc.creator = CreatorText(clock, seq);
        WriteClock(s, c.table, c.key, rc);
        sqlite3_stmt *stmt = s.Get(u"delete from SyncTombstone where Tbl=? and Pk=?"_s);
        BindText(stmt, 1, c.table);
        BindText(stmt, 2, c.key);
        s.Run(stmt);
        return;
    }
    RowClock rc = ReadClock(s, c.table, c.key);
    if (c.op == SQLITE_UPDATE) {
        // Only changed columns, the defined new values, take the clock. For example, {"*":c1}
        // after an update of Price becomes {"*":c1,"Price":c2}. With no prior row, found is false
        // and the row is written with a null creator.
        for (int i = 0; i < c.newv.size() && i < info.columns.size(); ++i) {
            if (!c.newv[i].isUndefined())
                rc.clocks.insert(info.columns[i], clock);
        }
        WriteClock(s, c.table, c.key, rc);
        return;
    }
    // The old row is kept by column name, together with its former clocks and creator, and Deleted
    // holds the delete's clock. The row clock is dropped only after the tombstone is written,
    // since the tombstone copies it.
    QJsonObject row;
    for (int i = 0; i < c.oldv.size() && i < info.columns.size(); ++i)
        row.insert(info.columns[i], c.oldv[i]);
    sqlite3_stmt *stmt =
        s.Get(u"insert or replace into SyncTombstone (Tbl, Pk, Row, Clocks, Creator, Deleted) "
              u"values (?,?,?,?,?,?)"_s);
    BindText(stmt, 1, c.table);
    BindText(stmt, 2, c.key);
    BindText(stmt, 3, Compact(row));
    BindText(stmt, 4, Compact(rc.clocks));
    BindText(stmt, 5, rc.creator);
    BindText(stmt, 6, clock);
    s.Run(stmt);
    stmt = s.Get(u"delete from SyncRowClock where Tbl=? and Pk=?"_s);
    BindText(stmt, 1, c.table);
    BindText(stmt, 2, c.key);
    s.Run(stmt);
}

void NoteLoser(Statements &s, const QString &table, const QString &key, const QString &column,
               const QString &loserClock, const QJsonValue &value, const QString &winnerClock)
{
    // insert or ignore skips a row that conflicts with a uniqueness constraint on SyncConflict,
    // instead of replacing it.
    sqlite3_stmt *stmt =
        s.Get(u"insert or ignore into SyncConflict (Tbl, Pk, Col, Loser, Value, Winner) values "
              u"(?,?,?,?,?,?)"_s);
    BindText(stmt, 1, table);
    BindText(stmt, 2, key);
    BindText(stmt, 3, column);
    BindText(stmt, 4, loserClock);
    BindText(stmt, 5,
             QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)));
    BindText(stmt, 6, winnerClock);
    s.Run(stmt);
}

} // namespace syncrows
