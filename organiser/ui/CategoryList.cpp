/*
 * A category list widget for one record kind. It shows the entries from FillCategories, searches
 * the linked RecordGrid when rows are clicked, and edits names in place with a QLineEdit laid over
 * the cell. m_entries mirrors the rows index for index and is what DecideCategoryEdit works on, so
 * each committed edit changes the cells and m_entries together. Ending an edit is deferred through
 * zero-time timers and guarded by m_editor and m_ending. A Refill asked for in the meantime is put
 * off until RefillIfPutOff runs after the edit ends.
 */
#include "organiser/ui/CategoryList.h"

#include "data/logic/CppSQLite3.h"
#include "data/logic/Database.h"
#include "data/ui/DbErrorBox.h"
#include "data/ui/Notice.h"
#include "data/ui/UndoKeys.h"
#include "organiser/ui/RecordGrid.h"
#include "resources/KestrovaIds.h"
#include "skin/ui/SkinMetrics.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

CategoryList::CategoryList(Database &database, RecordKind kind, RecordGrid *grid,
                           bool singleSelection, QWidget *parent)
    : CListCtrlCl(parent), m_database(database), m_kind(kind), m_grid(grid)
{
    setObjectName(QString::number(kid::IDC_ORG_CATEGORY_LIST));
    // Default hooks for the delete question and the notice that EndEditNow uses.
    confirm = [this](const QString &q) { return AskOkCancel(this, q); };
    notice = [this](const QString &t) { ShowNotice(this, t); };

    SetBkColor(skin::kListColour);
    SetColTextColor(0, Qt::white);
    SetFontHW(skin::kFontPixels, 0);
    SetRowHeight(25);
    Header()->SetBkColor(skin::kListColour.red(), skin::kListColour.green(),
                         skin::kListColour.blue(), 0);
    Header()->SetTextColor(skin::kListHeadingColour);
    Header()->SetFontHW(skin::kFontPixels, 0);
    InsertColumn(CategoryDefFor(kind).caption, 0, 80);
    // Column 1 holds each entry's ID at width 0, so it is kept but not seen.
    InsertColumn(u"分类ID"_s, 1, 0);
    setSelectionBehavior(singleSelection ? QAbstractItemView::SelectRows
                                         : QAbstractItemView::SelectRows);
    setSelectionMode(singleSelection ? QAbstractItemView::SingleSelection
                                     : QAbstractItemView::ExtendedSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // A click searches the grid for the selected categories, and a double click starts an in-place
    // edit.
    connect(this, &QTableWidget::cellClicked, this, [this] { ClickSelected(); });
    connect(this, &QTableWidget::cellDoubleClicked, this, [this] { BeginEdit(); });
}

void CategoryList::resizeEvent(QResizeEvent *event)
{
    CListCtrlCl::resizeEvent(event);
    // Column 0 takes the list's whole client width.
    setColumnWidth(0, viewport()->width());
}

void CategoryList::AppendEntry(const CategoryEntry &entry)
{
    const int row = InsertItem(GetItemCount(), entry.name);
    SetItemText(row, 1, entry.id);
}

void CategoryList::Fill()
{
    // Rows and m_entries are rebuilt from the same list, which keeps them index for index.
    DeleteAllItems();
    m_entries = FillCategories(m_kind, m_database);
    for (const CategoryEntry &e : m_entries)
        AppendEntry(e);
}

QList<int> CategoryList::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows(0))
        rows.append(index.row());
    // Sorted, so the first element is the topmost selected row.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CategoryList::ClickSelected()
{
    const int kind = CategoryDefFor(m_kind).searchKind;
    for (int row : SelectedRows()) {
        const QString name = GetItemText(row, 0);
        // For contacts and web sites, an empty name ends the loop and rows below it are not
        // searched. Memo searches even an empty name.
        if (name.isEmpty() && m_kind != RecordKind::Memo)
            break;
        m_grid->Search(kind, name);
    }
}

void CategoryList::BeginEdit()
{
    const QList<int> rows = SelectedRows();
    // Only one editor at a time, and nothing happens with no selection.
    if (rows.isEmpty() || m_editor)
        return;
    // With several rows selected, the topmost one is edited.
    m_editRow = rows.first();
    scrollToItem(item(m_editRow, 0));
    m_editor = new QLineEdit(viewport());
    m_editor->setObjectName(u"CategoryEditor"_s);
    // The main window swallows Enter and Esc; the editor needs them to
    // commit and to cancel.
    m_editor->setProperty("skinPassEnter", true);
    m_editor->setProperty("skinPassEscape", true);
    m_editor->setFont(ListFont());
    // The editor is a child of the list and would take its dark background
    // with the default dark text: it is a plain white field with black
    // text, framed in the header's colour, whatever the page's style.
    QPalette pal = m_editor->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    m_editor->setPalette(pal);
    m_editor->setStyleSheet(
        u"QLineEdit { background: white; color: black; border: 1px solid %1; }"_s.arg(
            skin::CssRgb(skin::kListHeadingColour)));
    m_editor->setText(GetItemText(m_editRow, 0));
    // The editor covers the cell's visual rectangle, with the cursor at the end and nothing
    // selected.
    m_editor->setGeometry(visualRect(model()->index(m_editRow, 0)));
    m_editor->deselect();
    m_editor->end(false);
    // The filter routes the editor's keys and focus loss to eventFilter.
    m_editor->installEventFilter(this);
    m_editor->show();
    m_editor->setFocus();
}

bool CategoryList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        // Accepting ShortcutOverride keeps window shortcuts bound to these keys from firing first.
        if (event->type() == QEvent::ShortcutOverride) {
            // The editor claims its keys before any shortcut of the window.
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                event->accept();
                return true;
            }
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Ending is deferred to the event loop. When Enter and then a focus loss both
                // queue EndEdit, the second call finds m_editor null and returns.
                QTimer::singleShot(0, this, &CategoryList::EndEdit);
                return true;
            }
            if (key == Qt::Key_Escape) {
                QTimer::singleShot(0, this, &CategoryList::CancelEdit);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Focus loss also commits, but the event is not consumed; it goes on to the base
            // class.
            QTimer::singleShot(0, this, &CategoryList::EndEdit);
        }
    }
    return CListCtrlCl::eventFilter(watched, event);
}

void CategoryList::CloseEditor()
{
    // The filter is removed before hiding, so a focus-out caused by the hide queues no second end.
    m_editor->removeEventFilter(this);
    m_editor->hide();
    m_editor->deleteLater();
    // A null m_editor is what BeginEdit, Refill and EndEdit test.
    m_editor = nullptr;
    m_editRow = -1;
}

void CategoryList::CancelEdit()
{
    // The entry keeps its name: it was never changed while editing.
    if (m_editor)
        CloseEditor();
    RefillIfPutOff();
}

void CategoryList::Refill()
{
    // An edit in place (and its question) works on the rows as they were:
    // the list is read once it ends, and the user's typing stays.
    if (m_editor || m_ending) {
        m_refillPutOff = true;
        return;
    }
    // Selection, current row and scroll position are kept by name and value, because Fill
    // recreates every row.
    QStringList chosen;
    for (int row : SelectedRows())
        chosen.append(GetItemText(row, 0));
    const QString current = currentRow() >= 0 ? GetItemText(currentRow(), 0) : QString();
    const int scrolled = verticalScrollBar()->value();
    // The list sends no signals while rows are rebuilt and reselected.
    const QSignalBlocker quiet(this);
    Fill();
    for (int row = 0; row < GetItemCount(); ++row) {
        const QString name = GetItemText(row, 0);
        if (name == current)
            setCurrentCell(row, 0, QItemSelectionModel::NoUpdate);
        if (chosen.contains(name))
            selectionModel()->select(model()->index(row, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The scroll position is restored only after the rows exist again.
    verticalScrollBar()->setValue(scrolled);
}

void CategoryList::RefillIfPutOff()
{
    // Runs only once no editor is open and no end is in progress.
    if (m_refillPutOff && !m_editor && !m_ending) {
        m_refillPutOff = false;
        Refill();
    }
}

void CategoryList::EndEdit()
{
    if (!m_editor)
        return;
    // m_ending stays set for the whole end, question included, so a Refill meanwhile is put off.
    m_ending = true;
    EndEditNow();
    m_ending = false;
    RefillIfPutOff();
}

void CategoryList::EndEditNow()
{
    const QString newName = m_editor->text();
    const int row = m_editRow;
    // The editor is closed before any question or notice below, so it cannot end a second time
    // while they are shown.
    CloseEditor();

    // An out-of-range row gives an empty old name.
    const QString oldName = row >= 0 && row < m_entries.size() ? m_entries.at(row).name : QString();
    switch (DecideCategoryEdit(m_entries, row, newName)) {
    case CategoryEdit::Nothing:
        return;
    case CategoryEdit::NameExists:
        notice(u"类名已存在！"_s);
        return;
    case CategoryEdit::Rename:
    case CategoryEdit::Add: {
        // The last row is the add entry, so editing it is an add. Here the choice comes from the
        // row index, not from the enum value.
        const bool add = row == m_entries.size() - 1;
        try {
            // On failure the error is shown, and the cells and m_entries are left as they were.
            RenameCategory(m_kind, oldName, newName, add, m_database);
        } catch (const CppSQLite3Exception &e) {
            ShowDbError(this, e);
            return;
        }
        // Only renames push an undo step. Undo renames newName back to oldName and redo repeats
        // the rename; neither appends a "+" row.
        if (!add && m_grid->Undo()) {
            const RecordKind kind = m_kind;
            m_grid->Undo()->Push(
                UndoStep{u"类别 "_s + oldName + u" 改名为 "_s + newName,
                         [=, &database = m_database] {
                             RenameCategory(kind, newName, oldName, false, database);
                         },
                         [=, &database = m_database] {
                             RenameCategory(kind, oldName, newName, false, database);
                         }});
        }
        // ApplyCategoryRename adds the new "+" entry for an add, and AppendEntry mirrors it as a
        // row.
        ApplyCategoryRename(m_entries, row, newName, add);
        SetItemText(row, 0, newName);
        if (add)
            AppendEntry(m_entries.last());
        FollowInGrid(oldName, newName);
        return;
    }
    case CategoryEdit::RestoreAdd:
        // The cell shows "+" again; nothing is written to the database.
        SetItemText(row, 0, QString::fromUtf16(kAddEntry));
        return;
    case CategoryEdit::AskDelete:
        // Declining puts the old name back into the cell.
        if (!confirm(u"您确定要删除类别 "_s + oldName + u" 吗？"_s)) {
            SetItemText(row, 0, oldName);
            return;
        }
        try {
            DeleteCategory(m_kind, oldName, m_database);
        } catch (const CppSQLite3Exception &e) {
            ShowDbError(this, e);
            SetItemText(row, 0, oldName);
            return;
        }
        // The entry and its row are removed together, so indexes keep matching.
        m_entries.removeAt(row);
        DeleteItem(row);
        // Its records are now the add entry's.
        if (FollowInGrid(oldName, QString::fromUtf16(kAddEntry)))
            selectRow(GetItemCount() - 1);
        return;
    }
}

bool CategoryList::FollowInGrid(const QString &oldName, const QString &newName)
{
    // A grid showing the category goes on showing its records under their
    // new entry: a note added to a category just made is then listed at
    // once, and a deleted category's records stay in view.
    const int kind = CategoryDefFor(m_kind).searchKind;
    // Only an exact match of kind and name moves the grid. For example, a grid showing {category
    // kind, "Work"} follows a rename of "Work" to "Home" with Search(kind, "Home").
    if (m_grid->CurrentSearch() != RecordSearch{kind, oldName})
        return false;
    m_grid->Search(kind, newName);
    return true;
}
