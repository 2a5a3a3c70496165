/*
 * Wraps Execute so that any result code other than SQLITE_OK, SQLITE_DONE or SQLITE_ROW is thrown.
 */
#include "bookkeeping/logic/SqlSteps.h"

#include "data/logic/CppSQLite3.h"

#include <sqlite3.h>

void sqlsteps::Run(CppSQLite3DB &db, const QString &sql, const QStringList &values)
{
    const int rc = db.Execute(sql, values);
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw CppSQLite3Exception(rc, QString::fromUtf8(sqlite3_errstr(rc)));
}
