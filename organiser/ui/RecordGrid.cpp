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

using namespace Qt::StringLiterals;

RecordGrid::RecordGrid(Database &database, RecordKind kind, const GridLayoutSpec &layout,
                       QWidget *parent)
    : RecordGridView(parent), m_database(database), m_def(GridDef(kind))
{
    setObjectName(QString::number(kid::IDC_ORG_GRID));
    confirm = [this](const QString &question) { return AskOkCancel(this, question); };
    SetLayout(layout);
    connect(this, &RecordGridView::cellDoubleClicked, this, [this] { EditCurrentRow(); });
    connect(this, &RecordGridView::buttonClicked, this,
            [this](int row, int column, int number) { OnButton(row, column, number); });
}

void RecordGrid::Search(const RecordSearch &search)
{
    m_search = search;
    const Database database(m_database);
    const RecordGridDef *def = &m_def;
    if (!m_batchWait)
        m_batchWait = std::make_unique<DbErrorBatchWait>();
    m_reads.Start<LoadedRecords>(
        [def, search, database](const BackgroundReads::Request &request) {
            return LoadRecords(*def, search, database, request.CancelCheck());
        },
        [this](LoadedRecords &result) {
            SetRows(GridRows{std::move(result.rows), ColumnFields(m_def), result.count});
            OnReloaded();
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
        if (m_undo && !id.isEmpty())
            before = ReadRowFields(m_database, kind, id);
    } catch (const CppSQLite3Exception &) {
    }
    if (!RunEditDialog(id))
        return;
    try {
        if (m_undo && !before.IsEmpty()) {
            const RowFields after = ReadRowFields(m_database, kind, id);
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
    if (!confirm(question))
        return;
    const QString id = RowId(row);
    try {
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
    if (number == kid::IDC_GRID_BUTTON_EDIT)
        EditRow(row);
    else if (number == kid::IDC_GRID_BUTTON_DELETE)
        DeleteRow(row);
}
