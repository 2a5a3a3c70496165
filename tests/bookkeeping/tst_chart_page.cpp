#include "Fixture.h"
#include "Modal.h"
#include "app/DlgJiZhang.h"
#include "bookkeeping/logic/JournalQuery.h"
#include "bookkeeping/logic/JournalTotals.h"
#include "bookkeeping/ui/DlgTongJiTu.h"
#include "common/LockHolder.h"
#include "data/logic/Database.h"
#include "skin/ui/FirstShowLoad.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>

#include <memory>

namespace {

template <typename T = QWidget> T *Find(QWidget *parent, int id)
{
    T *w = parent->findChild<T *>(QString::number(id));
    if (!w)
        qWarning("control %d not found", id);
    return w;
}

void AddBook(const Fixture &f)
{
    f.AddAccount("2019-08-08", "SZ0", "餐饮", "支出", "0", "8");
    f.AddAccount("2021-01-05", "SZ1", "餐饮", "支出", "0", "10.005");
    f.AddAccount("2021-01-20", "SZ2", "餐饮", "支出", "0", "0.004");
    f.AddAccount("2021-01-31", "SZ3", "工资", "收入", "12abc", "");
    f.AddDocument("JinhuoDanLiShi", "2021-02-10", "JH1", "供货商", "300", "", "进货", "");
    f.AddDocument("XiaoShouDanLiShi", "2021-02-28", "XS1", "客户", "450.5", "0", "销售", "");
    f.AddAccount("2021-03-15", "SZ5", "房租", "支出", "0", "1000");
    f.AddAccount("2021-03-16", "SZ6", "交通", "支出", "0", "20");
    f.AddAccount("2021-05-01", "SZ7", "工资", "收入", "800", "0");
}

JournalTotals JournalFigures(const Fixture &f, QDate from, QDate to)
{
    QList<JournalRow> rows;
    ReadJournal(f.Path(), from, to, rows);
    QStringList in, out;
    for (const JournalRow &r : rows) {
        in << r.shouRu;
        out << r.zhiChu;
    }
    return ComputeTotals(in, out, QLocale::c());
}

QStringList Categories(QChart *chart, Qt::Orientation o)
{
    const auto axes = chart->axes(o);
    auto *axis = axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis *>(axes.first());
    return axis ? axis->categories() : QStringList();
}

// Shows the page and waits for its first load.
bool ShowLoaded(CDlgTongJiTu &page)
{
    QSignalSpy loaded(&page, &CDlgTongJiTu::Loaded);
    page.show();
    return loaded.wait(20000);
}

QStringList YearsOffered(CDlgTongJiTu &page)
{
    auto *combo = Find<QComboBox>(&page, 1111);
    QStringList years;
    for (int i = 0; i < combo->count(); ++i)
        years << combo->itemText(i);
    return years;
}

// Hides the page and shows it again, as switching tabs does; waits for the
// figures it then shows.
bool ShowAgain(CDlgTongJiTu &page)
{
    page.hide();
    return ShowLoaded(page);
}

// A short busy wait for the tests that hold the database.
void ShortBusyWait(Database &database)
{
    database.SetBusyTimeout(1500);
}

bool ChooseYear(CDlgTongJiTu &page, int year)
{
    auto *combo = Find<QComboBox>(&page, 1111);
    const int index = combo->findData(year);
    if (index < 0)
        return false;
    QSignalSpy loaded(&page, &CDlgTongJiTu::Loaded);
    combo->setCurrentIndex(index);
    return loaded.wait(20000) && page.Report().year == year;
}

} // namespace

class TestChartPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { CancelPendingModals(); }
    void thirdTabOfTheContainer();
    void monthsYearsAndTotals();
    void clickingABarShowsThatMonthsItems();
    void hoverShowsExactFigures();
    void saveAsPicture();
    void unwritablePictureIsTold();
    void failingQueryIsTold();
    void firstReadOnFirstShow();
    void showAfterJournalChangeShowsNewFigures();
    void showOfUnchangedBookReadsNothing();
    void heldBookIsReadAgainOnNextShow();
};

void TestChartPage::thirdTabOfTheContainer()
{
    Fixture f;
    AddBook(f);
    Database database(f.Path());
    CDlgJiZhang container(database);
    container.show();
    QTabWidget *tabs = container.TabControl();
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("记账"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("收支项目"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("统计图"));
    QCOMPARE(tabs->widget(2), container.TongJiTu());
    QCOMPARE(CTabContainer::PageId(container.TongJiTu()), 3012);
    // The page reads the book when its tab comes up.
    QSignalSpy loaded(container.TongJiTu(), &CDlgTongJiTu::Loaded);
    tabs->setCurrentIndex(2);
    QVERIFY(loaded.wait(20000));
}

void TestChartPage::monthsYearsAndTotals()
{
    Fixture f;
    AddBook(f);
    Database database(f.Path());
    CDlgTongJiTu page(database);
    QVERIFY(ShowLoaded(page));
    const int thisYear = QDate::currentDate().year();
    QCOMPARE(page.Year(), thisYear);

    auto *combo = Find<QComboBox>(&page, 1111);
    QStringList years;
    for (int i = 0; i < combo->count(); ++i)
        years << combo->itemText(i);
    QStringList want{"2019", "2021"};
    if (!want.contains(QString::number(thisYear)))
        want << QString::number(thisYear); // the default stays on offer
    QCOMPARE(years, want);

    QChart *monthly = page.MonthlyView()->chart();
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QStringLiteral("%1月").arg(m);
    QCOMPARE(Categories(monthly, Qt::Horizontal), months);
    QCOMPARE(page.IncomeBars()->count(), 12);
    QCOMPARE(page.ExpenseBars()->count(), 12);
    QCOMPARE(page.ProfitLine()->count(), 12);

    QVERIFY(ChooseYear(page, 2021));
    for (int m = 1; m <= 12; ++m) {
        const JournalTotals t =
            JournalFigures(f, QDate(2021, m, 1), QDate(2021, m, QDate(2021, m, 1).daysInMonth()));
        QCOMPARE(FormatTotal(page.IncomeBars()->at(m - 1)), t.income);
        QCOMPARE(FormatTotal(page.ExpenseBars()->at(m - 1)), t.expense);
        QCOMPARE(FormatTotal(page.ProfitLine()->at(m - 1).y()), t.profit);
    }
    QCOMPARE(FormatTotal(page.ExpenseBars()->at(0)), QStringLiteral("10.01"));
    const JournalTotals year = JournalFigures(f, QDate(2021, 1, 1), QDate(2021, 12, 31));
    QCOMPARE(Find<QLineEdit>(&page, 1120)->text(), year.income);
    QCOMPARE(Find<QLineEdit>(&page, 1122)->text(), year.expense);
    QCOMPARE(Find<QLineEdit>(&page, 1124)->text(), year.profit);
    QCOMPARE(year.income, QStringLiteral("1262.50"));
}

void TestChartPage::clickingABarShowsThatMonthsItems()
{
    Fixture f;
    AddBook(f);
    Database database(f.Path());
    CDlgTongJiTu page(database);
    QVERIFY(ShowLoaded(page));
    QVERIFY(ChooseYear(page, 2021));
    QCOMPARE(page.ItemMonth(), 0);
    QCOMPARE(page.ExpenseItemsChart()->title(), QStringLiteral("支出项目（全年）"));
    // The year's items, largest at the top (the last category).
    QStringList year = Categories(page.ExpenseItemsChart(), Qt::Vertical);
    QCOMPARE(year.size(), 4);
    QVERIFY2(year.last().startsWith(QStringLiteral("房租  1000.00  ")), qPrintable(year.last()));

    // March's expense bar, the second bar of its month, halfway up.
    QChartView *view = page.MonthlyView();
    QChart *chart = view->chart();
    auto *bars = qobject_cast<QBarSeries *>(chart->series().first());
    QVERIFY(bars);
    const QPointF inChart = chart->mapToPosition(QPointF(2 + 0.12, 510), bars);
    const QPoint at = view->mapFromScene(chart->mapToScene(inChart));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(page.ItemMonth(), 3);
    QCOMPARE(Find<QLabel>(&page, 1112)->text(), QStringLiteral("项目明细：3月"));
    QCOMPARE(page.ExpenseItemsChart()->title(), QStringLiteral("支出项目（3月）"));
    const QStringList march = Categories(page.ExpenseItemsChart(), Qt::Vertical);
    QCOMPARE(march, QStringList({QStringLiteral("交通  20.00  2.0%"),
                                 QStringLiteral("房租  1000.00  98.0%")}));
    QCOMPARE(page.IncomeItemsChart()->title(), QStringLiteral("收入项目（3月）"));

    // 全年 goes back to the whole year.
    QTest::mouseClick(Find(&page, 1113), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(page.ItemMonth(), 0);
    QCOMPARE(Categories(page.ExpenseItemsChart(), Qt::Vertical), year);
}

void TestChartPage::hoverShowsExactFigures()
{
    Fixture f;
    AddBook(f);
    Database database(f.Path());
    CDlgTongJiTu page(database);
    QVERIFY(ShowLoaded(page));
    QVERIFY(ChooseYear(page, 2021));
    QChartView *view = page.MonthlyView();
    QChart *chart = view->chart();
    auto *bars = qobject_cast<QBarSeries *>(chart->series().first());
    QVERIFY(bars);
    // March's expense bar: the month's three figures in the journal's format.
    QTest::mouseMove(view->viewport(), QPoint(1, 1));
    const QPointF inChart = chart->mapToPosition(QPointF(2 + 0.12, 510), bars);
    QTest::mouseMove(view->viewport(), view->mapFromScene(chart->mapToScene(inChart)));
    QTRY_COMPARE(QToolTip::text(),
                 QStringLiteral("3月\n收入：0.00\n支出：1020.00\n盈利：-1020.00"));
    QVERIFY(QToolTip::isVisible());

    // The pointer rests on the bar: the figures stay, past the moment the
    // view asks the chart for help texts of its own.
    QTest::qWait(2500);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("3月\n收入：0.00\n支出：1020.00\n盈利：-1020.00"));

    // Off the bar, onto the empty chart: they go.
    QTest::mouseMove(view->viewport(), QPoint(3, 3));
    QTRY_VERIFY(!QToolTip::isVisible());
}

void TestChartPage::saveAsPicture()
{
    Fixture f;
    AddBook(f);
    Database database(f.Path());
    CDlgTongJiTu page(database);
    QVERIFY(ShowLoaded(page));
    QString offered;
    OnNextModal<QFileDialog>([&](QFileDialog *d) {
        offered = d->findChild<QLineEdit *>()->text();
        d->reject();
    });
    QTest::mouseClick(Find(&page, 1114), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(offered, QStringLiteral("统计图"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("统计图.png"));
    QVERIFY(page.SaveChartTo(path));
    const QImage img(path);
    QCOMPARE(img.size(), QSize(918, 500));
}

void TestChartPage::unwritablePictureIsTold()
{
    Fixture f;
    Database database(f.Path());
    CDlgTongJiTu page(database);
    QVERIFY(ShowLoaded(page));
    BoxSeen box;
    AnswerNextBox(&box, QMessageBox::Ok);
    QTemporaryDir dir;
    QVERIFY(!page.SaveChartTo(dir.filePath(QStringLiteral("no-such-folder/a.png"))));
    QVERIFY(box.seen);
    QCOMPARE(box.caption, QStringLiteral("提示"));
    QVERIFY2(box.text.startsWith(QStringLiteral("文件无法保存：")), qPrintable(box.text));
}

void TestChartPage::failingQueryIsTold()
{
    Fixture f;
    f.Exec("drop table JinhuoDanLiShi;");
    Database database(f.Path());
    BoxSeen box;
    AnswerNextBox(&box, QMessageBox::Ok);
    CDlgTongJiTu page(database);
    page.show();
    QTRY_VERIFY_WITH_TIMEOUT(box.seen, 20000);
    QCOMPARE(box.objectName, QStringLiteral("DbErrorBox"));
    QVERIFY2(box.text.contains(QStringLiteral("JinhuoDanLiShi")), qPrintable(box.text));
}

// With loading deferred, as the program builds its window: nothing is read
// when the page is made, the figures and years come once it is shown.
void TestChartPage::firstReadOnFirstShow()
{
    Fixture f;
    AddBook(f);
    Database database(f.Path());
    FirstShowLoad::SetDeferred(true);
    const auto undefer = qScopeGuard([] { FirstShowLoad::SetDeferred(false); });
    CDlgTongJiTu page(database);
    QSignalSpy loaded(&page, &CDlgTongJiTu::Loaded);
    QTest::qWait(100);
    QCOMPARE(loaded.count(), 0);
    QVERIFY(!page.FiguresLoaded());
    QCOMPARE(YearsOffered(page), QStringList{QString::number(QDate::currentDate().year())});

    page.show();
    QVERIFY(loaded.wait(20000));
    QVERIFY(page.FiguresLoaded());
    QVERIFY(YearsOffered(page).contains(QStringLiteral("2019")));
    QVERIFY(YearsOffered(page).contains(QStringLiteral("2021")));
}

// The journal changed while another page was up: the page shows the new
// figures, and the years on offer, when it comes up again.
void TestChartPage::showAfterJournalChangeShowsNewFigures()
{
    Fixture f;
    AddBook(f);
    Database database(f.Path());
    CDlgTongJiTu page(database);
    QVERIFY(ShowLoaded(page));
    QVERIFY(ChooseYear(page, 2021));
    page.ShowItemsOf(3);
    QCOMPARE(FormatTotal(page.ExpenseBars()->at(2)), QStringLiteral("1020.00"));

    page.hide();
    f.AddAccount("2021-03-20", "SZ8", "交通", "支出", "0", "5");
    f.AddAccount("2016-06-01", "SZ9", "工资", "收入", "3", "0");
    QVERIFY(ShowLoaded(page));
    QCOMPARE(page.Year(), 2021);
    QCOMPARE(FormatTotal(page.ExpenseBars()->at(2)), QStringLiteral("1025.00"));
    QCOMPARE(Find<QLineEdit>(&page, 1122)->text(),
             JournalFigures(f, QDate(2021, 1, 1), QDate(2021, 12, 31)).expense);
    QCOMPARE(page.ItemMonth(), 3);
    QVERIFY(Categories(page.ExpenseItemsChart(), Qt::Vertical)
                .contains(QStringLiteral("交通  25.00  2.4%")));
    QCOMPARE(YearsOffered(page).first(), QStringLiteral("2016"));

    // A delete counts as much as an entry.
    page.hide();
    f.Exec("delete from Account where AccountCode in ('SZ8', 'SZ9');");
    QVERIFY(ShowLoaded(page));
    QCOMPARE(FormatTotal(page.ExpenseBars()->at(2)), QStringLiteral("1020.00"));
    QVERIFY(!YearsOffered(page).contains(QStringLiteral("2016")));
}

// Shown again with the book as it was: the figures stay, nothing is read,
// so another program holding the file meanwhile is no failure.
void TestChartPage::showOfUnchangedBookReadsNothing()
{
    Fixture f;
    AddBook(f);
    f.Exec("create table HolderMark (x);");
    Database database(f.Path());
    ShortBusyWait(database);
    CDlgTongJiTu page(database);
    QVERIFY(ShowLoaded(page));
    QVERIFY(ChooseYear(page, 2021));
    const QString expense = Find<QLineEdit>(&page, 1122)->text();

    LockHolder other;
    QVERIFY(other.Hold(f.Path()));
    BoxSeen box;
    AnswerNextBox(&box, QMessageBox::Ok);
    QVERIFY(ShowAgain(page));
    QTest::qWait(50);
    QVERIFY(!box.seen);
    QCOMPARE(Find<QLineEdit>(&page, 1122)->text(), expense);
    QCOMPARE(page.Year(), 2021);
}

// The book is held by another program when the page first reads it: the
// window goes on answering while the read waits, the failure is told, and
// the page reads again on its next show, once the file is free.
void TestChartPage::heldBookIsReadAgainOnNextShow()
{
    Fixture f;
    AddBook(f);
    f.Exec("create table HolderMark (x);");
    Database database(f.Path());
    ShortBusyWait(database);
    LockHolder other;
    QVERIFY(other.Hold(f.Path()));

    TicksUntilBox probe;
    CDlgTongJiTu page(database);
    QSignalSpy loaded(&page, &CDlgTongJiTu::Loaded);
    page.show();
    QTRY_VERIFY_WITH_TIMEOUT(probe.BoxShown(), 20000);
    // A read on the window's thread would have held every tick back until
    // the busy wait of 1.5 s gave up.
    QVERIFY2(probe.atBox >= 20, qPrintable(QString::number(probe.atBox)));
    QCOMPARE(probe.boxName, QStringLiteral("DbErrorBox"));
    QVERIFY(!page.FiguresLoaded());
    QCOMPARE(loaded.count(), 0);

    other.Release();
    QVERIFY(ShowAgain(page));
    QVERIFY(page.FiguresLoaded());
    QVERIFY(YearsOffered(page).contains(QStringLiteral("2021")));
    QVERIFY(ChooseYear(page, 2021));
    QCOMPARE(Find<QLineEdit>(&page, 1120)->text(), QStringLiteral("1262.50"));
}

QTEST_MAIN(TestChartPage)
#include "tst_chart_page.moc"
