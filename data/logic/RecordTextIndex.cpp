#include "data/logic/RecordTextIndex.h"

#include "data/logic/CppSQLite3.h"
#include "data/logic/SchemaUpgrade.h"

#include <QScopeGuard>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

struct Indexed
{
    const char16_t *table;
    QStringList fields;
};

const QList<Indexed> &IndexedTables()
{
    static const QList<Indexed> tables = {
        {u"Memo", {u"MemoTime"_s, u"Title"_s, u"Content"_s}},
        {u"AddressBook", {u"Name"_s, u"Tel"_s, u"Address"_s, u"Remark"_s}},
        {u"Website", {u"Name"_s, u"Address"_s, u"Remark"_s}},
    };
    return tables;
}

// The tails of one record's fields, as rows for RecordTails.
QString TailRows(const QString &table, const QStringList &fields, const QString &row,
                 const QString &from = {})
{
    QStringList selects;
    for (const QString &f : fields) {
        const QString v = u"lower(coalesce("_s + row + u'.' + f + u",''))"_s;
        selects.append(u"select '"_s + table + u"', "_s + row + u".ID, substr("_s + v +
                       u",-1), substr("_s + v + u",-2,1), substr("_s + v + u",-2)"_s + from);
    }
    return selects.join(u" union all "_s);
}

// Records indexed at a time while the index is made.
constexpr int kFillPart = 20000;

} // namespace

void CreateRecordTextIndex(CppSQLite3DB &db)
{
    // Filling the indexes writes their pages all over the file: with a page
    // cache of SQLite's default size they would go out and come back many
    // times inside the one transaction. The connection gets its size back.
    const int cacheSize = db.QueryInt(u"PRAGMA cache_size;"_s);
    db.ExecuteChecked(u"PRAGMA cache_size = -131072;"_s);
    const auto restore = qScopeGuard([&db, cacheSize] {
        try {
            db.Execute(u"PRAGMA cache_size = "_s + QString::number(cacheSize) + u';');
        } catch (const CppSQLite3Exception &) {
            // The upgrade's connection ends soon after anyway.
        }
    });
    db.ExecuteChecked(u"CREATE TABLE RecordTails (TableName TEXT NOT NULL, ID INTEGER NOT NULL, "
                      u"T1 TEXT, T2 TEXT, T12 TEXT);"_s);
    db.ExecuteChecked(u"CREATE INDEX RecordTailsID ON RecordTails(TableName, ID);"_s);
    db.ExecuteChecked(u"CREATE INDEX RecordTailsT1 ON RecordTails(TableName, T1);"_s);
    db.ExecuteChecked(u"CREATE INDEX RecordTailsT2 ON RecordTails(TableName, T2);"_s);
    db.ExecuteChecked(u"CREATE INDEX RecordTailsT12 ON RecordTails(TableName, T12);"_s);
    struct Filled
    {
        QString table;
        QString fts;
        QString fields;
        QStringList fieldList;
    };
    QList<Filled> filled;
    for (const Indexed &t : IndexedTables()) {
        const QString table = QString::fromUtf16(t.table);
        const QString fts = table + u"Text"_s;
        const QString fields = t.fields.join(u", "_s);
        QStringList newValues;
        QStringList oldValues;
        for (const QString &f : t.fields) {
            newValues.append(u"new."_s + f);
            oldValues.append(u"old."_s + f);
        }
        db.ExecuteChecked(u"CREATE VIRTUAL TABLE "_s + fts + u" USING fts5("_s + fields +
                          u", content='"_s + table +
                          u"', content_rowid='ID', tokenize='trigram');"_s);
        db.ExecuteChecked(u"CREATE VIRTUAL TABLE "_s + fts + u"Terms USING fts5vocab("_s + fts +
                          u", 'row');"_s);
        const QString addNew = u"INSERT INTO "_s + fts + u"(rowid, "_s + fields +
                               u") VALUES (new.ID, "_s + newValues.join(u", "_s) + u"); "_s +
                               u"INSERT INTO RecordTails "_s + TailRows(table, t.fields, u"new"_s) +
                               u"; "_s;
        const QString dropOld = u"INSERT INTO "_s + fts + u'(' + fts + u", rowid, "_s + fields +
                                u") VALUES ('delete', old.ID, "_s + oldValues.join(u", "_s) +
                                u"); DELETE FROM RecordTails WHERE TableName='"_s + table +
                                u"' AND ID=old.ID; "_s;
        db.ExecuteChecked(u"CREATE TRIGGER "_s + fts + u"Insert AFTER INSERT ON "_s + table +
                          u" BEGIN "_s + addNew + u"END;"_s);
        db.ExecuteChecked(u"CREATE TRIGGER "_s + fts + u"Delete AFTER DELETE ON "_s + table +
                          u" BEGIN "_s + dropOld + u"END;"_s);
        db.ExecuteChecked(u"CREATE TRIGGER "_s + fts + u"Update AFTER UPDATE ON "_s + table +
                          u" BEGIN "_s + dropOld + addNew + u"END;"_s);
        filled.append({table, fts, fields, t.fields});
    }
    // The records go in a part at a time, in the order of their IDs, so that
    // start-up can show how far the step has come on a large file.
    qint64 total = 0;
    for (const Filled &f : filled)
        total += db.QueryInt(u"select count(*) from "_s + f.table + u';');
    qint64 done = 0;
    ReportSchemaUpgradeProgress(done, total);
    for (const Filled &f : filled) {
        const QString part = u" where "_s + f.table + u".ID > ?1 and "_s + f.table + u".ID <= ?2"_s;
        qint64 last = std::numeric_limits<qint64>::min();
        for (;;) {
            qint64 next = 0;
            qint64 count = 0;
            {
                CppSQLite3Query q = db.Query(u"select max(ID), count(*) from (select ID from "_s +
                                                 f.table + u" where ID > ? order by ID limit "_s +
                                                 QString::number(kFillPart) + u");"_s,
                                             {last});
                next = q.ColumnInt64(0);
                count = q.ColumnInt64(1);
            }
            if (count == 0)
                break;
            db.ExecuteChecked(u"INSERT INTO "_s + f.fts + u"(rowid, "_s + f.fields +
                                  u") SELECT ID, "_s + f.fields + u" FROM "_s + f.table + part +
                                  u';',
                              {last, next});
            db.ExecuteChecked(
                u"INSERT INTO RecordTails "_s +
                    TailRows(f.table, f.fieldList, f.table, u" from "_s + f.table + part) + u";"_s,
                {last, next});
            done += count;
            last = next;
            ReportSchemaUpgradeProgress(done, total);
        }
    }
}

QString ContainsCondition(const QString &table, const QString &text, QStringList *values)
{
    const QString fts = table + u"Text"_s;
    // The index folds letter case; so do the terms looked for.
    const QString term = text.toLower();
    const qsizetype length = term.toUcs4().size();
    if (length >= 3) {
        // One phrase: the text as it is, quotes doubled.
        QString phrase = term;
        phrase.replace(u'"', u"\"\""_s);
        values->append(u'"' + phrase + u'"');
        return u"ID in (select rowid from "_s + fts + u" where "_s + fts + u" match ?)"_s;
    }
    // One or two characters: every trigram that begins with them, as one
    // query of alternatives ("" finds nothing when there is none) ...
    values->append(term);
    values->append(term + QString::fromUcs4(U"\U0010FFFF", 1));
    QString sql = u"ID in (select rowid from "_s + fts + u" where "_s + fts +
                  u" match coalesce((select group_concat('\"'||replace(term,'\"','\"\"')||'\"',"
                  u"' OR ') from "_s +
                  fts + u"Terms where term>=? and term<=?),'\"\"') union "_s;
    // ... and the fields that end with them.
    values->append(table);
    if (length == 1) {
        values->append(term);
        values->append(table);
        values->append(term);
        sql += u"select ID from RecordTails where TableName=? and T1=? union "
               u"select ID from RecordTails where TableName=? and T2=?)"_s;
    } else {
        values->append(term);
        sql += u"select ID from RecordTails where TableName=? and T12=?)"_s;
    }
    return sql;
}
