// The category list along a record page's left edge: every category of the
// kind in creation order and the add entry "+". A click filters the page's
// grid; a double click edits the entry in place, and the end of that edit
// (Enter, or the editor losing the focus) renames, adds or (after a
// question) deletes the category; Esc cancels it and keeps the name. A grid
// filtered by the edited category follows it to its new name, or to "+"
// when it was deleted.
#pragma once

#include "organiser/logic/CategoryStore.h"
#include "skin/ui/ListCtrlCl.h"

#include <functional>

class QLineEdit;
class RecordGrid;

class CategoryList : public CListCtrlCl
{
    Q_OBJECT
public:
    CategoryList(Database &database, RecordKind kind, RecordGrid *grid, bool singleSelection,
                 QWidget *parent);

    // Reads the categories (once, at page set-up).
    void Fill();
    // Reads them again keeping the chosen entries (by name); while an entry
    // is edited in place, once that edit ends.
    void Refill();
    const QList<CategoryEntry> &Entries() const { return m_entries; }

    // The user's actions, also callable by tests.
    void ClickSelected();
    void BeginEdit();
    void EndEdit();
    void CancelEdit();
    QLineEdit *Editor() const { return m_editor; }

    // The question and notice boxes ("提示"); tests replace them.
    std::function<bool(const QString &)> confirm;
    std::function<void(const QString &)> notice;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AppendEntry(const CategoryEntry &entry);
    // When the grid shows category oldName, it shows newName instead; true
    // when it did.
    bool FollowInGrid(const QString &oldName, const QString &newName);
    void CloseEditor();
    void EndEditNow();
    void RefillIfPutOff();
    QList<int> SelectedRows() const;

    Database &m_database;
    RecordKind m_kind;
    RecordGrid *m_grid;
    QList<CategoryEntry> m_entries;
    QLineEdit *m_editor = nullptr;
    int m_editRow = -1;
    bool m_ending = false;       // EndEdit runs (it may ask a question)
    bool m_refillPutOff = false; // Refill came during an edit
};
