// A 100,000-row Alipay bill: reading and booking it (parse, duplicate check,
// one transaction) against the sqlite3 tool's `.import` of the same rows into
// a plain table, in the same run; the window's ticks while it books (the
// window must keep answering); and how soon the preview shows its first
// screen. Prints the ratios and whether they keep to their floors.
#include "../common/LoadProbe.h"
#include "bookkeeping/logic/BillImport.h"
#include "bookkeeping/ui/DlgBillImport.h"
#include "data/logic/CppSQLite3.h"
#include "data/logic/Database.h"
#include "data/logic/SchemaUpgrade.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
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

QString LoadAverage()
{
    QFile f(u"/proc/loadavg"_s);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2)
                                       : u"?"_s;
}

// Answers the next message box (the import's "已导入" notice).
void AnswerBoxes(QTimer *timer)
{
    QObject::connect(timer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->done(QMessageBox::Ok);
    });
    timer->start(20);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString bill = dir.filePath(u"bill.csv"_s);
    const QString plain = dir.filePath(u"plain.csv"_s);
    WriteBills(bill, plain);
    std::printf("load average at start: %s\n", qPrintable(LoadAverage()));

    // The peer: sqlite3 importing the rows into a plain table.
    QList<double> peer;
    for (int i = 0; i < 3; ++i) {
        const QString db = dir.filePath(u"peer%1.db3"_s.arg(i));
        peer << benchprobe::RunWallMs(u"sqlite3"_s, {db, u".import --csv "_s + plain + u" t"_s});
    }

    // Ours: read, check, book, as the dialog does them on its threads.
    QList<double> ours;
    QList<double> booking;
    int booked = 0;
    for (int i = 0; i < 3; ++i) {
        const QString db = dir.filePath(u"ours%1.db3"_s.arg(i));
        if (!UpgradeSchema(db).ok())
            return 1;
        const double t0 = benchprobe::NowMs();
        const BillParse parse = ReadBillFile(bill);
        const double t1 = benchprobe::NowMs();
        QList<ImportRow> rows = PrepareImport(db, parse.rows, {});
        const double t2 = benchprobe::NowMs();
        for (ImportRow &r : rows)
            r.item = u"餐饮"_s;
        const ImportResult result =
            BookImport(db, rows, QDateTime::currentDateTime(), [](int, int) { return true; });
        const double t3 = benchprobe::NowMs();
        ours << t3 - t0;
        booking << t3 - t2;
        std::fprintf(stderr, "read %.0f ms, check %.0f ms, book %.0f ms\n", t1 - t0, t2 - t1,
                     t3 - t2);
        booked = result.booked;
    }
    const double floor = benchprobe::Median(peer);
    const double ratio = benchprobe::Median(ours) / floor;
    std::printf("import of %d rows (%d booked): %.0f ms (of it booking %.0f ms), sqlite3 .import "
                "%.0f ms, ratio %.2f (floor 1.5: %s), booking alone %.2f\n",
                kRows, booked, benchprobe::Median(ours), benchprobe::Median(booking), floor, ratio,
                ratio <= 1.5 ? "kept" : "MISSED", benchprobe::Median(booking) / floor);

    // The dialog: from 读取 to its first screen painted, then the whole
    // preview, then 导入, with the window's worst wait beside each.
    const QString db = dir.filePath(u"preview.db3"_s);
    if (!UpgradeSchema(db).ok())
        return 1;
    {
        CppSQLite3DB conn;
        conn.Open(db);
        conn.ExecuteChecked(u"insert into Project values ('餐饮', '支出', '');"_s);
        conn.ExecuteChecked(u"insert into Project values ('其他收入', '收入', '');"_s);
        conn.Close();
    }
    const Database database(db);
    CDlgBillImport dlg(database);
    dlg.show();
    QCoreApplication::processEvents();
    auto *view = dlg.findChild<QTableView *>();
    benchprobe::LagProbe lag;
    lag.Start();
    const double t0 = benchprobe::NowMs();
    double firstScreen = -1;
    QObject::connect(dlg.Preview(), &QAbstractItemModel::rowsInserted, [&] {
        if (firstScreen >= 0)
            return;
        view->viewport()->repaint();
        firstScreen = benchprobe::NowMs() - t0;
    });
    dlg.Load(bill);
    const double whole = benchprobe::NowMs() - t0;
    const double loadLag = lag.Stop();
    std::printf("preview of %d rows, first screen: %.0f ms (floor 200 ms: %s); whole bill read "
                "in %.0f ms; window's worst wait %.0f ms\n",
                kRows, firstScreen, firstScreen >= 0 && firstScreen <= 200 ? "kept" : "MISSED",
                whole, loadLag);

    for (auto *box : dlg.findChildren<QComboBox *>()) {
        if (box->findText(u"餐饮"_s) >= 0)
            box->setCurrentText(u"餐饮"_s);
        if (box->findText(u"其他收入"_s) >= 0)
            box->setCurrentText(u"其他收入"_s);
    }
    QTimer answer;
    AnswerBoxes(&answer);
    QPushButton *import = nullptr;
    for (auto *b : dlg.findChildren<QPushButton *>())
        if (b->text() == u"导入"_s)
            import = b;
    lag.Start();
    const double i0 = benchprobe::NowMs();
    import->click();
    const double importMs = benchprobe::NowMs() - i0;
    const double importLag = lag.Stop();
    std::printf("导入 through the dialog: %d booked in %.0f ms (%.2f of sqlite3 .import); "
                "window's worst wait %.0f ms\n",
                dlg.Booked(), importMs, importMs / floor, importLag);
    std::printf("load average at end: %s\n", qPrintable(LoadAverage()));
    return 0;
}
