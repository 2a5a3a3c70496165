/*
 * Builds the journal's union statement and its date bindings, and reads its rows by the first
 * select's aliases, handing each as a JournalRow to a sink; it also tells Account codes apart and
 * moves an Account record to the recycle bin.
 */
#include "bookkeeping/logic/JournalQuery.h"

#include "data/logic/CppSQLite3.h"
#include "data/logic/RecycleBin.h"

QString JournalSql()
{
    // union all pairs columns by position: purchase documents put ShouKuanJinE under ZhiChu, sales
    // documents put it under ShouRu, and Sync fills the other slot.
    return QStringLiteral(
        "select AccountDate as RiQi, AccountCode as BianHao, CompanyName as MingCheng, "
        "InAmount as ShouRu, OutAmount as ZhiChu, ProjectName as ProjectName, Remark as remark "
        "from Account where AccountDate >= ? and AccountDate <= ? "
        "union all "
        "select XiaoShouRiQi, DanJuBianHao, KeHuMingCheng, Sync, ShouKuanJinE, ProjectName, "
        "ShuoMing "
        "from JinhuoDanLiShi where XiaoShouRiQi >= ? and XiaoShouRiQi <= ? "
        "union all "
        "select XiaoShouRiQi, DanJuBianHao, KeHuMingCheng, ShouKuanJinE, Sync, ProjectName, "
        "ShuoMing "
        "from XiaoShouDanLiShi where XiaoShouRiQi >= ? and XiaoShouRiQi <= ? "
        "order by RiQi asc;");
}

QStringList JournalBindings(QDate from, QDate to)
{
    // Dates compare as yyyy-MM-dd text, so both ends are included; the list repeats the pair for
    // each select's two placeholders.
    const QString f = from.toString(QStringLiteral("yyyy-MM-dd"));
    const QString t = to.toString(QStringLiteral("yyyy-MM-dd"));
    return {f, t, f, t, f, t};
}

void ReadJournal(const Database &database, QDate from, QDate to, QList<JournalRow> &out)
{
    ReadJournal(database, from, to, [&out](JournalRow &&row) { out.append(std::move(row)); });
}

void ReadJournal(const Database &database, QDate from, QDate to,
                 const std::function<void(JournalRow &&)> &sink)
{
    CppSQLite3DB db;
    db.Open(database);
    CppSQLite3Query q = db.Query(JournalSql(), JournalBindings(from, to));
    // Columns are looked up once by alias, before the loop.
    const int riQi = q.ColumnIndex(QStringLiteral("RiQi"));
    const int bianHao = q.ColumnIndex(QStringLiteral("BianHao"));
    const int mingCheng = q.ColumnIndex(QStringLiteral("MingCheng"));
    const int shouRu = q.ColumnIndex(QStringLiteral("ShouRu"));
    const int zhiChu = q.ColumnIndex(QStringLiteral("ZhiChu"));
    const int projectName = q.ColumnIndex(QStringLiteral("ProjectName"));
    const int remark = q.ColumnIndex(QStringLiteral("remark"));
    for (; !q.AtEnd(); q.Next()) {
        // The braces follow JournalRow's member order, with ShouRu and ZhiChu before projectName.
        sink({q.ColumnText(riQi), q.ColumnText(bianHao), q.ColumnText(mingCheng),
              q.ColumnText(shouRu), q.ColumnText(zhiChu), q.ColumnText(projectName),
              q.ColumnText(remark)});
    }
    q.Finalize();
    db.Close();
}

bool IsAccountCode(const QString &code)
{
    return code.startsWith(QStringView(kRecordCodePrefix));
}

QList<qint64> DeleteAccount(const Database &database, const QString &code, const QDateTime &now)
{
    // The code goes to the bin as a one-item list of kind Account.
    return MoveToBin(database, BinKind::Account, {code}, now);
}
