/*
 * Lists the income/expense items in a grid of row numbers, three item fields, and delete and edit
 * buttons, filled by reads on a background thread. The buttons act on the highlighted row. Edit
 * runs the change dialog, and delete asks before deleting. Each records a Ctrl+Z step when an undo
 * sink is set and something changed, then reloads all items.
 */
#include "bookkeeping/ui/UGProjectEdit.h"

#include "bookkeeping/logic/ProjectItems.h"
#include "bookkeeping/ui/BookkeepingUi.h"
#include "bookkeeping/ui/DlgProjectChange.h"
#include "data/logic/CppSQLite3.h"
#include "data/logic/Database.h"
#include "data/logic/RecordUndo.h"
#include "data/ui/DbErrorBox.h"
#include "data/ui/Notice.h"
#include "data/ui/UndoKeys.h"
#include "resources/KestrovaIds.h"

#include <memory>
#include <optional>

CUGProjectEdit::CUGProjectEdit(Database &database, QWidget *parent)
    : RecordGridView(parent), m_database(database)
{
    setObjectName(QString::number(kid::IDC_BOOK_GRID));
    using C = GridColumnSpec;
    GridLayoutSpec layout;
    layout.minimumRows = kMinimumRows;
    layout.columns = {
        C::Text(QStringLiteral("行号"), 40),
        C::Text(QStringLiteral("项目名称"), 300),
        C::Text(QStringLiteral("项目类别"), 200),
        C::Text(QStringLiteral("说明"), 356),
        C::Button(QStringLiteral("操作"), 0, QStringLiteral("删除"), kid::IDC_GRID_BUTTON_DELETE),
        C::Button(QStringLiteral("ID"), 0, QStringLiteral("修改"), kid::IDC_GRID_BUTTON_EDIT, true),
    };
    SetLayout(layout);

    // Dispatches on the button's id; presses with any other id do nothing.
    connect(this, &RecordGridView::buttonClicked, this, [this](int, int, int number) {
        // The press made the button's row the highlighted one.
        if (number == kid::IDC_GRID_BUTTON_EDIT)
            EditCurrent();
        else if (number == kid::IDC_GRID_BUTTON_DELETE)
            DeleteCurrent();
    });
}

namespace {
// What the reader thread hands to the window's thread: the rows behind a shared pointer, and any
// failure as a value.
struct ItemsLoad
{
    std::shared_ptr<TextRows> rows;
    std::optional<CppSQLite3Exception> error;
};
} // namespace

void CUGProjectEdit::LoadItems(const QString &filter)
{
    // The reader works on its own copy of the database object, captured by value, rather than on
    // the member.
    const Database database(m_database);
    m_reads.Start<ItemsLoad>(
        [database, filter](const BackgroundReads::Request &request) {
            ItemsLoad load;
            // Three fields per row, one for each of the grid's data columns.
            load.rows = std::make_shared<TextRows>(3);
            try {
                // The cancel check lets the read stop once a newer load has started.
                ReadProjectRows(database, filter, *load.rows, request.CancelCheck());
            } catch (const CppSQLite3Exception &e) {
                load.error = e; // the grid shows the items read before the failure
            }
            return load;
        },
        [this](ItemsLoad &load) {
            // Column 0 numbers the rows; 1..3 are the item's three fields.
            SetRows(GridRows{std::move(load.rows), {-1, 0, 1, 2}});
            // Set on every delivery, so a good load clears an earlier failure.
            m_loadFailed = load.error.has_value();
            if (load.error)
                ShowDbError(this, *load.error);
            Q_EMIT loaded();
        });
}

QString CUGProjectEdit::CurrentName() const
{
    return Text(CurrentRow(), 1);
}

bool CUGProjectEdit::EditCurrent()
{
    // The name is taken before the dialog runs, because the dialog may rename the item and the
    // reload replaces the rows.
    const QString previous = CurrentName();
    // The item as it was, for Ctrl+Z; one that cannot be read is edited all
    // the same, only not taken back.
    RowFields before;
    try {
        // Read only when an undo sink is set and the row is not empty. A failed read leaves
        // `before` empty, and then no step is pushed.
        if (m_undo && !previous.isEmpty())
            before = ReadRowFields(m_database, BinKind::Project, previous);
    } catch (const CppSQLite3Exception &) {
    }
    CDlgProjectChange dlg(m_database, this);
    dlg.SetPreviousName(previous);
    dlg.exec();
    // An unsaved dialog returns false and leaves the grid as it was, without reloading.
    if (!dlg.Saved())
        return false;
    try {
        // After a rename, the saved name differs from `previous`, so the item is read back under
        // its new name.
        const QString name = dlg.Item().name;
        if (m_undo && !before.IsEmpty()) {
            const RowFields after = ReadRowFields(m_database, BinKind::Project, name);
            // A save that changed no field pushes no step.
            if (!after.IsEmpty() && after.values != before.values)
                m_undo->Push(
                    RowEditStep(m_database, BinKind::Project, previous, before, name, after));
        }
    } catch (const CppSQLite3Exception &) {
    }
    // Always reloads every kind, whatever filter the grid showed before.
    LoadItems(QStringLiteral("全部"));
    return true;
}

bool CUGProjectEdit::DeleteCurrent()
{
    const QString name = CurrentName();
    if (!AskOkCancel(this, QStringLiteral("您确定要删除 %1 吗？").arg(name) +
                               QString::fromUtf16(kBinDeleteNote)))
        return false;
    try {
        // A step is pushed only when something went to the bin. A failure is shown, and the grid
        // is still reloaded and true returned.
        const QList<qint64> binned = DeleteProject(m_database, name);
        if (m_undo && !binned.isEmpty())
            m_undo->Push(BinDeleteStep(m_database, BinKind::Project, {name}, binned));
    } catch (const CppSQLite3Exception &e) {
        ShowDbError(this, e);
    }
    LoadItems(QStringLiteral("全部"));
    return true;
}
