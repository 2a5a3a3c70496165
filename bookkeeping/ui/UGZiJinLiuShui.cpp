#include "bookkeeping/ui/UGZiJinLiuShui.h"

#include "bookkeeping/logic/JournalGrid.h"
#include "bookkeeping/logic/JournalQuery.h"
#include "bookkeeping/logic/JournalRange.h"
#include "bookkeeping/ui/BookkeepingUi.h"
#include "bookkeeping/ui/DlgZiJinLiuShuiShouRuChange.h"
#include "data/logic/CppSQLite3.h"
#include "data/logic/Database.h"
#include "data/logic/RecordUndo.h"
#include "data/ui/DbErrorBox.h"
#include "data/ui/Notice.h"
#include "data/ui/UndoKeys.h"
#include "resources/KestrovaIds.h"

#include <QScrollBar>

#include <optional>
#include <utility>

CUGZiJinLiuShui::CUGZiJinLiuShui(Database &database, QWidget *parent)
    : RecordGridView(parent), m_database(database)
{
    setObjectName(QString::number(kid::IDC_BOOK_GRID));
    using C = GridColumnSpec;
    const QStringList h = journalgrid::Headings();
    const QList<int> w = journalgrid::Widths();
    GridLayoutSpec layout;
    layout.minimumRows = journalgrid::kMinimumRows;
    layout.columns = {
        C::Text(h[0], w[0]),
        C::Text(h[1], w[1]),
        C::Text(h[2], w[2]),
        C::Text(h[3], w[3], true),
        C::Text(h[4], w[4], true),
        C::Text(h[5], w[5]),
        C::Text(h[6], w[6]),
        C::Text(h[7], w[7], true),
        C::Button(h[8], w[8], QStringLiteral("删除"), kid::IDC_GRID_BUTTON_DELETE),
        C::Button(h[9], w[9], QStringLiteral("修改"), kid::IDC_GRID_BUTTON_EDIT, true),
    };
    SetLayout(layout);

    connect(this, &RecordGridView::leftClick, this, [this](int, int, bool released) {
        if (!released)
            m_currentCode = Text(CurrentRow(), journalgrid::kCodeColumn);
    });
    connect(this, &RecordGridView::cellDoubleClicked, this, [this] { EditCurrent(); });
    connect(this, &RecordGridView::buttonClicked, this, &CUGZiJinLiuShui::OnButton);
    // Rows replaced other than by a read's delivery (emptied for a reload,
    // set by hand) have no totals until a read brings them.
    connect(Model(), &QAbstractItemModel::modelReset, this, [this] {
        if (!m_delivering)
            m_totals.reset();
    });
}

namespace {
struct JournalLoad
{
    std::shared_ptr<TextRows> rows;
    JournalTotals totals; // of `rows`, worked out on the reader thread
    int keepRow = -1;     // grid row of the record to keep current
    std::optional<CppSQLite3Exception> error;
};
} // namespace

void CUGZiJinLiuShui::DropRows()
{
    SetRecords({});
    m_currentCode.clear();
    m_dropped = true;
}

void CUGZiJinLiuShui::ReloadKeepingPlace()
{
    if (m_dropped || !m_loadedFrom.isValid())
        return;                         // read again when shown
    const QString code = m_currentCode; // a copy: the reload clears the member
    Reload(m_loadedFrom, m_loadedTo, code);
}

void CUGZiJinLiuShui::Reload(const QDateTime &from, const QDateTime &to, const QString &keepCode)
{
    m_dropped = false;
    m_loadedFrom = from;
    m_loadedTo = to;
    const int scrolled = verticalScrollBar()->value();
    // Empty first, so two loads never sit in memory together.
    SetRecords({});
    m_currentCode.clear();
    const Database database(m_database);
    const QDate first = from.date();
    const QDate last = to.date();
    if (!m_batchWait)
        m_batchWait = std::make_unique<DbErrorBatchWait>();
    m_reads.Start<JournalLoad>(
        [database, first, last, filter = m_filter,
         keepCode](const BackgroundReads::Request &request) {
            JournalLoad load;
            load.rows = std::make_shared<TextRows>(journalgrid::kFields);
            try {
                journalgrid::ReadJournalRows(database, first, last, *load.rows,
                                             request.CancelCheck(), filter);
            } catch (const CppSQLite3Exception &e) {
                load.error = e; // the grid keeps the rows read before the failure
            }
            // The totals of what the grid will show, here rather than on the
            // window's thread (unless the read was superseded: nobody sees it).
            if (!request.Cancelled())
                load.totals = ComputeTotals(*load.rows, journalgrid::kIncomeField,
                                            journalgrid::kExpenseField, QLocale::c());
            // The row of the record to keep current, found here too.
            const int codeField = journalgrid::ColumnFields().value(journalgrid::kCodeColumn);
            if (!keepCode.isEmpty() && !request.Cancelled()) {
                const QByteArray key = keepCode.toUtf8();
                for (qsizetype i = 0; i < load.rows->Size(); ++i) {
                    if (load.rows->Utf8(i, codeField) == QByteArrayView(key)) {
                        load.keepRow = int(i) + 1;
                        break;
                    }
                }
            }
            return load;
        },
        [this, keepCode, scrolled](JournalLoad &load) {
            m_delivering = true;
            SetRows(GridRows{std::move(load.rows), journalgrid::ColumnFields()});
            m_delivering = false;
            m_totals = load.totals;
            if (load.keepRow > 1)
                MakeCurrent(load.keepRow);
            if (!keepCode.isEmpty())
                verticalScrollBar()->setValue(scrolled);
            m_currentCode = Text(CurrentRow(), journalgrid::kCodeColumn);
            m_loadFailed = load.error.has_value();
            if (load.error)
                ShowDbError(this, *load.error);
            Q_EMIT loaded();
            m_batchWait.reset(); // may show start-up's box now
        });
}

JournalTotals CUGZiJinLiuShui::Totals() const
{
    if (m_totals)
        return *m_totals;
    return ComputeTotals(QStringList(), QStringList(), QLocale::c());
}

void CUGZiJinLiuShui::EditCurrent()
{
    // A code that no record has (an empty row, a document of the histories)
    // is told by the dialog, which then does not open.
    const QString code = m_currentCode;
    // The record as it was, for Ctrl+Z; one that cannot be read is edited
    // all the same, only not taken back.
    RowFields before;
    try {
        if (m_undo && IsAccountCode(code))
            before = ReadRowFields(m_database, BinKind::Account, code);
    } catch (const CppSQLite3Exception &) {
    }
    CDlgZiJinLiuShuiShouRuChange dlg(m_database, this);
    dlg.SetCode(code);
    dlg.exec();
    if (!dlg.Saved())
        return;
    try {
        if (m_undo && !before.IsEmpty()) {
            const RowFields after = ReadRowFields(m_database, BinKind::Account, code);
            if (!after.IsEmpty() && after.values != before.values)
                m_undo->Push(RowEditStep(m_database, BinKind::Account, code, before, code, after));
        }
    } catch (const CppSQLite3Exception &) {
    }
    ReloadLoaded();
}

void CUGZiJinLiuShui::DeleteCurrent()
{
    // The record asked about is the one deleted, even when the rows are read
    // again while the question is open (records arriving by sync).
    const QString code = m_currentCode;
    if (!AskOkCancel(this,
                     QStringLiteral("您确定要删除行号是 %1 的记录吗？").arg(Text(CurrentRow(), 0)) +
                         QString::fromUtf16(kBinDeleteNote)))
        return;
    DeleteCode(code);
}

void CUGZiJinLiuShui::DeleteCode(const QString &code)
{
    try {
        const QList<qint64> binned = DeleteAccount(m_database, code);
        if (m_undo && !binned.isEmpty())
            m_undo->Push(BinDeleteStep(m_database, BinKind::Account, {code}, binned));
    } catch (const CppSQLite3Exception &e) {
        ShowDbError(this, e);
    }
    ReloadLoaded(); // also after a failure
}

void CUGZiJinLiuShui::OnButton(int, int, int number)
{
    if (number == kid::IDC_GRID_BUTTON_EDIT) {
        if (IsAccountCode(m_currentCode))
            EditCurrent();
    } else if (number == kid::IDC_GRID_BUTTON_DELETE) {
        const QString code = m_currentCode;
        if (AskOkCancel(this, QStringLiteral("您确定要删除编号是 %1 的记录吗？").arg(code) +
                                  QString::fromUtf16(kBinDeleteNote)))
            DeleteCode(code);
    }
}
