/*
 * Wraps SQLite's C interface in exception-throwing connection, query, prepared-statement and
 * transaction objects, with typed parameter binding shared by all of them. CppSQLite3DB owns the
 * sqlite3 handle and runs one-shot statements through Prepare, which prepares with the legacy
 * UTF-16 call and binds values in order. CppSQLite3Query borrows that handle, owns the stepped
 * statement, and is returned already on its first row or at its end. CppSQLite3Statement is
 * prepared once with the v2 call and rebound for each run. SqlTransaction issues BEGIN on
 * construction and rolls back from its destructor unless Commit succeeded.
 */
#include "data/logic/CppSQLite3.h"

#include "data/logic/ConnectionHooks.h"
#include "data/logic/Database.h"
#include "data/logic/SchemaUpgrade.h"

#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <array>

namespace {

// Progress-handler callback: `check` points at the connection's m_cancelled, and a nonzero return
// makes SQLite interrupt the running statement.
int AskCancelled(void *check)
{
    return (*static_cast<const std::function<bool()> *>(check))() ? 1 : 0;
}

QString ErrorText(sqlite3 *db)
{
    // No handle, as after a failed open has been cleaned up, gives a null string rather than a
    // call on a null connection.
    if (!db)
        return {};
    const void *msg = sqlite3_errmsg16(db);
    return msg ? QString::fromUtf16(static_cast<const char16_t *>(msg)) : QString();
}

// The connection's extended code for the failure just reported as `code`
// (or `fallback` when that is SQLITE_OK), when it tells the same failure.
int ExtendedCode(sqlite3 *db, int code, int fallback)
{
    // Example: `code` 5 (SQLITE_BUSY) with an extended code of 517 gives 517, since 517 & 0xff is
    // 5. A stale extended code from an earlier failure has a different low byte, so the reported
    // code is kept instead.
    const int reported = code != SQLITE_OK ? code : fallback;
    if (!db)
        return reported;
    const int extended = sqlite3_extended_errcode(db);
    return (extended & 0xff) == (reported & 0xff) ? extended : reported;
}

const char16_t *Utf16(const QString &s)
{
    // The pointer lives only as long as `s`. Every bind below passes SQLITE_TRANSIENT, so SQLite
    // copies the text before the temporary QString goes away.
    return reinterpret_cast<const char16_t *>(s.utf16());
}

// Binds one value by its type to parameter `index` (1-based).
int BindValue(sqlite3_stmt *stmt, int index, const SqlValue &value)
{
    switch (value.GetType()) {
    case SqlValue::Type::Null:
        return sqlite3_bind_null(stmt, index);
    case SqlValue::Type::Integer:
        return sqlite3_bind_int64(stmt, index, value.Integer());
    case SqlValue::Type::Real:
        return sqlite3_bind_double(stmt, index, value.Real());
    case SqlValue::Type::Text: {
        const QString text = value.Text();
        // Byte count is size × 2 because QString holds UTF-16 code units. A null QString would
        // give a null pointer, which SQLite binds as NULL, so u"" keeps it as empty text.
        return sqlite3_bind_text16(stmt, index, text.isNull() ? u"" : Utf16(text),
                                   static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
    }
    case SqlValue::Type::Blob: {
        const QByteArray bytes = value.Bytes();
        // An empty blob, not NULL: SQLite binds NULL for a null pointer.
        if (bytes.isEmpty())
            return sqlite3_bind_zeroblob(stmt, index, 0);
        return sqlite3_bind_blob(stmt, index, bytes.constData(), static_cast<int>(bytes.size()),
                                 SQLITE_TRANSIENT);
    }
    }
    // Reached only for a type index outside the enum. The switch returns from every listed case.
    return SQLITE_MISUSE;
}

// Binds every value; SQLITE_OK, or the first failure's code.
int BindValues(sqlite3_stmt *stmt, const SqlValues &values)
{
    // SQLite parameters are 1-based. A value past the last parameter fails there with SQLite's
    // range error. Parameters left without a value stay NULL.
    for (int i = 0; i < values.size(); ++i) {
        const int rc = BindValue(stmt, i + 1, values[i]);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

} // namespace

// ---------------------------------------------------------------- values

SqlValue SqlValue::Blob(const QByteArray &bytes)
{
    SqlValue v;
    v.m_value = bytes;
    return v;
}

SqlValue SqlValue::IntegerIfWhole(const QString &text)
{
    bool ok = false;
    // Examples: "42" becomes integer 42 and "-3" becomes -3. "007" parses as 7, but "7" differs
    // from "007", so it stays text; "+7" stays text the same way.
    const qint64 number = text.toLongLong(&ok);
    // Only the integer's own spelling: "007" or " 7" stay text.
    if (ok && QString::number(number) == text)
        return number;
    return text;
}

qint64 SqlValue::Integer() const
{
    // std::get_if returns null when the variant holds another type, so each accessor returns its
    // type's empty value instead of throwing.
    const auto *v = std::get_if<qint64>(&m_value);
    return v ? *v : 0;
}

double SqlValue::Real() const
{
    const auto *v = std::get_if<double>(&m_value);
    return v ? *v : 0.0;
}

QString SqlValue::Text() const
{
    const auto *v = std::get_if<QString>(&m_value);
    return v ? *v : QString();
}

QByteArray SqlValue::Bytes() const
{
    const auto *v = std::get_if<QByteArray>(&m_value);
    return v ? *v : QByteArray();
}

SqlValues::SqlValues(const QStringList &texts)
{
    reserve(texts.size());
    for (const QString &text : texts)
        append(text);
}

int LeadingInt(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r' ||
                     text[i] == u'\v' || text[i] == u'\f'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Digits accumulate in 64 bits, capped at 2147483648 so that a long run of digits cannot
    // overflow. Example: "99999999999" caps at 2147483648, then clamps to 2147483647.
    // "-99999999999" becomes -2147483648, which still fits in an int. "  -12abc" gives -12.
    long long value = 0;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > 0x7fffffffLL + 1)
            value = 0x7fffffffLL + 1;
        ++i;
    }
    if (negative)
        value = -value;
    if (value > 0x7fffffffLL)
        value = 0x7fffffffLL;
    return static_cast<int>(value);
}

// ---------------------------------------------------------------- exception

CppSQLite3Exception::CppSQLite3Exception(int code, const QString &detail)
    : CppSQLite3Exception(code, detail, code)
{
}

// The message reads as name[number]: detail, e.g. "SQLITE_BUSY[5]: database is locked". An
// extended code such as 517 is outside the table and is named "UNKNOWN_ERROR".
CppSQLite3Exception::CppSQLite3Exception(int code, const QString &detail, int sqliteCode)
    : m_code(code), m_sqliteCode(sqliteCode), m_detail(detail),
      m_message(QStringLiteral("%1[%2]: %3").arg(CodeName(code)).arg(code).arg(detail))
{
}

QString CppSQLite3Exception::CodeName(int code)
{
    // Indexed by SQLite's primary result code, 0 through 25, so the order must match those codes
    // exactly.
    static constexpr std::array<const char *, 26> names = {
        "SQLITE_OK",       "SQLITE_ERROR",     "SQLITE_INTERNAL", "SQLITE_PERM",
        "SQLITE_ABORT",    "SQLITE_BUSY",      "SQLITE_LOCKED",   "SQLITE_NOMEM",
        "SQLITE_READONLY", "SQLITE_INTERRUPT", "SQLITE_IOERR",    "SQLITE_CORRUPT",
        "SQLITE_NOTFOUND", "SQLITE_FULL",      "SQLITE_CANTOPEN", "SQLITE_PROTOCOL",
        "SQLITE_EMPTY",    "SQLITE_SCHEMA",    "SQLITE_TOOBIG",   "SQLITE_CONSTRAINT",
        "SQLITE_MISMATCH", "SQLITE_MISUSE",    "SQLITE_NOLFS",    "SQLITE_AUTH",
        "SQLITE_FORMAT",   "SQLITE_RANGE"};
    if (code >= 0 && code < static_cast<int>(names.size()))
        return QString::fromLatin1(names[static_cast<size_t>(code)]);
    switch (code) {
    case SQLITE_ROW:
        return QStringLiteral("SQLITE_ROW");
    case SQLITE_DONE:
        return QStringLiteral("SQLITE_DONE");
    case CPPSQLITE_ERROR:
        return QStringLiteral("CPPSQLITE_ERROR");
    default:
        return QStringLiteral("UNKNOWN_ERROR");
    }
}

bool CppSQLite3Exception::IsBusy() const
{
    // Only the thrown code is examined here, unlike IsReadOnly, which also checks the kept SQLite
    // code.
    const int primary = m_code & 0xff; // extended codes carry the primary one below
    return m_code != CPPSQLITE_ERROR && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED);
}

bool CppSQLite3Exception::IsReadOnly() const
{
    // Both codes are examined because Execute throws SQLITE_ERROR for a failed step and keeps the
    // read-only code only in m_sqliteCode.
    for (int code : {m_code, m_sqliteCode}) {
        if (code != CPPSQLITE_ERROR && (code & 0xff) == SQLITE_READONLY)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- query

CppSQLite3Query::CppSQLite3Query(sqlite3 *db, sqlite3_stmt *stmt, bool atEnd)
    : m_db(db), m_stmt(stmt), m_atEnd(atEnd), m_columns(sqlite3_column_count(stmt))
{
}

CppSQLite3Query::CppSQLite3Query(CppSQLite3Query &&other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_atEnd(other.m_atEnd), m_columns(other.m_columns)
{
    // The source is left with no statement and at its end, so its destructor finalizes nothing and
    // it reads as exhausted.
    other.m_stmt = nullptr;
    other.m_atEnd = true;
}

CppSQLite3Query &CppSQLite3Query::operator=(CppSQLite3Query &&other) noexcept
{
    if (this != &other) {
        // The statement this object already owns is released before it takes over the other's.
        Finalize();
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        m_atEnd = other.m_atEnd;
        m_columns = other.m_columns;
        other.m_stmt = nullptr;
        other.m_atEnd = true;
    }
    return *this;
}

CppSQLite3Query::~CppSQLite3Query()
{
    Finalize();
}

void CppSQLite3Query::Finalize()
{
    if (m_stmt) {
        sqlite3_finalize(m_stmt); // a failure here is of no use to anyone
        m_stmt = nullptr;
    }
}

void CppSQLite3Query::CheckStatement() const
{
    if (!m_stmt)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, QStringLiteral("Null Virtual Machine pointer"));
}

void CppSQLite3Query::CheckIndex(int index) const
{
    CheckStatement();
    if (index < 0 || index >= m_columns)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, QStringLiteral("Invalid field index requested"));
}

void CppSQLite3Query::Next()
{
    CheckStatement();
    // SQLITE_DONE keeps the statement so that column counts and names stay readable. Any failure
    // finalizes it, and later calls then throw "Null Virtual Machine pointer".
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_DONE) {
        m_atEnd = true;
    } else if (rc != SQLITE_ROW) {
        // These statements come from the legacy prepare in CppSQLite3DB::Prepare, whose step
        // reports a generic code. Finalize returns the precise one, and the message is read only
        // after finalize for the same reason.
        const int fin = sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        const QString text = ErrorText(m_db); // finalize hands over the reason
        throw CppSQLite3Exception(fin != SQLITE_OK ? fin : rc, text, ExtendedCode(m_db, fin, rc));
    }
}

int CppSQLite3Query::ColumnIndex(const QString &name) const
{
    CheckStatement();
    // A linear, case-sensitive match on the result column's name. With duplicate names, the first
    // column wins.
    for (int i = 0; i < m_columns; ++i) {
        const void *n = sqlite3_column_name16(m_stmt, i);
        if (n && QStringView(static_cast<const char16_t *>(n)) == name)
            return i;
    }
    throw CppSQLite3Exception(CPPSQLITE_ERROR, QStringLiteral("Invalid field name requested"));
}

QString CppSQLite3Query::ColumnName(int index) const
{
    CheckIndex(index);
    const void *n = sqlite3_column_name16(m_stmt, index);
    return n ? QString::fromUtf16(static_cast<const char16_t *>(n)) : QString();
}

QString CppSQLite3Query::ColumnText(const QString &name) const
{
    return ColumnText(ColumnIndex(name));
}

QString CppSQLite3Query::ColumnText(int index) const
{
    CheckIndex(index);
    const void *t = sqlite3_column_text16(m_stmt, index);
    if (!t)
        return QString();
    // The byte count is read after the text call, as SQLite requires, and halved to get UTF-16
    // code units. A NULL cell returns a null QString.
    const int bytes = sqlite3_column_bytes16(m_stmt, index);
    return QString::fromUtf16(static_cast<const char16_t *>(t), bytes / 2);
}

QByteArrayView CppSQLite3Query::ColumnUtf8(int index) const
{
    CheckIndex(index);
    // The buffer belongs to SQLite. Reading the same cell as UTF-16 afterwards may convert it and
    // invalidate this view.
    const unsigned char *t = sqlite3_column_text(m_stmt, index);
    if (!t)
        return {};
    return QByteArrayView(reinterpret_cast<const char *>(t), sqlite3_column_bytes(m_stmt, index));
}

int CppSQLite3Query::ColumnInt(int index) const
{
    CheckIndex(index);
    if (sqlite3_column_type(m_stmt, index) == SQLITE_NULL)
        return 0;
    return sqlite3_column_int(m_stmt, index);
}

qint64 CppSQLite3Query::ColumnInt64(int index) const
{
    CheckIndex(index);
    return sqlite3_column_int64(m_stmt, index);
}

double CppSQLite3Query::ColumnDouble(int index) const
{
    CheckIndex(index);
    return sqlite3_column_double(m_stmt, index);
}

QByteArray CppSQLite3Query::ColumnBlob(int index) const
{
    CheckIndex(index);
    // A zero-length blob also yields a null pointer, so it reads as an empty QByteArray, the same
    // as NULL.
    const void *b = sqlite3_column_blob(m_stmt, index);
    if (!b)
        return {};
    return QByteArray(static_cast<const char *>(b), sqlite3_column_bytes(m_stmt, index));
}

SqlValue::Type CppSQLite3Query::ColumnType(int index) const
{
    CheckIndex(index);
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
        return SqlValue::Type::Integer;
    case SQLITE_FLOAT:
        return SqlValue::Type::Real;
    case SQLITE_TEXT:
        return SqlValue::Type::Text;
    case SQLITE_BLOB:
        return SqlValue::Type::Blob;
    default:
        return SqlValue::Type::Null;
    }
}

bool CppSQLite3Query::ColumnIsNull(int index) const
{
    CheckIndex(index);
    return sqlite3_column_type(m_stmt, index) == SQLITE_NULL;
}

// ---------------------------------------------------------------- connection

static_assert(CppSQLite3DB::kBusyTimeoutMs == Database::kBusyTimeoutMs);

CppSQLite3DB::CppSQLite3DB() : m_busyTimeoutMs(kBusyTimeoutMs) {}

CppSQLite3DB::CppSQLite3DB(int busyTimeoutMs) : m_busyTimeoutMs(busyTimeoutMs) {}

CppSQLite3DB::~CppSQLite3DB()
{
    if (m_db) {
        if (ConnectionHooks *hooks = InstalledConnectionHooks())
            hooks->Closing(m_db);
        // Closing rolls back a transaction left open by a failure. close_v2
        // also copes with a query object that outlived us by mistake.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void CppSQLite3DB::ThrowLast(int code)
{
    // Both the message and the extended code are read from the connection, so this must run before
    // anything else on m_db records a new failure.
    throw CppSQLite3Exception(code, ErrorText(m_db), ExtendedCode(m_db, code, code));
}

void CppSQLite3DB::Open(const QString &path)
{
    // The schema upgrade must run before the connection opens, and the read-only decision must
    // come after the upgrade has inspected the file.
    if (m_db)
        Close();
    // A file start-up found held gets its schema before it is used.
    RunPutOffSchemaUpgrade(path);
    // A newer program's file is only read: any write fails as SQLITE_READONLY.
    const bool readOnly = ConnectionReadsOnly(path);
    // sqlite3_open_v2 takes a UTF-8 path, hence the conversion. The read-write branch uses open16,
    // which creates the file when it is missing.
    const int rc =
        readOnly ? sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr)
                 : sqlite3_open16(Utf16(path), &m_db);
    if (rc != SQLITE_OK) {
        const QString text = ErrorText(m_db);
        // SQLite can hand back a handle even when the open fails, so the handle is closed and
        // cleared before throwing.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw CppSQLite3Exception(rc, text);
    }
    sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
    if (m_cancelled)
        sqlite3_progress_handler(m_db, 4000, AskCancelled, &m_cancelled);
    if (ConnectionHooks *hooks = InstalledConnectionHooks(); hooks && !readOnly)
        hooks->Opened(m_db, path);
}

void CppSQLite3DB::Open(const Database &database)
{
    // Set before the call because Open(path) applies m_busyTimeoutMs right after opening.
    m_busyTimeoutMs = database.BusyTimeout();
    Open(database.Path());
}

void CppSQLite3DB::OpenReadOnly(const QString &path)
{
    if (m_db)
        Close();
    // A file URI so that immutable=1 applies; QUrl escapes '?', '#' and '%'
    // of the name, which SQLite would otherwise read as URI syntax.
    const QByteArray uri =
        QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?immutable=1";
    const int rc =
        sqlite3_open_v2(uri.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = ErrorText(m_db);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw CppSQLite3Exception(rc, text);
    }
    sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
    if (m_cancelled)
        sqlite3_progress_handler(m_db, 4000, AskCancelled, &m_cancelled);
}

void CppSQLite3DB::SetCancelCheck(std::function<bool()> cancelled)
{
    // Stored before the handler is installed, so the registered pointer refers to the new
    // function. When no connection is open, Open installs it later.
    m_cancelled = std::move(cancelled);
    if (!m_db)
        return;
    if (m_cancelled)
        sqlite3_progress_handler(m_db, 4000, AskCancelled, &m_cancelled);
    else
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

void CppSQLite3DB::Close()
{
    if (!m_db)
        return;
    if (ConnectionHooks *hooks = InstalledConnectionHooks())
        hooks->Closing(m_db);
    // Plain close returns SQLITE_BUSY while a statement is still open. It then throws with m_db
    // kept, and the destructor closes it later with close_v2.
    const int rc = sqlite3_close(m_db);
    if (rc != SQLITE_OK)
        ThrowLast(rc);
    m_db = nullptr;
}

sqlite3_stmt *CppSQLite3DB::Prepare(const QString &sql, const SqlValues &values)
{
    if (!m_db)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, QStringLiteral("Database not open"));
    sqlite3_stmt *stmt = nullptr;
    // Length -1 reads up to the terminator. Only the first statement in `sql` is prepared, and any
    // text after it is ignored.
    const int rc = sqlite3_prepare16(m_db, Utf16(sql), -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        ThrowLast(rc);
    // A null statement with SQLITE_OK means the text held no statement at all. The caller owns and
    // must finalize the statement returned below.
    if (!stmt) // only blanks or a comment
        throw CppSQLite3Exception(SQLITE_MISUSE, QStringLiteral("empty statement"));
    const int brc = BindValues(stmt, values);
    if (brc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        ThrowLast(brc);
    }
    return stmt;
}

int CppSQLite3DB::Execute(const QString &sql, const SqlValues &values)
{
    // Steps once, so rows from a SELECT are discarded. SQLITE_SCHEMA from finalize means the
    // schema changed after preparing, and the loop prepares and binds again.
    for (;;) {
        sqlite3_stmt *stmt = Prepare(sql, values);
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ERROR) {
            // The legacy interface hands over SQLite's own reason only on
            // reset; without it every failure would read "SQL logic error".
            const int reason = sqlite3_reset(stmt);
            const QString text = ErrorText(m_db);
            const int sqliteCode = ExtendedCode(m_db, reason, SQLITE_ERROR);
            sqlite3_finalize(stmt);
            throw CppSQLite3Exception(SQLITE_ERROR, text, sqliteCode);
        }
        // The legacy prepare reports most failures of a step as SQLITE_ERROR
        // and leaves the precise code (SQLITE_BUSY, ...) to finalize.
        const int fin = sqlite3_finalize(stmt);
        if (fin == SQLITE_SCHEMA)
            continue;
        if (fin != SQLITE_OK)
            ThrowLast(fin);
        return SQLITE_OK;
    }
}

void CppSQLite3DB::ExecuteChecked(const QString &sql, const SqlValues &values)
{
    Execute(sql, values);
}

int CppSQLite3DB::TryExecute(const QString &sql, const SqlValues &values) noexcept
{
    try {
        Execute(sql, values);
        return SQLITE_OK;
    } catch (const CppSQLite3Exception &e) {
        // Example: a unique-constraint failure is thrown as SQLITE_ERROR with SqliteCode 2067.
        // 2067 & 0xff gives 19, SQLITE_CONSTRAINT.
        if (e.Code() == CPPSQLITE_ERROR)
            return CPPSQLITE_ERROR;
        // A step's failure is thrown as SQLITE_ERROR with SQLite's own
        // (extended) code kept beside it.
        return e.SqliteCode() & 0xff;
    } catch (...) {
        // Any other exception, such as a failed allocation while building text, is reported as out
        // of memory.
        return SQLITE_NOMEM;
    }
}

QString CppSQLite3DB::LastError() const
{
    return ErrorText(m_db);
}

int CppSQLite3DB::Changes() const
{
    // An unopened connection reports no changed rows.
    return m_db ? sqlite3_changes(m_db) : 0;
}

CppSQLite3Statement::CppSQLite3Statement(CppSQLite3DB &db, const QString &sql) : m_db(db.Handle())
{
    if (!m_db)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, QStringLiteral("Database not open"));
    // The v2 prepare makes Step report precise codes directly, so this class needs no
    // finalize-to-learn-the-reason step. A null statement means the SQL held none, thrown as
    // SQLITE_MISUSE.
    const int rc = sqlite3_prepare16_v2(m_db, Utf16(sql), -1, &m_stmt, nullptr);
    if (rc != SQLITE_OK || !m_stmt) {
        const int code = rc != SQLITE_OK ? rc : SQLITE_MISUSE;
        throw CppSQLite3Exception(code, ErrorText(m_db), ExtendedCode(m_db, rc, code));
    }
}

CppSQLite3Statement::~CppSQLite3Statement()
{
    sqlite3_finalize(m_stmt);
}

void CppSQLite3Statement::Bind(const SqlValues &values)
{
    // Binding needs a reset statement. clear_bindings makes parameters not given this time NULL
    // instead of the previous run's values.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    const int brc = BindValues(m_stmt, values);
    if (brc != SQLITE_OK)
        throw CppSQLite3Exception(brc, ErrorText(m_db), ExtendedCode(m_db, brc, brc));
}

int CppSQLite3Statement::Step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        // The message and extended code are read before the reset, and the thrown code is masked
        // to its primary value so that CodeName and IsBusy recognise it.
        const QString text = ErrorText(m_db);
        const int code = ExtendedCode(m_db, rc, rc);
        sqlite3_reset(m_stmt);
        throw CppSQLite3Exception(rc & 0xff, text, code);
    }
    return rc;
}

void CppSQLite3Statement::Run(const SqlValues &values)
{
    Bind(values);
    Step();
    // The reset releases the statement after its single step, leaving it ready for the next Run.
    sqlite3_reset(m_stmt);
}

int CppSQLite3Statement::QueryInt(const SqlValues &values)
{
    Bind(values);
    if (Step() != SQLITE_ROW || sqlite3_column_count(m_stmt) < 1) {
        sqlite3_reset(m_stmt);
        throw CppSQLite3Exception(CPPSQLITE_ERROR, QStringLiteral("Invalid scalar query"));
    }
    // The cell is read before the reset, which invalidates the pointer. A NULL cell gives 0.
    const void *t = sqlite3_column_text16(m_stmt, 0);
    const int value = t ? LeadingInt(QStringView(static_cast<const char16_t *>(t),
                                                 sqlite3_column_bytes16(m_stmt, 0) / 2))
                        : 0;
    sqlite3_reset(m_stmt);
    return value;
}

SqlTransaction::SqlTransaction(CppSQLite3DB &db) : m_db(db)
{
    // If BEGIN throws, construction fails and no destructor runs, so nothing is rolled back.
    m_db.ExecuteChecked(QStringLiteral("BEGIN TRANSACTION;"));
}

SqlTransaction::~SqlTransaction()
{
    if (!m_open)
        return;
    // Unwinding from a failed step: undo what the transaction began. A
    // rollback that fails too leaves it to closing the connection.
    static_cast<void>(m_db.TryExecute(QStringLiteral("ROLLBACK TRANSACTION;")));
}

void SqlTransaction::Commit()
{
    // The hook runs inside the still-open transaction. If the hook or COMMIT throws, m_open stays
    // true and the destructor rolls back.
    if (ConnectionHooks *hooks = InstalledConnectionHooks(); hooks && m_db.Handle())
        hooks->BeforeCommit(m_db.Handle());
    m_db.ExecuteChecked(QStringLiteral("COMMIT TRANSACTION;"));
    m_open = false;
}

CppSQLite3Query CppSQLite3DB::Query(const QString &sql, const SqlValues &values)
{
    for (;;) {
        sqlite3_stmt *stmt = Prepare(sql, values);
        const int rc = sqlite3_step(stmt);
        // The query is returned already stepped: on its first row, or at its end with the
        // statement still held so its columns stay describable.
        if (rc == SQLITE_DONE)
            return CppSQLite3Query(m_db, stmt, true);
        if (rc == SQLITE_ROW)
            return CppSQLite3Query(m_db, stmt, false);
        const int fin = sqlite3_finalize(stmt);
        const QString text = ErrorText(m_db);
        if (fin == SQLITE_SCHEMA)
            continue;
        // Legacy prepare: finalize gives the precise code, with the step's code as a fallback when
        // finalize reports none.
        throw CppSQLite3Exception(fin != SQLITE_OK ? fin : rc, text, ExtendedCode(m_db, fin, rc));
    }
}

int CppSQLite3DB::QueryInt(const QString &sql, const SqlValues &values)
{
    CppSQLite3Query q = Query(sql, values);
    if (q.AtEnd() || q.ColumnCount() < 1)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, QStringLiteral("Invalid scalar query"));
    // Example: a cell holding "12.7" gives 12. A NULL cell comes back as a null string and gives
    // 0.
    return LeadingInt(q.ColumnText(0));
}
