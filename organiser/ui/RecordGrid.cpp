#include "organiser/ui/RecordGrid.h"

#include "data/logic/CppSQLite3.h"
#include "data/logic/Database.h"
#include "data/ui/DbErrorBox.h"
#include "data/ui/Notice.h"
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
    if (RunEditDialog(RowId(row)))
        Reload();
}

void RecordGrid::DeleteRow(int row)
{
    const QString question = u"您确定要删除 "_s + Text(row, m_def.labelColumn) + u" 吗？"_s;
    if (!confirm(question))
        return;
    const QString id = RowId(row);
    try {
        DeleteRecord(m_def, id, m_database);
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
