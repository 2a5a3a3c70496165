#include "bookkeeping/logic/EntryHistory.h"

#include "data/logic/CppSQLite3.h"
#include "data/logic/KeptStatement.h"

#include <QScopeGuard>

#include <algorithm>
#include <cstring>
#include <vector>

// The use counts kept beside the journal (`EntryHistoryUse`): one row per
// field and text with its first character and number of uses, keyed by field
// and text and indexed by field, first character and use.
//
// A one-character beginning reads the index by first character and use: the
// most used come first, and the look-up stops after `limit`.
//
// A longer beginning is a range of the key (texts compare as UTF-8 bytes, so
// those with the prefix sort from the prefix itself up to the prefix followed
// by the highest character), in text order, not use order. Three ways, the
// cheapest first, each stopping when it knows the answer:
//  1. the range read in key order: when it holds no more texts than asked
//     for, they are all read and ordered here;
//  2. else the texts of the same first character in use order, keeping those
//     with the prefix: when enough are found among the first few hundred,
//     they are the most used (a prefix that many texts share is found at once);
//  3. else the range ordered by the engine.
// The statements are prepared once per connection; a key only binds its
// text, as UTF-8, which is how SQLite keeps it.
struct HistoryLookUp::Statements
{
    explicit Statements(sqlite3 *db)
        : lead(db, "select Text from EntryHistoryUse where Field=?1 and Lead=?2 "
                   "order by Uses desc, Text;"),
          range(db, "select Text, Uses from EntryHistoryUse where Field=?1 and Text>=?2 "
                    "and Text<?3 order by Text;"),
          sorted(db, "select Text from EntryHistoryUse where Field=?1 and Text>=?2 "
                     "and Text<?3 order by Uses desc, Text limit ?4;")
    {
    }
    KeptStatement lead;   // ?1 field, ?2 first character: by use
    KeptStatement range;  // ?1 field, ?2 low, ?3 high: by text
    KeptStatement sorted; // the same by use, ?4 limit
};

namespace {

// Texts of the first character looked at in use order at most (way 2).
constexpr int kLeadLooks = 384;

// Steps `stmt` while `row` asks for more; the statement is reset and its
// bindings cleared however the run ends. Throws on a failure.
template <typename Row> void Each(KeptStatement &stmt, Row row)
{
    const auto reset = qScopeGuard([&stmt] { stmt.Reset(); });
    while (stmt.Step()) {
        if (!row())
            break;
    }
}

// The length in bytes of the first character of UTF-8 text.
qsizetype FirstCharacterBytes(QByteArrayView utf8)
{
    const auto lead = static_cast<unsigned char>(utf8.front());
    const qsizetype n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return std::min(n, utf8.size());
}

} // namespace

QStringList HistoryCompletions(const Database &database, HistoryField field, const QString &prefix,
                               int limit)
{
    if (prefix.isEmpty() || limit <= 0)
        return {};
    HistoryLookUp lookUp(database);
    return lookUp.Completions(field, prefix, limit);
}

HistoryLookUp::HistoryLookUp(Database database) : m_database(std::move(database)) {}

HistoryLookUp::~HistoryLookUp()
{
    m_statements.reset();
    m_db.reset();
}

QStringList HistoryLookUp::Completions(HistoryField field, const QString &prefix, int limit)
{
    if (prefix.isEmpty() || limit <= 0)
        return {};
    try {
        if (!m_db) {
            m_db = std::make_unique<CppSQLite3DB>();
            m_db->Open(m_database);
        }
        if (!m_statements)
            m_statements = std::make_unique<Statements>(m_db->Handle());
        const char *kind = field == HistoryField::Company ? "c" : "r";
        const QByteArray text = prefix.toUtf8();
        const qsizetype leadBytes = FirstCharacterBytes(text);
        QStringList out;
        out.reserve(limit);
        const auto offer = [&out](QByteArrayView t) { out.append(QString::fromUtf8(t)); };
        const auto byLead = [&](int looks) {
            // The texts of the first character in use order; those with the
            // prefix, until `limit` of them or `looks` texts looked at.
            // True when it found `limit` (or read every text).
            KeptStatement &stmt = m_statements->lead;
            stmt.BindUtf8(1, QByteArrayView(kind, 1));
            stmt.BindUtf8(2, QByteArrayView(text.constData(), leadBytes));
            int looked = 0;
            bool all = true;
            Each(stmt, [&] {
                if (looks >= 0 && looked++ >= looks) {
                    all = false;
                    return false;
                }
                const QByteArrayView t = stmt.Utf8(0);
                if (t.startsWith(QByteArrayView(text)))
                    offer(t);
                return out.size() < limit;
            });
            return all || out.size() >= limit;
        };
        if (leadBytes == text.size()) { // one character
            byLead(-1);
            return out;
        }
        // U+10FFFF: after every text that starts with the prefix
        const QByteArray high = text + "\xF4\x8F\xBF\xBF";
        const auto bindRange = [&](KeptStatement &stmt) {
            stmt.BindUtf8(1, QByteArrayView(kind, 1));
            stmt.BindUtf8(2, text);
            stmt.BindUtf8(3, high);
        };
        // 1. A short range, ordered here.
        struct Found
        {
            QByteArray text;
            qint64 uses;
        };
        std::vector<Found> few;
        bool short_ = true;
        KeptStatement &range = m_statements->range;
        bindRange(range);
        Each(range, [&] {
            if (int(few.size()) == limit) {
                short_ = false;
                return false;
            }
            few.push_back({range.Utf8(0).toByteArray(), range.Int64(1)});
            return true;
        });
        if (short_) {
            // Texts compare as SQLite compares them: bytes.
            std::sort(few.begin(), few.end(), [](const Found &a, const Found &b) {
                return a.uses != b.uses ? a.uses > b.uses : a.text < b.text;
            });
            for (const Found &f : few) {
                if (out.size() >= limit)
                    break;
                offer(f.text);
            }
            return out;
        }
        // 2. A prefix many texts share: the most used of its first character.
        if (byLead(kLeadLooks))
            return out;
        // 3. The range ordered by the engine.
        out.clear();
        KeptStatement &stmt = m_statements->sorted;
        bindRange(stmt);
        stmt.BindInt(4, limit);
        Each(stmt, [&] {
            offer(stmt.Utf8(0));
            return true;
        });
        return out;
    } catch (const CppSQLite3Exception &) {
        // opened and prepared again at the next look-up
        m_statements.reset();
        m_db.reset();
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
