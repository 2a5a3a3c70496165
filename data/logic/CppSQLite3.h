// Small RAII access layer over SQLite's UTF-16 interface. A connection lives
// for one operation; values are always bound, never pasted into statements.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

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

    // Runs a statement that returns no rows and gives SQLite's final code.
    // Throws only when preparing fails or the step reports SQLITE_ERROR.
    int Execute(const QString &sql, const QStringList &values = {});
    // Runs a statement whose failure must not pass quietly (every step of a
    // grouped write): any result but success throws, busy, locked and
    // constraint failures included, with SQLite's own message.
    void ExecuteChecked(const QString &sql, const QStringList &values = {});
    // Rows changed by the last insert, update or delete.
    int Changes() const;
    CppSQLite3Query Query(const QString &sql, const QStringList &values = {});
    // First column of the first row, as a leading integer of its text.
    int QueryInt(const QString &sql, const QStringList &values = {});

    // While `cancelled` answers true, the connection's running statement
    // stops with SQLITE_INTERRUPT (thrown as any other failure); asked every
    // few thousand steps of the engine. An empty function removes the check.
    void SetCancelCheck(std::function<bool()> cancelled);

    sqlite3 *Handle() const { return m_db; }

private:
    sqlite3_stmt *Prepare(const QString &sql, const QStringList &values);
    [[noreturn]] void ThrowLast(int code);

    sqlite3 *m_db = nullptr;
    int m_busyTimeoutMs;
    std::function<bool()> m_cancelled;
};

// One statement prepared once and run many times with new values, for the
// rows of a long grouped write. Each Run binds all values, steps once and
// resets; any result but success throws, as ExecuteChecked does.
class CppSQLite3Statement
{
public:
    CppSQLite3Statement(CppSQLite3DB &db, const QString &sql);
    CppSQLite3Statement(const CppSQLite3Statement &) = delete;
    CppSQLite3Statement &operator=(const CppSQLite3Statement &) = delete;
    ~CppSQLite3Statement();

    void Run(const QStringList &values);

private:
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
int LeadingInt(QStringView text);
