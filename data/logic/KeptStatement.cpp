/*
 * Wraps one sqlite3_stmt, which Prepared() makes on first need and later calls reuse. Binding,
 * stepping and reading all go through it, and each Step that finishes or fails resets the
 * statement and clears its bindings for the next run.
 */
#include "data/logic/KeptStatement.h"

#include "data/logic/CppSQLite3.h"

#include <sqlite3.h>

KeptStatement::~KeptStatement()
{
    sqlite3_finalize(m_stmt);
}

sqlite3_stmt *KeptStatement::Prepared()
{
    if (!m_stmt) {
        // On failure the handle is finalized and left null, so the next call tries to prepare
        // again.
        const int rc =
            sqlite3_prepare_v3(m_db, m_sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw CppSQLite3Exception(rc, QString::fromUtf8(sqlite3_errmsg(m_db)));
        }
    }
    return m_stmt;
}

void KeptStatement::BindUtf8(int index, QByteArrayView text)
{
    // An empty view with no data binds "" so the value stays text rather than null; SQLITE_STATIC
    // means no copy is kept.
    const int rc = sqlite3_bind_text(Prepared(), index, text.data() ? text.data() : "",
                                     int(text.size()), SQLITE_STATIC);
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception(rc, QString::fromUtf8(sqlite3_errmsg(m_db)));
}

void KeptStatement::BindInt(int index, int value)
{
    const int rc = sqlite3_bind_int(Prepared(), index, value);
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception(rc, QString::fromUtf8(sqlite3_errmsg(m_db)));
}

bool KeptStatement::Step()
{
    const int rc = sqlite3_step(Prepared());
    if (rc == SQLITE_ROW)
        return true;
    // The message is taken before Reset; a null string marks the normal end of the rows.
    const QString failure = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(m_db));
    Reset();
    if (!failure.isNull())
        throw CppSQLite3Exception(rc, failure);
    return false;
}

void KeptStatement::Reset() noexcept
{
    if (!m_stmt)
        return;
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

QByteArrayView KeptStatement::Utf8(int column) const
{
    return {reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)),
            sqlite3_column_bytes(m_stmt, column)};
}

qint64 KeptStatement::Int64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}
