// A 100,000-row Alipay bill: reading and booking it (parse, duplicate check,
// one transaction) against the sqlite3 tool's `.import` of the same rows into
// a plain table, in the same run; the window's ticks while it books (the
// window must keep answering); and how soon the preview shows its first
// screen. Prints the ratios and whether they keep to their floors.
#include "../common/LoadProbe.h"
#include "bookkeeping/logic/BillImport.h"
#include "bookkeeping/ui/DlgBillImport.h"
#include "data/logic/Database.h"
#include "data/logic/SchemaUpgrade.h"

#include <QApplication>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRows = 100000;

// The bill and the same rows as a plain CSV for sqlite3.
void WriteBills(const QString &bill, const QString &plain)
{
    QByteArray b = "\xEF\xBB\xBF"
                   "支付宝交易明细\n"
                   "交易时间,交易分类,交易对方,对方账号,商品说明,收/支,金额,收/付款方式,交易状态,"
                   "交易订单号,商家订单号,备注,\n";
    QByteArray p = "time,category,company,account,goods,direction,amount,method,status,trade,"
                   "order,remark\n";
    for (int i = 0; i < kRows; ++i) {
        const QDate day = QDate(2020, 1, 1).addDays(i % 1500);
        const QByteArray row =
            QStringLiteral("%1 12:%2:%3,餐饮美食,示例商户%4,a%4@example.com,商品%5,%6,%7.%8,余额,"
                           "交易成功,2024%9,T%9,备注%5,")
                .arg(day.toString(u"yyyy-MM-dd"_s))
                .arg(i % 60, 2, 10, QLatin1Char('0'))
                .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                .arg(i % 500)
                .arg(i)
                .arg(i % 7 == 0 ? u"收入"_s : u"支出"_s)
                .arg(1 + i % 900)
                .arg(i % 100, 2, 10, QLatin1Char('0'))
                .arg(i, 12, 10, QLatin1Char('0'))
                .toUtf8();
        b += row + '\n';
        p += row.chopped(1) + '\n';
    }
    QFile fb(bill), fp(plain);
    fb.open(QIODevice::WriteOnly);
    fb.write(b);
    fp.open(QIODevice::WriteOnly);
    fp.write(p);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString bill = dir.filePath(u"bill.csv"_s);
    const QString plain = dir.filePath(u"plain.csv"_s);
    WriteBills(bill, plain);

    // The peer: sqlite3 importing the rows into a plain table.
    QList<double> peer;
    for (int i = 0; i < 3; ++i) {
        const QString db = dir.filePath(u"peer%1.db3"_s.arg(i));
        peer << benchprobe::RunWallMs(u"sqlite3"_s, {db, u".import --csv "_s + plain + u" t"_s});
    }

    // Ours: read, check, book, with the window's timer ticking beside it.
    QList<double> ours;
    int ticks = 0;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] { ++ticks; });
    int booked = 0;
    for (int i = 0; i < 3; ++i) {
        const QString db = dir.filePath(u"ours%1.db3"_s.arg(i));
        if (!UpgradeSchema(db).ok())
            return 1;
        probe.start();
        ticks = 0;
        const double t0 = benchprobe::NowMs();
        const BillParse parse = ReadBillFile(bill);
        const double t1 = benchprobe::NowMs();
        QList<ImportRow> rows = PrepareImport(db, parse.rows, {});
        const double t2 = benchprobe::NowMs();
        for (ImportRow &r : rows)
            r.item = u"餐饮"_s;
        const ImportResult result =
            BookImport(db, rows, QDateTime::currentDateTime(), [](int, int) {
                QCoreApplication::processEvents();
                return true;
            });
        ours << benchprobe::NowMs() - t0;
        std::fprintf(stderr, "read %.0f ms, check %.0f ms, book %.0f ms\n", t1 - t0, t2 - t1,
                     benchprobe::NowMs() - t2);
        probe.stop();
        booked = result.booked;
    }
    const double ratio = benchprobe::Median(ours) / benchprobe::Median(peer);
    std::printf("import of %d rows (%d booked): %.0f ms, sqlite3 .import %.0f ms, ratio %.2f "
                "(floor 1.5: %s); window ticks while booking: %d\n",
                kRows, booked, benchprobe::Median(ours), benchprobe::Median(peer), ratio,
                ratio <= 1.5 ? "kept" : "MISSED", ticks);

    // The preview: from 读取 to its first screen painted.
    const QString db = dir.filePath(u"preview.db3"_s);
    if (!UpgradeSchema(db).ok())
        return 1;
    const Database database(db);
    CDlgBillImport dlg(database);
    dlg.show();
    QCoreApplication::processEvents();
    const double t0 = benchprobe::NowMs();
    dlg.Load(bill);
    dlg.findChild<QTableView *>()->viewport()->repaint();
    const double preview = benchprobe::NowMs() - t0;
    std::printf("preview of %d rows, first screen: %.0f ms (floor 200 ms: %s)\n", kRows, preview,
                preview <= 200 ? "kept" : "MISSED");
    return 0;
}
