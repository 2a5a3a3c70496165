#include "data/logic/DatabaseProbe.h"

std::optional<CppSQLite3Exception> ProbeDatabase(const QString &path, int timeoutMs)
{
    try {
        CppSQLite3DB db(timeoutMs);
        db.Open(path);
        // Reading the catalogue needs a shared lock and a readable file;
        // what it counts does not matter, only that it answers.
        static_cast<void>(db.QueryInt(QStringLiteral("select count(*) from sqlite_master;")));
        db.Close();
        return std::nullopt;
    } catch (const CppSQLite3Exception &e) {
        return e;
    }
}
