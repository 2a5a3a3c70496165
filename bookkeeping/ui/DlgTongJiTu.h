// The chart page (3161), third page of the bookkeeping container: a year's
// income and expense by month with the profit line, and the expense and
// income by item for the year or for a month picked by clicking its bars.
#pragma once

#include "bookkeeping/logic/CashFlowReport.h"
#include "bookkeeping/logic/JournalStamp.h"
#include "data/logic/BackgroundReads.h"
#include "data/logic/Database.h"

#include <QWidget>

class CppSQLite3Exception;
class FirstShowLoad;
class QBarSet;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QLineSeries;

class CDlgTongJiTu : public QWidget
{
    Q_OBJECT
public:
    explicit CDlgTongJiTu(Database &database, QWidget *parent = nullptr);

    // Reads the chosen year again, and the years on offer when the book
    // changed since they were read, on the page's reader thread; Loaded()
    // follows once both show. The page's first read (FirstShowLoad) is one.
    void Reload();
    // The first read ran (or is running): at once, or on the first show when
    // deferred.
    bool FiguresLoaded() const;
    int Year() const;
    // 0 while the items are those of the whole year.
    int ItemMonth() const { return m_month; }
    void ShowItemsOf(int month);
    const CashFlowReport &Report() const { return m_report; }

    QChartView *MonthlyView() const { return m_monthlyView; }
    QBarSet *IncomeBars() const { return m_incomeBars; }
    QBarSet *ExpenseBars() const { return m_expenseBars; }
    QLineSeries *ProfitLine() const { return m_profitLine; }
    QChart *ExpenseItemsChart() const;
    QChart *IncomeItemsChart() const;

    void OnSave();
    // Writes the charts and totals as a PNG; a failure is told in a box.
    bool SaveChartTo(const QString &path);

Q_SIGNALS:
    void Loaded();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct ReportRead;
    struct YearsRead;
    // Reads the chosen year's figures; with `onlyIfChanged`, only when the
    // book changed since the shown figures were read (a stamp compared on
    // the reader thread), else the page keeps them.
    void ReadReport(bool onlyIfChanged);
    void OnReportRead(ReportRead &read);
    // Reads the years on offer unless they were read from the same book as
    // the figures shown; then Loaded().
    void ReadYearsIfDue();
    void OnYearsRead(YearsRead &read);
    void OnReadFailed(const CppSQLite3Exception &e);
    void OnYearChosen();
    void ShowYears(const QList<int> &years);
    void ShowReport();
    void ShowItems();
    void OnBarHovered(bool status, int index, QBarSet *set);
    void OnProfitHovered(const QPointF &point, bool state);

    CashFlowReport m_report;
    JournalStamp m_reportStamp; // the book the figures shown were read from
    JournalStamp m_yearsStamp;  // the book the years on offer were read from
    Database &m_database;
    int m_month = 0;
    bool m_filling = false;
    FirstShowLoad *m_load = nullptr;

    QComboBox *m_year;
    QLabel *m_scope;
    QWidget *m_charts;
    QChartView *m_monthlyView;
    QChartView *m_expenseView;
    QChartView *m_incomeView;
    QBarSet *m_incomeBars;
    QBarSet *m_expenseBars;
    QLineSeries *m_profitLine;
    QLineEdit *m_income;
    QLineEdit *m_expense;
    QLineEdit *m_profit;
    // Last: it goes first, and waits for its thread, before what it delivers to.
    BackgroundReads m_reads{this};
};
