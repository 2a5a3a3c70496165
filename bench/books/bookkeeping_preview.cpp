// Shows the journal, items and chart pages over a small sample database, for
// a look at them (screenshots). Closes itself after the given seconds.
//   bookkeeping_preview [seconds] [png-folder]
#include "bookkeeping/ui/DlgProject.h"
#include "bookkeeping/ui/DlgProjectNew.h"
#include "bookkeeping/ui/DlgTongJiTu.h"
#include "bookkeeping/ui/DlgZiJinLiuShui.h"
#include "bookkeeping/ui/DlgZiJinLiuShuiShouRuChange.h"
#include "bookkeeping/ui/DlgZiJinLiuShuiZhiChu.h"
#include "bookkeeping/ui/UGZiJinLiuShui.h"
#include "data/logic/CppSQLite3.h"
#include "data/logic/Database.h"
#include "data/logic/SchemaUpgrade.h"

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tallymoor"));
    // A non-numeric first argument reads as 0, so the quit timer below fires at once and the
    // windows close before anything is grabbed.
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5;
    // An empty folder means the grab timer below saves no pictures.
    const QString pngFolder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    // The folder is declared before the database and the dialogs, so it is destroyed after them,
    // and the file is removed only once nothing uses it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kestrova.db3"));
    // The upgrade creates the file with its tables; without them the inserts below have nowhere to
    // go, so the program stops here.
    if (!UpgradeSchema(path))
        qFatal("the database could not be made");
    Database database(path);
    {
        // A second connection of its own fills the sample rows, while the dialogs read them
        // through `database`.
        CppSQLite3DB db;
        db.Open(path);
        // This is a prefix such as "2026-12-", which the day is appended to, so the sample rows
        // fall in the current month.
        const QString month = QDate::currentDate().toString(QStringLiteral("yyyy-MM-"));
        const QStringList items = {"工资", "奖金", "房租", "水电费", "办公用品"};
        CppSQLite3Statement insertProject(db,
                                          QStringLiteral("insert into Project values (?,?,?);"));
        CppSQLite3Statement insertAccount(
            db, QStringLiteral("insert into Account values (?,?,?,?,?,?,?,?,?);"));
        // The first two items are entered as 收入 and the rest as 支出; only the first gets a note.
        for (int i = 0; i < items.size(); ++i)
            insertProject.Run({items[i], i < 2 ? QStringLiteral("收入") : QStringLiteral("支出"),
                               i == 0 ? QStringLiteral("每月固定收入") : QString()});
        const struct
        {
            int day;
            const char *item;
            const char *in;
            const char *out;
            const char *who;
            const char *note;
        } rows[] = {
            {1, "工资", "8500.00", "0", "北京星河科技有限公司", "十二月工资"},
            {1, "房租", "0", "3200", "王先生", "一季度房租的第一个月，按合同约定在月初支付"},
            {1, "水电费", "0", "186.40", "自来水公司", ""},
            {1, "奖金", "1200", "0", "北京星河科技有限公司", "年终奖预发"},
            {1, "办公用品", "0", "59.9", "文具店", "打印纸"},
        };
        // The counter is shared with the monthly loop below, so the entry codes keep rising across
        // both blocks without repeating.
        int n = 0;
        for (const auto &r : rows) {
            ++n;
            // The kind is chosen from the income column: a row whose income is "0" is entered as
            // 支出. For example, 房租 has "0" in and 3200 out. With n = 1, the code is
            // "SZ20261201090001", the one the edit dialog loads.
            insertAccount.Run(
                {month + QStringLiteral("%1").arg(r.day, 2, 10, QChar(u'0')),
                 QStringLiteral("SZ2026120109000%1").arg(n), QString::fromUtf8(r.item),
                 QString::fromUtf8(r.in) == QStringLiteral("0") ? QStringLiteral("支出")
                                                                : QStringLiteral("收入"),
                 QString::fromUtf8(r.in), QString::fromUtf8(r.out), QString::fromUtf8(r.note),
                 QStringLiteral("2026-12-01 09:00:00"), QString::fromUtf8(r.who)});
        }
        // A single row goes into XiaoShouDanLiShi, with all seven columns bound as text.
        db.Execute(QStringLiteral("insert into XiaoShouDanLiShi values (?,?,?,?,?,?,?);"),
                   {month + QStringLiteral("01"), QStringLiteral("XS20261201-01"),
                    QStringLiteral("零售客户"), QStringLiteral("680"), QStringLiteral("0"),
                    QStringLiteral("销售"), QStringLiteral("销售单")});
        // A year of salary, rent and bills for the chart page.
        const int year = QDate::currentDate().year();
        // Each month gets its entries on the 10th. That makes 48 regular rows, 3 bonuses and 2
        // trips, or 53 in all.
        for (int m = 1; m <= 12; ++m) {
            const QString date = QDate(year, m, 10).toString(QStringLiteral("yyyy-MM-dd"));
            // Each call bumps the shared counter and pads it to eight digits. With year 2026 and n
            // = 6, the code is "SZ202600000006".
            const auto add = [&](const QString &item, const QString &in, const QString &out) {
                insertAccount.Run(
                    {date, QStringLiteral("SZ%1%2").arg(year).arg(++n, 8, 10, QChar(u'0')), item,
                     in == QStringLiteral("0") ? QStringLiteral("支出") : QStringLiteral("收入"),
                     in, out, QString(), QStringLiteral("2026-12-01 09:00:00"), QString()});
            };
            add(QStringLiteral("工资"), QStringLiteral("8500"), QStringLiteral("0"));
            add(QStringLiteral("房租"), QStringLiteral("0"), QStringLiteral("3200"));
            // The bills run through 120, 157, 194, 231 and 268 as m % 5 goes from 0 to 4; January
            // gives 157.
            add(QStringLiteral("水电费"), QStringLiteral("0"), QString::number(120 + 37 * (m % 5)));
            // Office supplies cycle through 40, 125 and 210 with m % 3.
            add(QStringLiteral("办公用品"), QStringLiteral("0"),
                QString::number(40 + 85 * (m % 3)));
            // The bonus falls only in months 4, 8 and 12.
            if (m % 4 == 0)
                add(QStringLiteral("奖金"), QStringLiteral("2400"), QStringLiteral("0"));
            if (m == 7 || m == 8)
                add(QStringLiteral("旅行"), QStringLiteral("0"), QStringLiteral("6800"));
        }
        // The statements end before the connection, which closes as it goes.
    }

    CDlgZiJinLiuShui journal(database);
    journal.setWindowTitle(QStringLiteral("journal 317"));
    journal.resize(918, 583);
    journal.move(0, 0);
    journal.show();
    // OnTotals is called directly, without a user action.
    journal.OnTotals();

    CDlgProject items(database);
    items.setWindowTitle(QStringLiteral("items 319"));
    items.resize(918, 400);
    // The main pages are stacked down the left, starting at y 0, 610 and 1030. The dialogs stand
    // in a column at x 930, right of the 918-wide pages.
    items.move(0, 610);
    items.show();

    // The dialogs, shown side by side without their modal loops.
    CDlgZiJinLiuShuiShouRuChange edit(database);
    // The code must be set before Load; this one is the first sample row.
    edit.SetCode(QStringLiteral("SZ20261201090001"));
    edit.Load();
    edit.move(930, 0);
    edit.show();
    CDlgZiJinLiuShuiZhiChu expense(database);
    expense.move(930, 260);
    expense.show();
    CDlgProjectNew newItem(database);
    newItem.move(930, 520);
    newItem.show();

    CDlgTongJiTu chart(database);
    chart.setWindowTitle(QStringLiteral("chart 3161"));
    chart.resize(918, 583);
    chart.move(0, 1030);
    chart.show();

    // The grab waits 1.5 s so the windows are laid out and painted. If the run is shorter than
    // that, the quit timer fires first and no pictures are saved.
    QTimer::singleShot(1500, &app, [&] {
        if (!pngFolder.isEmpty()) {
            journal.grab().save(pngFolder + QStringLiteral("/journal.png"));
            items.grab().save(pngFolder + QStringLiteral("/items.png"));
            edit.grab().save(pngFolder + QStringLiteral("/edit.png"));
            expense.grab().save(pngFolder + QStringLiteral("/expense.png"));
            newItem.grab().save(pngFolder + QStringLiteral("/newitem.png"));
            chart.grab().save(pngFolder + QStringLiteral("/chart.png"));
        }
    });
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    // The event loop runs until the quit timer fires.
    return app.exec();
}
