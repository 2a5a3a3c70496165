/*
 * Shared behaviour of the record grids: a search is read on the background reader and applied on
 * the window's thread, rows are edited and deleted with undo steps, and button cells are
 * dispatched. Load gives the worker only copies (the def pointer, the search, a Database object
 * and keepId), so the worker never touches the grid itself. The second callback swaps in the rows,
 * restores the user's place, reports errors and emits loaded. Edits and deletes push undo steps
 * only when an undo target is set, then reload the current search.
 */
#include "organiser/ui/RecordGrid.h"

#include "data/logic/CppSQLite3.h"
#include "data/logic/Database.h"
#include "data/logic/RecordUndo.h"
#include "data/ui/DbErrorBox.h"
#include "data/ui/Notice.h"
#include "data/ui/UndoKeys.h"
#include "organiser/logic/RecordStore.h"
#include "resources/KestrovaIds.h"

#include <QPushButton>
#include <QScrollBar>

using namespace Qt::StringLiterals;

RecordGrid::RecordGrid(Database &database, RecordKind kind, const GridLayoutSpec &layout,
                       QWidget *parent)
    : RecordGridView(parent), m_database(database), m_def(GridDef(kind))
{
    setObjectName(QString::number(kid::IDC_ORG_GRID));
    // The default answer comes from an OK/Cancel box; tests may replace confirm.
    confirm = [this](const QString &question) { return AskOkCancel(this, question); };
    SetLayout(layout);
    connect(this, &RecordGridView::cellDoubleClicked, this, [this] { EditCurrentRow(); });
    connect(this, &RecordGridView::buttonClicked, this,
            [this](int row, int column, int number) { OnButton(row, column, number); });
}

namespace {
struct GridLoad
{
    LoadedRecords records;
    int keepRow = -1; // grid row of the record to keep current; -1: none
};
} // namespace

void RecordGrid::ReloadKeepingPlace()
{
    Load(m_search, RowId(CurrentRow()));
}

void RecordGrid::Load(const RecordSearch &search, const QString &keepId)
{
    m_search = search;
    const Database database(m_database);
    const RecordGridDef *def = &m_def;
    // One batch wait lives from the first load until a load's result arrives.
    if (!m_batchWait)
        m_batchWait = std::make_unique<DbErrorBatchWait>();
    m_reads.Start<GridLoad>(
        [def, search, database, keepId](const BackgroundReads::Request &request) {
            GridLoad load;
            load.records = LoadRecords(*def, search, database, request.CancelCheck());
            // -1 when the ID column maps to no field, which skips the lookup.
            const int field = ColumnFields(*def).value(def->idColumn, -1);
            if (!keepId.isEmpty() && field >= 0 && !request.Cancelled()) {
                const QByteArray key = keepId.toUtf8();
                const TextRows &rows = *load.records.rows;
                for (qsizetype i = 0; i < rows.Size(); ++i) {
                    if (rows.Utf8(i, field) == QByteArrayView(key)) {
                        // Data row i sits at grid row i + 1, so a match on the first record gives
                        // keepRow 1.
                        load.keepRow = int(i) + 1;
                        break;
                    }
                }
            }
            return load;
        },
        [this, keepId](GridLoad &load) {
            LoadedRecords &result = load.records;
            // The scroll position is taken before SetRows and restored only for keep-place
            // reloads.
            const int scrolled = verticalScrollBar()->value();
            SetRows(GridRows{std::move(result.rows), ColumnFields(m_def), result.count});
            if (!keepId.isEmpty()) {
                if (load.keepRow > 1)
                    MakeCurrent(load.keepRow);
                verticalScrollBar()->setValue(scrolled);
            }
            OnReloaded();
            // The flag is set before loaded is emitted, so listeners can read LoadFailed.
            m_loadFailed = !result.errors.isEmpty();
            for (const QString &error : result.errors)
                ShowDbError(this, error);
            Q_EMIT loaded();
            m_batchWait.reset(); // may show start-up's box now
        });
}

void RecordGrid::EditRow(int row)
{
    const QString id = RowId(row);
    const BinKind kind = BinKindOf(m_def.kind);
    // The record as it was, for Ctrl+Z; a record that cannot be read is
    // edited all the same, only not taken back.
    RowFields before;
    try {
        // A row without an ID, or no undo target, skips the snapshot.
        if (m_undo && !id.isEmpty())
            before = ReadRowFields(m_database, kind, id);
    } catch (const CppSQLite3Exception &) {
    }
    if (!RunEditDialog(id))
        return;
    try {
        if (m_undo && !before.IsEmpty()) {
            const RowFields after = ReadRowFields(m_database, kind, id);
            // An undo step is pushed only when the saved values actually differ from the earlier
            // snapshot.
            if (!after.IsEmpty() && after.values != before.values)
                m_undo->Push(RowEditStep(m_database, kind, id, before, id, after));
        }
    } catch (const CppSQLite3Exception &) {
    }
    Reload();
}

void RecordGrid::DeleteRow(int row)
{
    const QString question = u"您确定要删除 "_s + Text(row, m_def.labelColumn) + u" 吗？"_s +
                             QString::fromUtf16(kBinDeleteNote);
    // The record is the one asked about, even when the rows are read again
    // while the question is open (records arriving by sync).
    const QString id = RowId(row);
    if (!confirm(question))
        return;
    try {
        // An empty list means nothing went to the bin, so no undo step is pushed; on an error the
        // box is shown and the grid reloads anyway.
        const QList<qint64> binned = DeleteRecord(m_def, id, m_database);
        if (m_undo && !binned.isEmpty())
            m_undo->Push(BinDeleteStep(m_database, BinKindOf(m_def.kind), {id}, binned));
    } catch (const CppSQLite3Exception &e) {
        ShowDbError(this, e);
    }
    Reload();
}

void RecordGrid::OnButton(int row, int column, int number)
{
    Q_UNUSED(column);
    // The button's number decides the action; the column is ignored.
    if (number == kid::IDC_GRID_BUTTON_EDIT)
        EditRow(row);
    else if (number == kid::IDC_GRID_BUTTON_DELETE)
        DeleteRow(row);
}
