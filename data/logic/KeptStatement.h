// A statement prepared once on a connection and run again and again, with
// UTF-8 text bound and read as SQLite keeps it (no conversion on the way):
// for look-ups asked at every keystroke. It is prepared at its first use, so
// a connection prepares only what it runs.
#pragma once

#include <QByteArrayView>

#include <QtGlobal>

struct sqlite3;
struct sqlite3_stmt;

class KeptStatement
{
public:
    // `sql` must outlive the statement (a literal).
    KeptStatement(sqlite3 *db, const char *sql) : m_db(db), m_sql(sql) {}
    ~KeptStatement();
    KeptStatement(const KeptStatement &) = delete;
    KeptStatement &operator=(const KeptStatement &) = delete;

    // Binds without copying: the text must stay until the run is reset.
    void BindUtf8(int index, QByteArrayView text);
    void BindInt(int index, int value);
    // True with a row to read; false once the rows are done, after which
    // the statement is reset and its bindings cleared. Throws
    // CppSQLite3Exception on a failure (reset as well).
    bool Step();
    // Ends a run early (the rows not read are dropped) and clears the
    // bindings, so nothing points at a text that goes.
    void Reset() noexcept;

    // The current row's columns; valid until the next Step or Reset.
    QByteArrayView Utf8(int column) const;
    qint64 Int64(int column) const;

private:
    sqlite3_stmt *Prepared();

    sqlite3 *m_db;
    const char *m_sql;
    sqlite3_stmt *m_stmt = nullptr;
};
