/*
 * Shows one year's cash flow as charts: monthly income and expense bars with a profit line, three
 * totals, and per-item bar charts for the year or for a clicked month. Figures are read off the UI
 * thread through m_reads. ReadReport fetches the year's report and OnReportRead shows it.
 * ReadYearsIfDue then reads the list of years only when the journal stamp differs from the one the
 * years were read under, and Loaded is emitted once both are current. 保存图片 grabs the m_charts
 * widget into a PNG.
 */
#include "bookkeeping/ui/DlgTongJiTu.h"

#include "bookkeeping/ui/BookkeepingUi.h"
#include "data/logic/CppSQLite3.h"
#include "data/logic/Database.h"
#include "data/ui/DbErrorBox.h"
#include "data/ui/Notice.h"
#include "export/ui/SaveFolders.h"
#include "resources/KestrovaIds.h"
#include "skin/ui/FirstShowLoad.h"
#include "skin/ui/GdipButton.h"
#include "skin/ui/SkinMetrics.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QToolTip>
#include <QValueAxis>

#include <cmath>
#include <limits>
#include <optional>

using bookui::Dlu;

namespace {

const QColor kIncomeColour(0x3F, 0x9C, 0x4A);
const QColor kExpenseColour(0xE2, 0x4C, 0x5A);
const QColor kProfitColour(0x2F, 0x5F, 0x8C);
// More items than this share one bar, so names stay readable.
constexpr int kItemBars = 9;

// Month number 1–12 as an axis and tool-tip label, for example 3 gives "3月".
QString MonthName(int month)
{
    return QStringLiteral("%1月").arg(month);
}

// A chart in the page's colours, without the frame Qt Charts draws by default.
QChartView *ChartView(QWidget *parent, int id, const QRect &place)
{
    // The view takes ownership of the chart, so callers keep only the view and reach the chart
    // through chart().
    auto *chart = new QChart;
    chart->setBackgroundBrush(skin::kPageColour);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setTitleFont(parent->font());
    chart->legend()->setFont(parent->font());
    auto *view = new QChartView(chart, parent);
    // The object name is the resource id as decimal text, as with the page's other controls.
    view->setObjectName(QString::number(id));
    view->setRenderHint(QPainter::Antialiasing);
    view->setGeometry(place);
    return view;
}

QLineEdit *TotalEdit(QWidget *parent, int id, const QRect &place)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::number(id));
    e->setReadOnly(true);
    e->setGeometry(place);
    return e;
}

// The items of one kind as horizontal bars, largest at the top, each named
// with its amount and its share of the period's total.
void FillItems(QChart *chart, const QString &title, const QList<ItemAmount> &items, double total,
               const QColor &colour)
{
    // FillItems runs again on every change of period, so the old series and axes are cleared
    // first. Axes are deleted here because removeAxis only detaches them from the chart.
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    chart->setTitle(title);
    chart->legend()->hide();

    // Items keep the order given, so the first nine are drawn as they are. For example, 12 items
    // give 9 bars plus one bar "其余3项" holding the sum of the last three.
    QList<ItemAmount> shown = items.mid(0, kItemBars);
    if (items.size() > kItemBars) {
        double rest = 0;
        for (qsizetype i = kItemBars; i < items.size(); ++i)
            rest += items[i].amount;
        shown.append({QStringLiteral("其余%1项").arg(items.size() - kItemBars), rest});
    }
    auto *set = new QBarSet(title);
    set->setColor(colour);
    set->setBorderColor(colour.darker(120));
    QStringList names;
    // Bars are drawn from the bottom up: the largest goes last.
    for (qsizetype i = shown.size() - 1; i >= 0; --i) {
        const ItemAmount &it = shown[i];
        QString name = it.item + QStringLiteral("  ") + FormatTotal(it.amount);
        // With a zero total no share is added, so there is no division by zero. An amount of 250
        // out of 1000 reads "25.0%".
        if (total != 0)
            name += QStringLiteral("  ") + QString::asprintf("%.1f%%", it.amount / total * 100);
        names << name;
        set->append(it.amount);
    }
    auto *series = new QHorizontalBarSeries;
    series->setBarWidth(0.7);
    series->append(set);
    chart->addSeries(series);
    auto *nameAxis = new QBarCategoryAxis;
    // An empty list still gets one blank category, so the axis has something to lay out.
    nameAxis->append(names.isEmpty() ? QStringList{QString()} : names);
    nameAxis->setLabelsFont(chart->titleFont());
    chart->addAxis(nameAxis, Qt::AlignLeft);
    series->attachAxis(nameAxis);
    auto *values = new QValueAxis;
    // Both ends start at 0 so bars grow from zero; a negative amount pulls the low end below it.
    double low = 0, high = 0;
    for (const ItemAmount &it : shown) {
        low = std::min(low, it.amount);
        high = std::max(high, it.amount);
    }
    // When every amount is zero, high equals low and the range becomes 0..1 instead of an empty
    // span.
    values->setRange(low, high > low ? high : low + 1);
    values->applyNiceNumbers();
    values->setLabelFormat(QStringLiteral("%.0f"));
    values->setLabelsFont(chart->titleFont());
    chart->addAxis(values, Qt::AlignBottom);
    series->attachAxis(values);
}

} // namespace

// Carries one report read from the reader thread to the UI thread. A database failure travels as a
// value in error, to be shown on the UI thread.
struct CDlgTongJiTu::ReportRead
{
    JournalStamp stamp; // taken before the read: a later write moves it
    bool unchanged = false;
    CashFlowReport report;
    std::optional<CppSQLite3Exception> error;
};

// The same for the list of years on offer, with a stamp of its own that is stored separately from
// the report's.
struct CDlgTongJiTu::YearsRead
{
    JournalStamp stamp;
    QList<int> years;
    std::optional<CppSQLite3Exception> error;
};

CDlgTongJiTu::CDlgTongJiTu(Database &database, QWidget *parent)
    : QWidget(parent), m_database(database)
{
    setObjectName(QString::number(kid::IDD_DLG_TONGJITU));
    bookui::SetBackground(this);
    resize(Dlu(0, 0, 594, 347).size());

    bookui::Label(this, QStringLiteral("年份："), QRect(Dlu(10, 10), QSize(40, 18)),
                  kid::IDC_TJT_YEAR_LABEL);
    m_year = new QComboBox(this);
    m_year->setObjectName(QString::number(kid::IDC_TJT_YEAR));
    m_year->setGeometry(Dlu(36, 8, 50, 14));
    const int thisYear = QDate::currentDate().year();
    // Until the years arrive, only the current year is offered. Each entry's data holds the year
    // as an int, which Year() reads.
    m_year->addItem(QString::number(thisYear), thisYear);

    m_scope = bookui::Label(this, QStringLiteral("项目明细：全年"),
                            QRect(Dlu(100, 10), QSize(130, 18)), kid::IDC_TJT_SCOPE);
    auto *wholeYear = new CGdipButton(this, kid::IDB_PNG_QUANNIAN, kid::IDC_TJT_WHOLE_YEAR);
    wholeYear->setGeometry(QRect(Dlu(188, 7), skin::kButtonSize));
    auto *save = new CGdipButton(this, kid::IDB_PNG_BAOCUNTUPIAN, kid::IDC_TJT_SAVE);
    save->setGeometry(skin::ButtonRect(837, 10));

    // Everything below the buttons is what 保存图片 writes.
    m_charts = new QWidget(this);
    m_charts->setObjectName(QString::number(kid::IDC_TJT_CHARTS));
    bookui::SetBackground(m_charts);
    // 500 pixels tall: the monthly chart takes 0–250 and the item charts 255–500, so the grab
    // takes all three plus the totals.
    m_charts->setGeometry(0, bookui::kToolRowHeight, bookui::kGridRect.width(), 500);

    m_monthlyView = ChartView(m_charts, kid::IDC_TJT_MONTHLY, QRect(0, 0, 740, 250));
    QChart *monthly = m_monthlyView->chart();
    m_incomeBars = new QBarSet(QStringLiteral("收入"));
    m_incomeBars->setColor(kIncomeColour);
    m_incomeBars->setBorderColor(kIncomeColour.darker(120));
    m_expenseBars = new QBarSet(QStringLiteral("支出"));
    m_expenseBars->setColor(kExpenseColour);
    m_expenseBars->setBorderColor(kExpenseColour.darker(120));
    auto *bars = new QBarSeries;
    bars->append(m_incomeBars);
    bars->append(m_expenseBars);
    m_profitLine = new QLineSeries;
    m_profitLine->setName(QStringLiteral("盈利"));
    m_profitLine->setPen(QPen(kProfitColour, 2));
    m_profitLine->setPointsVisible(true);
    QStringList months;
    // Twelve zero bars and points are made once. ShowReport replaces their values in place, so the
    // series and axes are never rebuilt. Profit points sit at x = 0..11, the bar categories'
    // indices.
    for (int m = 1; m <= 12; ++m) {
        months << MonthName(m);
        m_incomeBars->append(0);
        m_expenseBars->append(0);
        m_profitLine->append(m - 1, 0);
    }
    monthly->addSeries(bars);
    monthly->addSeries(m_profitLine);
    auto *monthAxis = new QBarCategoryAxis;
    monthAxis->append(months);
    monthAxis->setLabelsFont(font());
    monthly->addAxis(monthAxis, Qt::AlignBottom);
    bars->attachAxis(monthAxis);
    m_profitLine->attachAxis(monthAxis);
    auto *amountAxis = new QValueAxis;
    amountAxis->setLabelFormat(QStringLiteral("%.0f"));
    amountAxis->setLabelsFont(font());
    // ShowReport later finds this axis as the chart's first vertical axis to set its range.
    monthly->addAxis(amountAxis, Qt::AlignLeft);
    bars->attachAxis(amountAxis);
    m_profitLine->attachAxis(amountAxis);
    monthly->legend()->setAlignment(Qt::AlignTop);

    bookui::Label(m_charts, QStringLiteral("收入合计："), QRect(752, 40, 150, 18),
                  kid::IDC_TJT_INCOME_LABEL);
    m_income = TotalEdit(m_charts, kid::IDC_TJT_INCOME_TOTAL, QRect(752, 60, 150, 22));
    bookui::Label(m_charts, QStringLiteral("支出合计："), QRect(752, 96, 150, 18),
                  kid::IDC_TJT_EXPENSE_LABEL);
    m_expense = TotalEdit(m_charts, kid::IDC_TJT_EXPENSE_TOTAL, QRect(752, 116, 150, 22));
    bookui::Label(m_charts, QStringLiteral("盈利："), QRect(752, 152, 150, 18),
                  kid::IDC_TJT_PROFIT_LABEL);
    m_profit = TotalEdit(m_charts, kid::IDC_TJT_PROFIT, QRect(752, 172, 150, 22));

    m_expenseView = ChartView(m_charts, kid::IDC_TJT_EXPENSE_ITEMS, QRect(0, 255, 458, 245));
    m_incomeView = ChartView(m_charts, kid::IDC_TJT_INCOME_ITEMS, QRect(460, 255, 458, 245));

    // The year is set so the first, empty drawing titles the current year before any read.
    m_report.year = thisYear;
    ShowReport();

    connect(m_year, &QComboBox::currentIndexChanged, this, &CDlgTongJiTu::OnYearChosen);
    // Bar indices 0–11 become months 1–12 for the item charts.
    connect(bars, &QBarSeries::clicked, this, [this](int index) { ShowItemsOf(index + 1); });
    connect(bars, &QBarSeries::hovered, this, &CDlgTongJiTu::OnBarHovered);
    // The month's figures stay up while the pointer rests on its bar. Left
    // alone, the view answers the pointer's rest with the help text of the
    // chart item under it, which has none, and that takes the figures away.
    m_monthlyView->viewport()->installEventFilter(this);
    connect(m_profitLine, &QLineSeries::hovered, this, &CDlgTongJiTu::OnProfitHovered);
    // Month 0 means the whole year.
    connect(wholeYear, &CGdipButton::clicked, this, [this] { ShowItemsOf(0); });
    connect(save, &CGdipButton::clicked, this, &CDlgTongJiTu::OnSave);

    // The first read, when the page first comes up.
    m_load = new FirstShowLoad(this, [this] { Reload(); });
}

QChart *CDlgTongJiTu::ExpenseItemsChart() const
{
    return m_expenseView->chart();
}

QChart *CDlgTongJiTu::IncomeItemsChart() const
{
    return m_incomeView->chart();
}

int CDlgTongJiTu::Year() const
{
    // The year comes from the entry's data; with no entry chosen, the invalid data converts to 0.
    return m_year->currentData().toInt();
}

void CDlgTongJiTu::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The journal may have changed while another page was up: the figures
    // are read again if the book was written since they were read. Before
    // the first read, or after one that failed, FirstShowLoad reads instead.
    if (m_load && m_load->Loaded())
        ReadReport(true);
}

bool CDlgTongJiTu::FiguresLoaded() const
{
    return m_load && m_load->Loaded();
}

void CDlgTongJiTu::Reload()
{
    ReadReport(false);
}

void CDlgTongJiTu::ReadReport(bool onlyIfChanged)
{
    // The copy is captured by value into the reader lambda, instead of the page's reference.
    const Database database(m_database);
    const int year = Year();
    // A changed year, or a read without onlyIfChanged, compares against a default stamp rather
    // than the one the shown figures carry.
    const JournalStamp shown =
        onlyIfChanged && m_report.year == year ? m_reportStamp : JournalStamp{};
    m_reads.Start<ReportRead>(
        [database, year, shown](const BackgroundReads::Request &request) {
            ReportRead read;
            // The stamp is taken before the report, so a write during the read leaves the stored
            // stamp older and the next show reads again.
            read.stamp = ReadJournalStamp(database);
            if (read.stamp.Matches(shown)) {
                read.unchanged = true;
                return read;
            }
            try {
                read.report = ReadCashFlow(database, year, request.CancelCheck());
            } catch (const CppSQLite3Exception &e) {
                // The exception is kept rather than thrown, so the failure reaches the UI thread
                // and is shown there.
                read.error = e;
            }
            return read;
        },
        [this](ReportRead &read) { OnReportRead(read); });
}

void CDlgTongJiTu::OnReportRead(ReportRead &read)
{
    if (read.error) {
        OnReadFailed(*read.error);
        return;
    }
    if (!read.unchanged) {
        // An unchanged read keeps the shown report and its stamp; only a fresh read replaces both.
        m_report = std::move(read.report);
        m_reportStamp = read.stamp;
        ShowReport();
    }
    // The years check follows every successful report read, unchanged or not, so Loaded always
    // comes after one.
    ReadYearsIfDue();
}

void CDlgTongJiTu::ReadYearsIfDue()
{
    // When the years were read under the same stamp as the figures, the book has not changed
    // between them, so the list is kept and the load finishes at once.
    if (m_yearsStamp.Matches(m_reportStamp)) {
        m_load->MarkLoaded();
        m_load->RowsShown();
        Q_EMIT Loaded();
        return;
    }
    // The chart shows first: on a large book the list of years takes as long.
    const Database database(m_database);
    m_reads.Start<YearsRead>(
        [database](const BackgroundReads::Request &request) {
            YearsRead read;
            read.stamp = ReadJournalStamp(database);
            try {
                read.years = ReadJournalYears(database, request.CancelCheck());
            } catch (const CppSQLite3Exception &e) {
                read.error = e;
            }
            return read;
        },
        [this](YearsRead &read) { OnYearsRead(read); });
}

void CDlgTongJiTu::OnYearsRead(YearsRead &read)
{
    if (read.error) {
        OnReadFailed(*read.error);
        return;
    }
    // The years' own stamp, taken before they were read, is what later comparisons use.
    m_yearsStamp = read.stamp;
    ShowYears(read.years);
    m_load->MarkLoaded();
    m_load->RowsShown();
    Q_EMIT Loaded();
}

void CDlgTongJiTu::OnReadFailed(const CppSQLite3Exception &e)
{
    // Nothing read counts as current: the next show reads again (FirstShowLoad
    // while the first read has not succeeded).
    m_reportStamp = {};
    m_yearsStamp = {};
    m_load->Rearm();
    ShowDbError(this, e);
}

void CDlgTongJiTu::ShowYears(const QList<int> &years)
{
    // The current year and the chosen one are always offered, even with no records in them. For
    // example, years read {A, C} with B chosen give A, B, C after sorting.
    QList<int> all = years;
    for (int y : {QDate::currentDate().year(), Year()})
        if (!all.contains(y))
            all.append(y);
    std::sort(all.begin(), all.end());
    const int chosen = Year();
    // m_filling keeps OnYearChosen quiet while clear() and addItem move the current index, so
    // refilling neither reloads nor resets the month.
    m_filling = true;
    m_year->clear();
    for (int y : all)
        m_year->addItem(QString::number(y), y);
    // The chosen year was added above if missing, so indexOf finds it.
    m_year->setCurrentIndex(int(all.indexOf(chosen)));
    m_filling = false;
}

void CDlgTongJiTu::OnYearChosen()
{
    if (m_filling)
        return;
    // A new year starts with the whole year's items.
    m_month = 0;
    Reload();
}

void CDlgTongJiTu::ShowReport()
{
    QChart *monthly = m_monthlyView->chart();
    monthly->setTitle(QStringLiteral("%1年收支").arg(m_report.year));
    double low = 0, high = 0;
    for (int m = 0; m < 12; ++m) {
        const CashFlowPeriod &p = m_report.months[size_t(m)];
        // The profit as 统计 shows it: from the two rounded totals.
        const double profit = AmountValue(TotalsOf(p.income, p.expense).profit, QLocale::c());
        m_incomeBars->replace(m, p.income);
        m_expenseBars->replace(m, p.expense);
        m_profitLine->replace(m, QPointF(m, profit));
        // Starting both ends at 0 keeps zero on the axis; a loss month pulls the low end below it.
        low = std::min({low, p.income, p.expense, profit});
        high = std::max({high, p.income, p.expense, profit});
    }
    const auto axes = monthly->axes(Qt::Vertical);
    // If the first vertical axis is missing or is not a value axis, the range is left as it was.
    if (auto *amounts = axes.isEmpty() ? nullptr : qobject_cast<QValueAxis *>(axes.first())) {
        // A year of zero months gives high equal to low and a range of 0..1.
        amounts->setRange(low, high > low ? high : low + 1);
        amounts->applyNiceNumbers();
    }
    const JournalTotals t = TotalsOf(m_report.whole.income, m_report.whole.expense);
    m_income->setText(t.income);
    m_expense->setText(t.expense);
    m_profit->setText(t.profit);
    ShowItems();
}

void CDlgTongJiTu::ShowItemsOf(int month)
{
    // Any month outside 1–12, such as 13, falls back to 0, the whole year.
    m_month = month >= 1 && month <= 12 ? month : 0;
    ShowItems();
}

void CDlgTongJiTu::ShowItems()
{
    // Month 1–12 indexes months[0..11]; 0 takes the year's figures.
    const CashFlowPeriod &p = m_month ? m_report.months[size_t(m_month - 1)] : m_report.whole;
    const QString period = m_month ? MonthName(m_month) : QStringLiteral("全年");
    m_scope->setText(QStringLiteral("项目明细：") + period);
    FillItems(ExpenseItemsChart(), QStringLiteral("支出项目（%1）").arg(period), p.expenseItems,
              p.expense, kExpenseColour);
    FillItems(IncomeItemsChart(), QStringLiteral("收入项目（%1）").arg(period), p.incomeItems,
              p.income, kIncomeColour);
}

bool CDlgTongJiTu::eventFilter(QObject *watched, QEvent *event)
{
    // Swallowing the tool-tip event stops the view from replacing the month's figures with an
    // empty help text.
    if (watched == m_monthlyView->viewport() && event->type() == QEvent::ToolTip)
        return true; // the hover text is ours; the chart's items have none
    return QWidget::eventFilter(watched, event);
}

void CDlgTongJiTu::OnBarHovered(bool status, int index, QBarSet *)
{
    // A leave (status false) or an index outside the twelve months hides the figures.
    if (!status || index < 0 || index >= 12) {
        QToolTip::hideText();
        return;
    }
    const CashFlowPeriod &p = m_report.months[size_t(index)];
    const JournalTotals t = TotalsOf(p.income, p.expense);
    // Shown until the pointer leaves the bar (hovered false), not for the
    // few seconds a tool tip usually lasts.
    QToolTip::showText(QCursor::pos(),
                       QStringLiteral("%1\n收入：%2\n支出：%3\n盈利：%4")
                           .arg(MonthName(index + 1), t.income, t.expense, t.profit),
                       m_monthlyView, QRect(), std::numeric_limits<int>::max());
}

void CDlgTongJiTu::OnProfitHovered(const QPointF &point, bool state)
{
    // Profit points have x = 0..11, so rounding x gives the same index a bar would. The set is not
    // used, so none is passed.
    OnBarHovered(state, int(std::lround(point.x())), nullptr);
}

void CDlgTongJiTu::OnSave()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.setNameFilters({QStringLiteral("图片文件(*.png)"), QStringLiteral("所有文件(*.*)")});
    // The same "chart" key is given to Remember after a successful save.
    save_folders::Prepare(dialog, QStringLiteral("chart"), QStringLiteral("统计图"));
    // The dialog itself asks before replacing an existing file.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    // An empty selection ends the save without writing anything.
    if (chosen.isEmpty() || chosen.constFirst().isEmpty())
        return;
    // On failure SaveChartTo has already told the user, and the folder is not remembered.
    if (!SaveChartTo(chosen.constFirst()))
        return;
    save_folders::Remember(QStringLiteral("chart"), chosen.constFirst());
    save_folders::ShowWritten(this, QStringLiteral("统计图已保存。"), chosen.constFirst());
}

bool CDlgTongJiTu::SaveChartTo(const QString &path)
{
    // grab() renders m_charts and its children: the monthly chart, the totals and the item charts,
    // but not the year box and buttons above them.
    if (m_charts->grab().save(path, "PNG"))
        return true;
    ShowNotice(this, QStringLiteral("文件无法保存：%1").arg(QDir::toNativeSeparators(path)));
    return false;
}
