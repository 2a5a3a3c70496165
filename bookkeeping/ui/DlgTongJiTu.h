// The chart page (3161), third page of the bookkeeping container: a year's
// income and expense by month with the profit line, and the expense and
// income by item for the year or for a month picked by clicking its bars.
#pragma once

#include "bookkeeping/logic/CashFlowReport.h"

#include <QFuture>
#include <QWidget>

#include <atomic>
#include <memory>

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
    explicit CDlgTongJiTu(QWidget *parent = nullptr);
    ~CDlgTongJiTu() override;

    // Reads the chosen year and then the years on offer again, away from the
    // UI thread; Loaded() follows once both show.
    void Reload();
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
    struct Job;
    void OnYearChosen();
    void OnReportDone(const std::shared_ptr<Job> &job);
    void OnJobDone(const std::shared_ptr<Job> &job);
    void ShowYears(const QList<int> &years);
    void ShowReport();
    void ShowItems();
    void OnBarHovered(bool status, int index, QBarSet *set);
    void OnProfitHovered(const QPointF &point, bool state);

    CashFlowReport m_report;
    int m_month = 0;
    bool m_filling = false;
    std::shared_ptr<Job> m_job; // the latest load; earlier ones are dropped
    QList<QFuture<void>> m_running;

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
};
