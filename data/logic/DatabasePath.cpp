/*
 * Keeps the program-wide path in a function-local static, which stays empty until SetDatabasePath
 * stores one.
 */
#include "data/logic/DatabasePath.h"

namespace {
QString &Storage()
{
    static QString path;
    return path;
}
} // namespace

void SetDatabasePath(const QString &path)
{
    Storage() = path;
}

const QString &DatabasePath()
{
    return Storage();
}
