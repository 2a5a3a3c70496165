// The 包含 search (text anywhere in a field) of the notes on a big table,
// against the prefix search of the same size and a plain LIKE '%x%' scan,
// for a two- and a four-character Chinese term; and moving records to the
// bin and back against a plain delete and insert of the same rows. Each
// figure is the median of the runs; ratios are taken in this run.
//
//   bench_contains [records=1000000] [runs=5] [binRecords=100000]
#include "data/logic/CppSQLite3.h"
#include "data/logic/RecycleBin.h"
#include "data/logic/SchemaUpgrade.h"
#include "organiser/logic/RecordGridQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// These are fifty two-character words. Each note's title is two of them and its content eight, so
// any of them can be searched for.
const char16_t *const kWords[] = {
    u"牛奶", u"面包", u"开会", u"周一", u"超市", u"电话", u"快递", u"生日", u"医院", u"学校",
    u"银行", u"工资", u"房租", u"水果", u"苹果", u"香蕉", u"晚饭", u"早饭", u"朋友", u"同事",
    u"项目", u"报告", u"会议", u"旅行", u"机票", u"酒店", u"火车", u"地铁", u"公园", u"电影",
    u"音乐", u"读书", u"跑步", u"游泳", u"天气", u"下雨", u"晴天", u"孩子", u"老师", u"作业",
    u"考试", u"手机", u"电脑", u"网络", u"密码", u"账号", u"邮件", u"地址", u"保险", u"体检"};
constexpr int kWordCount = int(std::size(kWords));

// Runs are sorted and the entry at size/2 is taken. With 4 runs that is the third fastest; with 1
// run it is that run.
double MedianMs(int runs, const std::function<void()> &work)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.append(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// All rows go in inside one transaction through raw sqlite3, with one statement rebound and reused
// per row.
void Fill(const QString &path, int records)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into Memo(MemoTime,Title,Content,CategoryName) values(?,?,?,'默认')",
                       -1, &stmt, nullptr);
    // A fixed seed gives the same notes on every run, so the match counts can be compared between
    // runs.
    QRandomGenerator random(20261216);
    for (int i = 0; i < records; ++i) {
        const auto word = [&] { return QString::fromUtf16(kWords[random.bounded(kWordCount)]); };
        // The month and day follow from i. For example, i = 13 gives "2026-02-14 08:00:00".
        const QByteArray time = QStringLiteral("2026-%1-%2 08:00:00")
                                    .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                    .toUtf8();
        const QByteArray title = (word() + word()).toUtf8();
        QString content;
        // A space follows the third and sixth words, so the content reads as three, three and two
        // words.
        for (int w = 0; w < 8; ++w)
            content += word() + (w % 3 == 2 ? u" "_s : QString());
        const QByteArray body = content.toUtf8();
        sqlite3_bind_text(stmt, 1, time.constData(), int(time.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, title.constData(), int(title.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 3, body.constData(), int(body.size()), SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        // Reset lets the next row's bindings replace these; SQLITE_TRANSIENT has already copied
        // the text.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Errors are printed, but the count is still returned, so a failed query shows up as a low count
// next to the scan.
int Loaded(const QString &path, const RecordSearch &search)
{
    const LoadedRecords r = LoadRecords(GridDef(RecordKind::Memo), search, path);
    if (!r.errors.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(r.errors.join(u"; "_s)));
    return r.count;
}

// The floor: the same rows found by a scan of both fields.
int Scanned(const QString &path, const QString &term)
{
    CppSQLite3DB db;
    db.Open(path);
    int n = 0;
    // ?1 is bound once and used in all three LIKE tests.
    CppSQLite3Query q =
        db.Query(u"select * from Memo where MemoTime like ?1 or Title like ?1 or Content like ?1 "
                 u"order by ID desc"_s,
                 {u'%' + term + u'%'});
    for (; !q.AtEnd(); q.Next())
        ++n;
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    // The bin count never exceeds the record count.
    const int binRecords = std::min(records, argc > 3 ? std::atoi(argv[3]) : 100000);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Kestrova.db3"_s);

    // The notes as an older file holds them; the upgrade then indexes them.
    const SchemaMigration before[] = {SchemaMigrations()[0], SchemaMigrations()[1]};
    // Only the first two migrations are applied here. Filling this older schema first lets the
    // later upgrade be timed while it indexes the full table.
    if (!UpgradeSchema(path, before)) {
        std::fprintf(stderr, "bench_contains: the older schema could not be made\n");
        return 1;
    }
    Fill(path, records);
    QElapsedTimer upgrade;
    upgrade.start();
    // This upgrade applies the remaining migrations over every filled row, so its time includes
    // building the index.
    if (UpgradeSchema(path).state != SchemaState::Current) {
        std::fprintf(stderr, "upgrade failed\n");
        return 1;
    }
    std::printf("records %d, index built by the upgrade in %.0f ms\n", records,
                double(upgrade.elapsed()));

    const RecordGridDef &def = GridDef(RecordKind::Memo);
    std::printf("%-10s %10s %10s %10s %10s %8s %8s\n", "term", "prefix-ms", "contains", "like-ms",
                "matches", "c/prefix", "c/like");
    // A single character, 奶, is tried alongside the two- and four-character terms.
    for (const QString &term : {u"牛奶"_s, u"牛奶面包"_s, u"奶"_s}) {
        int prefixRows = 0;
        int containsRows = 0;
        int likeRows = 0;
        const double prefix = MedianMs(runs, [&] {
            prefixRows = Loaded(path, RecordSearch{1, term});
        });
        const double contains = MedianMs(runs, [&] {
            containsRows = Loaded(path, RecordSearch{ContainsKind(def), term});
        });
        const double like = MedianMs(runs, [&] { likeRows = Scanned(path, term); });
        // Only the contains count is checked against the scan; the prefix count is shown alone in
        // the last column.
        if (containsRows != likeRows)
            std::fprintf(stderr, "mismatch for %s: %d vs %d\n", qPrintable(term), containsRows,
                         likeRows);
        // A ratio above 1 means the contains search took longer than the prefix search or the
        // scan.
        std::printf("%-10s %10.1f %10.1f %10.1f %10d %8.2f %8.2f   (prefix finds %d)\n",
                    qPrintable(term), prefix, contains, like, containsRows, contains / prefix,
                    contains / like, prefixRows);
    }

    // The bin: the newest binRecords notes moved in and put back, against a
    // plain delete and an insert of the same rows.
    QStringList keys;
    // The keys assume IDs run from 1 to records in insert order. With 1000000 and 100000, they are
    // 1000000 down to 900001, the same rows the plain test picks with ID > 900000.
    for (int id = records; id > records - binRecords; --id)
        keys.append(QString::number(id));
    QList<qint64> ids;
    // This is a single run, because the move is undone only by the restore that follows. The
    // returned ids are what the restore needs.
    const double toBin = MedianMs(1, [&] { ids = MoveToBin(path, BinKind::Memo, keys); });
    const double back = MedianMs(1, [&] {
        if (RestoreFromBin(path, ids).restored.size() != ids.size())
            std::fprintf(stderr, "bench_contains: not every note came back from the bin\n");
    });
    const QString range = QString::number(records - binRecords);
    const double plain = MedianMs(1, [&] {
        CppSQLite3DB db;
        db.Open(path);
        SqlTransaction t(db);
        // The rows are copied to a temporary table first, so the delete and reinsert handle the
        // same set inside one transaction.
        db.ExecuteChecked(u"create temp table Kept as select * from Memo where ID>?"_s, {range});
        db.ExecuteChecked(u"delete from Memo where ID>?"_s, {range});
        db.ExecuteChecked(u"insert into Memo select * from temp.Kept"_s);
        t.Commit();
    });
    std::printf("bin: %d records in %.0f ms and back %.0f ms; plain delete+insert %.0f ms; "
                "ratio %.2f\n",
                binRecords, toBin, back, plain, (toBin + back) / plain);
    return 0;
}
