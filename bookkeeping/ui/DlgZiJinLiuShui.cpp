#include "bookkeeping/ui/DlgZiJinLiuShui.h"

#include "bookkeeping/logic/BillImport.h"
#include "bookkeeping/logic/JournalGrid.h"
#include "bookkeeping/logic/JournalTotals.h"
#include "bookkeeping/ui/BookkeepingUi.h"
#include "bookkeeping/ui/DlgBillImport.h"
#include "bookkeeping/ui/DlgZiJinLiuShuiShouRu.h"
#include "bookkeeping/ui/DlgZiJinLiuShuiZhiChu.h"
#include "bookkeeping/ui/UGZiJinLiuShui.h"
#include "data/logic/CppSQLite3.h"
#include "data/logic/RecordUndo.h"
#include "data/ui/BackgroundWrite.h"
#include "data/ui/UndoKeys.h"
#include "export/ui/ExportDialog.h"
#include "resources/KestrovaIds.h"
#include "skin/ui/FirstShowLoad.h"
#include "skin/ui/GdipButton.h"
#include "skin/ui/SkinMetrics.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <memory>

using bookui::Dlu;

namespace {

// What stopped a write run behind a progress dialog, thrown on this thread:
// the database's failure, else the run's own.
void ThrowWriteFailure(const std::optional<CppSQLite3Exception> &failure,
                       const std::optional<QString> &error)
{
    if (failure)
        throw *failure;
    if (error)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, *error);
}
CGdipButton *PictureButton(QWidget *parent, int png, int id, QPoint at)
{
    auto *b = new CGdipButton(parent, png, id);
    b->setGeometry(QRect(at, skin::kButtonSize));
    return b;
}

QDateTimeEdit *Picker(QWidget *parent, int id, const QRect &place)
{
    auto *p = new QDateTimeEdit(parent);
    p->setObjectName(QString::number(id));
    p->setCalendarPopup(true);
    p->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The page's narrow pickers hold a whole date in the page font.
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(11);
    p->setFont(font);
    p->setGeometry(place);
    return p;
}

// The totals are the grid's, worked out by 统计: shown, never typed.
QLineEdit *TotalEdit(QWidget *parent, int id, const QRect &place)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::number(id));
    e->setReadOnly(true);
    e->setGeometry(place);
    return e;
}
} // namespace

CDlgZiJinLiuShui::CDlgZiJinLiuShui(Database &database, QWidget *parent)
    : QWidget(parent), m_range(JournalRange::Initial(QDateTime::currentDateTime())),
      m_database(database)
{
    setObjectName(QString::number(kid::IDD_DLG_ZIJINLIUSHUI));
    bookui::SetBackground(this);
    resize(Dlu(0, 0, 594, 347).size());

    auto *income = PictureButton(this, kid::IDB_PNG_JISHOURU, kid::IDC_ZJLS_NEW_INCOME, {1, 10});
    auto *expense = PictureButton(this, kid::IDB_PNG_JIZHICHU, kid::IDC_ZJLS_NEW_EXPENSE, {69, 10});
    auto *importBill = new QPushButton(QStringLiteral("导入账单"), this);
    importBill->setObjectName(QString::number(kid::IDC_ZJLS_IMPORT));
    // In the gap between 查询 and 导出; the find box holds the place after 记支出.
    importBill->setGeometry(QRect(QPoint(649, 10), QSize(50, skin::kButtonSize.height())));

    bookui::Label(this, QStringLiteral("日期："), QRect(Dlu(171, 10), QSize(40, 18)),
                  kid::IDC_ZJLS_DATE_LABEL);
    m_preset = new QComboBox(this);
    m_preset->setObjectName(QString::number(kid::IDC_ZJLS_PRESET));
    m_preset->addItems(RangePresetNames());
    m_preset->setCurrentIndex(int(RangePreset::ThisMonth));
    m_preset->setGeometry(Dlu(198, 8, 50, 14));

    m_from = Picker(this, kid::IDC_ZJLS_FROM, Dlu(250, 8, 60, 12).adjusted(0, -1, 0, 2));
    bookui::Label(this, QStringLiteral("至"), QRect(Dlu(314, 10), QSize(16, 18)),
                  kid::IDC_ZJLS_TO_LABEL);
    m_to = Picker(this, kid::IDC_ZJLS_TO, Dlu(326, 8, 60, 12).adjusted(0, -1, 0, 2));
    auto *query = PictureButton(this, kid::IDB_PNG_CHAXUN, kid::IDC_ZJLS_QUERY, Dlu(388, 7));

    auto *exportButton = PictureButton(this, kid::IDB_PNG_DAOCHU, kid::IDC_ZJLS_EXPORT, {701, 10});
    auto *edit = PictureButton(this, kid::IDB_PNG_XIUGAI, kid::IDC_ZJLS_EDIT, {769, 10});
    auto *del = PictureButton(this, kid::IDB_PNG_SHANCHU, kid::IDC_ZJLS_DELETE, {837, 10});

    bookui::Label(this, QStringLiteral("收入合计："), QRect(Dlu(28, 326), QSize(63, 16)),
                  kid::IDC_ZJLS_INCOME_LABEL);
    m_income = TotalEdit(this, kid::IDC_ZJLS_INCOME_TOTAL, Dlu(70, 324, 105, 12));
    bookui::Label(this, QStringLiteral("支出合计："), QRect(Dlu(183, 326), QSize(63, 16)),
                  kid::IDC_ZJLS_EXPENSE_LABEL);
    m_expense = TotalEdit(this, kid::IDC_ZJLS_EXPENSE_TOTAL, Dlu(225, 324, 105, 12));
    bookui::Label(this, QStringLiteral("盈利："), QRect(Dlu(338, 326), QSize(40, 16)),
                  kid::IDC_ZJLS_PROFIT_LABEL);
    m_profit = TotalEdit(this, kid::IDC_ZJLS_PROFIT, Dlu(365, 324, 105, 12));
    auto *totals = PictureButton(this, kid::IDB_PNG_TONGJI, kid::IDC_ZJLS_TOTALS, Dlu(475, 323));

    // The grid has a fixed place whatever the page's size.
    m_grid = new CUGZiJinLiuShui(m_database, this);
    m_grid->setGeometry(bookui::kGridRect);

    m_undoNote = new QLabel(this);
    m_undoNote->setObjectName(QString::number(kid::IDC_UNDO_NOTE));
    m_undoNote->setGeometry(QRect(QPoint(780, Dlu(0, 326).y()), QSize(136, 20)));

    m_find = new QLineEdit(this);
    m_find->setObjectName(QString::number(kid::IDC_JOURNAL_FIND));
    m_find->setPlaceholderText(QStringLiteral("单位/项目/备注"));
    m_find->setToolTip(QStringLiteral("只列出往来单位、收支项目或备注中含有这些字的记录"));
    m_find->setClearButtonEnabled(true);
    // No label stands beside it: a screen reader is told what it finds.
    m_find->setAccessibleName(QStringLiteral("查找往来单位、收支项目或备注"));
    m_find->setGeometry(136, 11, 116, 22);
    connect(m_find, &QLineEdit::textChanged, this, &CDlgZiJinLiuShui::OnFindChanged);
    m_undo = new UndoKeys(this, m_undoNote, [this] { m_grid->ReloadLoaded(); });
    m_grid->SetUndo(m_undo);

    ShowRange();
    // The grid's first load: this month up to now, the range the pickers show.
    m_load = new FirstShowLoad(this, [this] { m_grid->Reload(m_range.from, m_range.to); });
    // A first load that could not read (the file held by another program)
    // is tried again when the page next comes up; 查询 that reads stands in
    // for it.
    connect(m_grid, &CUGZiJinLiuShui::loaded, this, [this] {
        if (m_grid->LoadFailed()) {
            m_load->Rearm();
        } else {
            m_load->MarkLoaded();
            m_load->RowsShown();
        }
    });

    // Totals shown belong to the rows they were worked out from: whatever
    // replaces the rows (查询, an entry, an edit, a delete) takes them away.
    connect(m_grid->Model(), &QAbstractItemModel::modelReset, this, &CDlgZiJinLiuShui::ClearTotals);

    connect(m_preset, &QComboBox::currentIndexChanged, this, &CDlgZiJinLiuShui::OnPreset);
    connect(m_from, &QDateTimeEdit::dateTimeChanged, this, &CDlgZiJinLiuShui::OnFromChanged);
    connect(m_to, &QDateTimeEdit::dateTimeChanged, this, &CDlgZiJinLiuShui::OnToChanged);
    connect(income, &CGdipButton::clicked, this, &CDlgZiJinLiuShui::OnNewIncome);
    connect(expense, &CGdipButton::clicked, this, &CDlgZiJinLiuShui::OnNewExpense);
    connect(importBill, &QPushButton::clicked, this, &CDlgZiJinLiuShui::OnImportBill);
    connect(query, &CGdipButton::clicked, this, &CDlgZiJinLiuShui::OnQuery);
    connect(exportButton, &CGdipButton::clicked, this, &CDlgZiJinLiuShui::OnExport);
    connect(edit, &CGdipButton::clicked, this, &CDlgZiJinLiuShui::OnEdit);
    connect(del, &CGdipButton::clicked, this, &CDlgZiJinLiuShui::OnDelete);
    connect(totals, &CGdipButton::clicked, this, &CDlgZiJinLiuShui::OnTotals);

    m_dropTimer = new QTimer(this);
    m_dropTimer->setSingleShot(true);
    m_dropTimer->setInterval(kDropAfterMs);
    connect(m_dropTimer, &QTimer::timeout, this, &CDlgZiJinLiuShui::DropRowsWhileHidden);
}

void CDlgZiJinLiuShui::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (RowsLoaded() && m_grid->RecordCount() >= kDropRows)
        m_dropTimer->start();
}

void CDlgZiJinLiuShui::DropRowsWhileHidden()
{
    if (isVisible() || !RowsLoaded() || m_grid->Dropped() || m_grid->Loading())
        return;
    m_droppedScroll = m_grid->verticalScrollBar()->value();
    m_grid->DropRows();
}

void CDlgZiJinLiuShui::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_dropTimer->stop();
    if (!m_grid->Dropped())
        return;
    // The same range read again; the view goes back where it was.
    m_grid->ReloadLoaded();
    m_grid->WhenLoaded([this, scroll = m_droppedScroll] {
        // Every slice in and laid out now, so the scroll range holds the rows.
        m_grid->Model()->ShowAllRows();
        m_grid->doItemsLayout();
        m_grid->verticalScrollBar()->setValue(scroll);
    });
}

bool CDlgZiJinLiuShui::RowsLoaded() const
{
    return m_load && m_load->Loaded();
}

void CDlgZiJinLiuShui::ShowRange()
{
    m_showing = true;
    m_from->setDateTime(m_range.from);
    m_to->setDateTime(m_range.to);
    m_preset->setCurrentIndex(int(m_range.preset));
    m_showing = false;
}

void CDlgZiJinLiuShui::OnPreset(int index)
{
    if (m_showing)
        return;
    m_range.ApplyPreset(RangePreset(index), QDateTime::currentDateTime());
    ShowRange(); // the grid waits for the query button
}

void CDlgZiJinLiuShui::OnFromChanged()
{
    if (m_showing)
        return;
    m_range.FromChanged(m_from->dateTime());
    ShowRange();
}

void CDlgZiJinLiuShui::OnToChanged()
{
    if (m_showing)
        return;
    m_range.ToChanged(m_to->dateTime());
    ShowRange();
}

void CDlgZiJinLiuShui::OnQuery()
{
    m_grid->Reload(m_from->dateTime(), m_to->dateTime());
}

void CDlgZiJinLiuShui::OnNewIncome()
{
    CDlgZiJinLiuShuiShouRu dlg(m_database, this);
    dlg.exec();
    if (dlg.Saved())
        OnNewEntryClosed(dlg.SavedCode());
}

void CDlgZiJinLiuShui::OnNewExpense()
{
    CDlgZiJinLiuShuiZhiChu dlg(m_database, this);
    dlg.exec();
    if (dlg.Saved())
        OnNewEntryClosed(dlg.SavedCode());
}

void CDlgZiJinLiuShui::OnNewEntryClosed(const QString &code)
{
    if (!code.isEmpty())
        m_undo->Push(BinAddStep(m_database, BinKind::Account, {code}));
    OnQuery();
}

void CDlgZiJinLiuShui::OnFindChanged()
{
    m_grid->SetFilter(m_find->text());
    // A page not read yet reads with the filter when it is first shown.
    if (!RowsLoaded())
        return;
    m_grid->ReloadLoaded();
    // The totals follow the rows the filter leaves.
    m_grid->WhenLoaded([this] { ShowTotals(); });
}

void CDlgZiJinLiuShui::OnImportBill()
{
    CDlgBillImport dlg(m_database, this);
    dlg.exec();
    if (!dlg.Saved())
        return;
    if (dlg.Booked() > 0) {
        // The whole import is one step: undone, its records and their trade
        // numbers go; redone, the same rows are booked again as they were.
        // Both run on a thread of their own with a progress dialog, as the
        // import did: the window keeps answering, and 取消 stops a redo
        // before anything is kept.
        auto stamp = std::make_shared<QString>(dlg.Stamp());
        const QList<ImportRow> rows = dlg.BookedRows();
        const QDateTime saveTime = dlg.SaveTime();
        const int booked = dlg.Booked();
        m_undo->Push(UndoStep{
            QStringLiteral("导入 %1 条流水记录").arg(booked),
            [this, stamp, booked] {
                const Database database = m_database;
                const QString taken = *stamp;
                std::optional<CppSQLite3Exception> failure;
                const std::optional<QString> error =
                    RunWriteWithProgress(this, QStringLiteral("正在撤销导入…"), booked,
                                         [&](const std::function<void(int)> &) {
                                             try {
                                                 (void)UndoImport(database, taken);
                                             } catch (const CppSQLite3Exception &e) {
                                                 failure = e;
                                             }
                                         });
                ThrowWriteFailure(failure, error);
            },
            [this, stamp, rows, saveTime] {
                const Database database = m_database;
                ImportResult result;
                std::optional<CppSQLite3Exception> failure;
                const std::optional<QString> error = RunCancellableWrite(
                    this, QStringLiteral("正在重做导入…"), static_cast<int>(rows.size()),
                    [&](const std::function<bool(int)> &progress) {
                        try {
                            result = BookImport(database, rows, saveTime,
                                                [&](int done, int) { return progress(done); });
                        } catch (const CppSQLite3Exception &e) {
                            failure = e;
                        }
                    });
                ThrowWriteFailure(failure, error);
                if (result.cancelled)
                    throw UndoCancelled{};
                *stamp = result.stamp;
            }});
    }
    OnQuery();
}

void CDlgZiJinLiuShui::OnEdit()
{
    m_grid->EditCurrent();
}

void CDlgZiJinLiuShui::OnDelete()
{
    m_grid->DeleteCurrent();
}

void CDlgZiJinLiuShui::OnTotals()
{
    // The totals come with the rows from the reader thread; rows that came
    // some other way are read again for them rather than summed here.
    m_grid->WhenLoaded([this] {
        if (m_grid->TotalsKnown()) {
            ShowTotals();
            return;
        }
        m_grid->ReloadLoaded();
        m_grid->WhenLoaded([this] { ShowTotals(); });
    });
}

void CDlgZiJinLiuShui::ShowTotals()
{
    // Amounts are stored with "." whatever the user's locale: with the user's
    // separators "12.50" would read as 1250 under de_DE.
    const JournalTotals t = m_grid->Totals();
    m_income->setText(t.income);
    m_expense->setText(t.expense);
    m_profit->setText(t.profit);
}

void CDlgZiJinLiuShui::ClearTotals()
{
    m_income->clear();
    m_expense->clear();
    m_profit->clear();
}

void CDlgZiJinLiuShui::OnExport()
{
    m_grid->WhenLoaded([this] {
        // 日期, 往来单位, 收支项目, 收入金额, 支出金额, 备注: in an .xlsx the
        // dates and amounts are dates and numbers.
        const ExportCellKinds kinds{ExportCell::Date,   ExportCell::Text,   ExportCell::Text,
                                    ExportCell::Amount, ExportCell::Amount, ExportCell::Text};
        ExportGrid(this, m_grid->TextSource(), QStringLiteral("记账"),
                   journalgrid::ExportColumns(m_grid->ColumnCount()), kinds);
    });
}

void CDlgZiJinLiuShui::OnDatabaseRestored()
{
    if (RowsLoaded())
        m_grid->ReloadLoaded();
}

void CDlgZiJinLiuShui::OnRecordsSynced(const QStringList &tables)
{
    if (RowsLoaded() && tables.contains(QStringLiteral("Account")))
        m_grid->ReloadKeepingPlace();
}
