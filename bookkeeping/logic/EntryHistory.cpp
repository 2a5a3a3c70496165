#include "bookkeeping/logic/EntryHistory.h"

#include "data/logic/CppSQLite3.h"

namespace {

QStringList Completions(CppSQLite3DB &db, HistoryField field, const QString &prefix, int limit)
{
    if (prefix.isEmpty() || limit <= 0)
        return {};
    // The use counts kept beside the journal: for a one-character beginning
    // the index by first character and use gives the most used at once; a
    // longer one reads the range of texts starting with it (texts compare as
    // UTF-8 bytes, so they sort from the prefix itself up to the prefix
    // followed by the highest character) and orders those.
    const QString kind = field == HistoryField::Company ? QStringLiteral("c") : QStringLiteral("r");
    QStringList out;
    CppSQLite3Query q =
        prefix.toUcs4().size() == 1
            ? db.Query(QStringLiteral("select Text from EntryHistoryUse where Field=? and Lead=? "
                                      "order by Uses desc, Text limit ?;"),
                       {kind, prefix, limit})
            : db.Query(QStringLiteral("select Text from EntryHistoryUse where Field=? and Text>=? "
                                      "and Text<? order by Uses desc, Text limit ?;"),
                       {kind, prefix, prefix + QString::fromUcs4(U"\U0010FFFF"), limit});
    for (; !q.AtEnd(); q.Next())
        out.append(q.ColumnText(0));
    q.Finalize();
    return out;
}

} // namespace

QStringList HistoryCompletions(const Database &database, HistoryField field, const QString &prefix,
                               int limit)
{
    if (prefix.isEmpty() || limit <= 0)
        return {};
    CppSQLite3DB db;
    db.Open(database);
    QStringList out = Completions(db, field, prefix, limit);
    db.Close();
    return out;
}

HistoryLookUp::HistoryLookUp(Database database) : m_database(std::move(database)) {}

HistoryLookUp::~HistoryLookUp() = default;

QStringList HistoryLookUp::Completions(HistoryField field, const QString &prefix, int limit)
{
    if (prefix.isEmpty() || limit <= 0)
        return {};
    try {
        if (!m_db) {
            m_db = std::make_unique<CppSQLite3DB>();
            m_db->Open(m_database);
        }
        return ::Completions(*m_db, field, prefix, limit);
    } catch (const CppSQLite3Exception &) {
        m_db.reset(); // opened again at the next look-up
        throw;
    }
}

EntryProposal LastUseOfCompany(const Database &database, EntryKind kind, const QString &company)
{
    EntryProposal p;
    if (company.isEmpty())
        return p;
    const QString sql = kind == EntryKind::Income
                            ? QStringLiteral("select ProjectName, InAmount from Account "
                                             "where CompanyName=? and AccountType=? "
                                             "order by CreateDate desc, AccountCode desc limit 1;")
                            : QStringLiteral("select ProjectName, OutAmount from Account "
                                             "where CompanyName=? and AccountType=? "
                                             "order by CreateDate desc, AccountCode desc limit 1;");
    CppSQLite3DB db;
    db.Open(database);
    CppSQLite3Query q = db.Query(sql, {company, KindText(kind)});
    if (!q.AtEnd()) {
        p.found = true;
        p.item = q.ColumnText(0);
        p.amount = q.ColumnText(1);
    }
    q.Finalize();
    db.Close();
    return p;
}
