// Small RAII access layer over SQLite's UTF-16 interface. A connection lives
// for one operation; values are always bound, never pasted into statements.
//
// The contract: a statement that fails throws CppSQLite3Exception with
// SQLite's own message, whatever the failure (a constraint, a lock held too
// long, a file that can only be read, bad SQL). The few statements whose
// failure is expected call TryExecute, which says so by its name and hands
// the code back. A result that must be looked at is [[nodiscard]]. Values
// are bound by their type (SqlValue); a statement run for many rows is
// prepared once (CppSQLite3Statement).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringBuilder>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <type_traits>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;
class Database;

// Code 1000 marks the layer's own errors; everything else is SQLite's code.
inline constexpr int CPPSQLITE_ERROR = 1000;

class CppSQLite3Exception
{
public:
    CppSQLite3Exception(int code, const QString &detail);
    // `sqliteCode`: what SQLite itself said of the failure, an extended code
    // when it has one; the thrown code can be more general (a failed step
    // always throws SQLITE_ERROR).
    CppSQLite3Exception(int code, const QString &detail, int sqliteCode);

    int Code() const { return m_code; }
    // SQLite's own code for the failure (the thrown code when none was kept).
    int SqliteCode() const { return m_sqliteCode; }
    const QString &Message() const { return m_message; }
    const QString &Detail() const { return m_detail; }

    // "SQLITE_BUSY" for 5, "CPPSQLITE_ERROR" for 1000, "UNKNOWN_ERROR" otherwise.
    static QString CodeName(int code);
    // True when another connection holds the file (SQLITE_BUSY or SQLITE_LOCKED).
    bool IsBusy() const;
    // True when the file can only be read: a write failed with
    // SQLITE_READONLY or one of its extended codes.
    bool IsReadOnly() const;

private:
    int m_code;
    int m_sqliteCode;
    QString m_detail;
    QString m_message;
};

// One value bound to a statement's parameter, by its type: null, a whole
// number, a real number, text or bytes. Integers bind as SQLite integers,
// so they compare with what the program stored in an INTEGER column (IDs)
// as the numbers they are. A null QString binds as empty text, as texts
// always have. Texts convert implicitly: a QStringList binds as before.
class SqlValue
{
public:
    enum class Type { Null, Integer, Real, Text, Blob };

    SqlValue() = default;       // null
    SqlValue(std::nullptr_t) {} // NOLINT(google-explicit-constructor)
    template <typename T>
    requires std::is_integral_v<T> SqlValue(T value) // NOLINT(google-explicit-constructor)
        : m_value(static_cast<qint64>(value))
    {
    }
    SqlValue(double value) : m_value(value) {}             // NOLINT(google-explicit-constructor)
    SqlValue(const QString &text) : m_value(text) {}       // NOLINT(google-explicit-constructor)
    SqlValue(QString &&text) : m_value(std::move(text)) {} // NOLINT(google-explicit-constructor)
    SqlValue(const char16_t *text) : m_value(QString::fromUtf16(text)) {} // NOLINT
    SqlValue(const char *utf8) : m_value(QString::fromUtf8(utf8)) {}      // NOLINT
    SqlValue(QLatin1StringView text) : m_value(QString(text)) {}          // NOLINT
    // Text joined with + (a QStringBuilder until it is made a QString).
    template <typename A, typename B>
    SqlValue(const QStringBuilder<A, B> &text) // NOLINT(google-explicit-constructor)
        : m_value(QString(text))
    {
    }

    // Bytes bound as a blob (never implicit: bytes are not text).
    static SqlValue Blob(const QByteArray &bytes);
    // A key the program keeps as text but stores as an integer (an ID from
    // a grid): an integer when the text is a whole number, else the text.
    static SqlValue IntegerIfWhole(const QString &text);

    Type GetType() const { return static_cast<Type>(m_value.index()); }
    bool IsNull() const { return GetType() == Type::Null; }
    qint64 Integer() const;   // 0 unless an integer
    double Real() const;      // 0 unless a real number
    QString Text() const;     // empty unless text
    QByteArray Bytes() const; // empty unless a blob

    friend bool operator==(const SqlValue &, const SqlValue &) = default;

private:
    std::variant<std::monostate, qint64, double, QString, QByteArray> m_value;
};

// The values of a statement's parameters, first to last. Made from a braced
// list of values (`{id, name, 1.5}`), or from a QStringList, whose texts bind
// as text.
class SqlValues : public QList<SqlValue>
{
public:
    SqlValues() = default;
    SqlValues(std::initializer_list<SqlValue> values) : QList<SqlValue>(values) {}
    SqlValues(QList<SqlValue> values) // NOLINT(google-explicit-constructor)
        : QList<SqlValue>(std::move(values))
    {
    }
    SqlValues(const QStringList &texts); // NOLINT(google-explicit-constructor)
};

class CppSQLite3Query
{
public:
    CppSQLite3Query() = default;
    CppSQLite3Query(CppSQLite3Query &&other) noexcept;
    CppSQLite3Query &operator=(CppSQLite3Query &&other) noexcept;
    CppSQLite3Query(const CppSQLite3Query &) = delete;
    CppSQLite3Query &operator=(const CppSQLite3Query &) = delete;
    ~CppSQLite3Query();

    bool AtEnd() const { return m_atEnd; }
    void Next();
    int ColumnCount() const { return m_columns; }
    int ColumnIndex(const QString &name) const;
    QString ColumnName(int index) const;
    QString ColumnText(const QString &name) const;
    QString ColumnText(int index) const;
    // The cell's text as SQLite stores it (UTF-8), without a conversion;
    // valid until the next Next(). NULL reads as empty.
    QByteArrayView ColumnUtf8(int index) const;
    int ColumnInt(int index) const;
    // The cell as a 64-bit integer, a real number, bytes; NULL reads as 0
    // or empty, other types as SQLite converts them.
    qint64 ColumnInt64(int index) const;
    double ColumnDouble(int index) const;
    QByteArray ColumnBlob(int index) const;
    // What the cell holds (Integer, Real, Text, Blob or Null).
    SqlValue::Type ColumnType(int index) const;
    bool ColumnIsNull(int index) const;
    void Finalize();

private:
    friend class CppSQLite3DB;
    CppSQLite3Query(sqlite3 *db, sqlite3_stmt *stmt, bool atEnd);
    void CheckStatement() const;
    void CheckIndex(int index) const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_atEnd = true;
    int m_columns = 0;
};

class CppSQLite3DB
{
public:
    static constexpr int kBusyTimeoutMs = 60000;

    // Without a timeout of its own, a connection waits kBusyTimeoutMs, or
    // as long as the Database it is opened with says.
    CppSQLite3DB();
    explicit CppSQLite3DB(int busyTimeoutMs);
    CppSQLite3DB(const CppSQLite3DB &) = delete;
    CppSQLite3DB &operator=(const CppSQLite3DB &) = delete;
    ~CppSQLite3DB();

    // Opens (or makes) the file for reading and writing. The program's
    // database gets the schema upgrade start-up had to put off first, and a
    // file the upgrade found written by a newer program is opened for
    // reading only (SchemaUpgrade.h).
    void Open(const QString &path);
    // The same on the program's database, waiting for a lock as long as it
    // says at this moment.
    void Open(const Database &database);
    // Opens an existing file for reading only, as an immutable file: no lock,
    // no journal rolled back, no WAL folded in, nothing created beside it.
    // For files that are not the program's own database (a chosen backup).
    void OpenReadOnly(const QString &path);
    void Close();

    // Runs a statement that returns no rows. Any failure throws with
    // SQLite's own message: bad SQL, a constraint, a lock held longer than
    // the wait (SQLITE_BUSY), a file that can only be read. Returns
    // SQLITE_OK, always: the result is there only so that code written when
    // it carried a busy code still compiles; there is nothing to look at.
    int Execute(const QString &sql, const SqlValues &values = {});
    // The same as Execute, under the name it had when Execute could return a
    // failure; kept for code written then.
    void ExecuteChecked(const QString &sql, const SqlValues &values = {});
    // For the few statements whose failure is expected and handled where
    // they run (rolling back after a failure, a probe): runs the statement
    // as Execute does but never throws; gives SQLITE_OK, or SQLite's primary
    // code of the failure (SQLITE_BUSY, SQLITE_CONSTRAINT, SQLITE_READONLY,
    // SQLITE_ERROR for bad SQL, SQLITE_MISUSE for no statement at all), or
    // CPPSQLITE_ERROR when the connection is not open. LastError() then
    // says SQLite's reason.
    [[nodiscard]] int TryExecute(const QString &sql, const SqlValues &values = {}) noexcept;
    // SQLite's message of the connection's last failure.
    QString LastError() const;
    // Rows changed by the last insert, update or delete.
    int Changes() const;
    [[nodiscard]] CppSQLite3Query Query(const QString &sql, const SqlValues &values = {});
    // First column of the first row, as a leading integer of its text.
    [[nodiscard]] int QueryInt(const QString &sql, const SqlValues &values = {});

    // While `cancelled` answers true, the connection's running statement
    // stops with SQLITE_INTERRUPT (thrown as any other failure); asked every
    // few thousand steps of the engine. An empty function removes the check.
    void SetCancelCheck(std::function<bool()> cancelled);

    sqlite3 *Handle() const { return m_db; }

private:
    sqlite3_stmt *Prepare(const QString &sql, const SqlValues &values);
    [[noreturn]] void ThrowLast(int code);

    sqlite3 *m_db = nullptr;
    int m_busyTimeoutMs;
    std::function<bool()> m_cancelled;
};

// One statement prepared once and run many times with new values: every
// statement a loop runs for its rows. Each Run binds all values, steps once
// and resets; any result but success throws, as Execute does.
class CppSQLite3Statement
{
public:
    CppSQLite3Statement(CppSQLite3DB &db, const QString &sql);
    CppSQLite3Statement(const CppSQLite3Statement &) = delete;
    CppSQLite3Statement &operator=(const CppSQLite3Statement &) = delete;
    ~CppSQLite3Statement();

    void Run(const SqlValues &values);
    // Binds the values and reads the first column of the first row, as
    // CppSQLite3DB::QueryInt does (a lookup asked again and again).
    [[nodiscard]] int QueryInt(const SqlValues &values);

private:
    void Bind(const SqlValues &values);
    int Step(); // SQLITE_ROW or SQLITE_DONE; any failure throws
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// One transaction over a connection: begun when made, committed only by
// Commit(), rolled back when it goes out of scope uncommitted (a step threw),
// so a failure leaves the database as it was.
class SqlTransaction
{
public:
    explicit SqlTransaction(CppSQLite3DB &db);
    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;
    ~SqlTransaction();

    void Commit();

private:
    CppSQLite3DB &m_db;
    bool m_open = true;
};

// Leading-integer rule: blanks, an optional sign, then digits up to the first
// non-digit; 0 when there is no digit.
[[nodiscard]] int LeadingInt(QStringView text);
