// 导入账单: choose a bill, see the rows that would be booked (those the
// journal has already marked and unticked), choose items, then 导入 books the
// ticked rows in one transaction. Nothing is written before 导入.
#pragma once

#include "bookkeeping/logic/BillImport.h"
#include "data/logic/BackgroundReads.h"
#include "data/logic/Database.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QDialog>
#include <QSet>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// The preview's rows: a tick box, 日期, 往来单位, 项目, 收入, 支出, 备注, 说明.
class BillPreviewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Tick, Date, Company, Item, Income, Expense, Remark, Note, ColumnCount };

    explicit BillPreviewModel(QObject *parent = nullptr);

    void SetRows(QList<ImportRow> rows);
    // Rows read after those shown (a long bill arrives in parts); the rules
    // chosen in this preview so far apply to them too.
    void AppendRows(QList<ImportRow> rows);
    const QList<ImportRow> &Rows() const { return m_rows; }
    // Items for rows none was chosen for, by kind.
    void SetDefaultItems(const QString &income, const QString &expense);
    QString ItemOf(const ImportRow &row) const;
    // Chooses `item` for a row; with `remember`, also for every row of the
    // same kind and category (or counterparty, for rows without a category)
    // whose item was not chosen by hand, and keeps the rule for 导入.
    void ChooseItem(int row, const QString &item, bool remember);
    // Rules chosen in this preview, saved when the rows are booked.
    const QHash<QString, std::tuple<RuleField, EntryKind, QString, QString>> &NewRules() const
    {
        return m_newRules;
    }
    int TickedCount() const;
    int DuplicateCount() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

Q_SIGNALS:
    void ticksChanged();

private:
    QList<ImportRow> m_rows;
    QSet<int> m_chosen; // rows whose item was chosen by hand
    QString m_defaultIncome;
    QString m_defaultExpense;
    QHash<QString, std::tuple<RuleField, EntryKind, QString, QString>> m_newRules;
};

class CDlgBillImport : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgBillImport(const Database &database, QWidget *parent = nullptr);

    bool Saved() const { return m_saved; }
    int Booked() const { return m_booked; }
    // What 导入 booked, to book it again the same way (same codes, same
    // times) when the user redoes the import after undoing it.
    const QList<ImportRow> &BookedRows() const { return m_bookedRows; }
    const QDateTime &SaveTime() const { return m_saveTime; }
    const QString &Stamp() const { return m_stamp; }
    // Starts reading the bill at `path` into the preview off the window's
    // thread (what 读取 does): the first rows show as soon as they are read,
    // the rest follow; 导入 waits for the whole bill. A newer read
    // supersedes an older one.
    void StartLoad(const QString &path);
    // The same, returning once the whole bill was read (the window keeps
    // answering meanwhile).
    void Load(const QString &path);
    // True while a bill is being read.
    bool Loading() const { return m_loading; }
    BillPreviewModel *Preview() const { return m_model; }
    // Called on the booking's thread at each progress step with the rows
    // done so far (tests hold the booking there).
    void SetBookingHook(std::function<void(int done)> hook) { m_bookingHook = std::move(hook); }

Q_SIGNALS:
    // The whole bill was read (or its reading failed).
    void previewRead();

private:
    struct BillLoad;
    const Database m_database;
    void OnBrowse();
    void OnApplyMapping();
    void OnImport();
    void StartRead(const QString &path, const std::optional<CsvMapping> &chosen);
    void OnPartRead(quint64 generation, QList<ImportRow> &rows);
    void OnRead(BillLoad &load);
    void ShowCounts();
    void FillItems();
    CsvMapping MappingFromBoxes() const;

    QLineEdit *m_path;
    QLabel *m_summary;
    QGroupBox *m_mappingBox;
    QList<QComboBox *> m_mapping; // 日期, 金额, 收入金额, 支出金额, 往来单位, 备注, 交易号
    QComboBox *m_defaultIncome;
    QComboBox *m_defaultExpense;
    QCheckBox *m_remember;
    QTableView *m_view;
    BillPreviewModel *m_model;
    QPushButton *m_import;
    QStringList m_incomeItems;
    QStringList m_expenseItems;
    QStringList m_header; // a bank CSV's header, for the remembered mapping
    CsvMapping m_usedMapping;
    bool m_saved = false;
    int m_booked = 0;
    QList<ImportRow> m_bookedRows;
    QDateTime m_saveTime;
    QString m_stamp;
    std::function<void(int)> m_bookingHook;
    bool m_loading = false;
    quint64 m_loadGeneration = 0;
    BackgroundReads m_reads{this}; // last: its thread ends before the rest goes
};
