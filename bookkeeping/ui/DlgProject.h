// The items page (319), second page of the bookkeeping container: the
// income/expense items filtered by kind, with new, edit and delete.
#pragma once

#include "data/logic/Database.h"
#include "data/ui/ReloadAfterRestore.h"

#include <QWidget>

class QLabel;
class QRadioButton;
class UndoKeys;
class CUGProjectEdit;
class FirstShowLoad;

class CDlgProject : public QWidget, public ReloadAfterRestore
{
    Q_OBJECT
public:
    explicit CDlgProject(Database &database, QWidget *parent = nullptr);

    CUGProjectEdit *Grid() const { return m_grid; }
    // 0 "全部", 1 "收入", 2 "支出": the kind last clicked.
    int Filter() const { return m_filter; }
    // The grid's first load ran (at once, or on the first show when deferred).
    bool RowsLoaded() const;
    // Ctrl+Z / Ctrl+Shift+Z / Ctrl+Y of the page and the line saying what
    // they did.
    UndoKeys *Undo() const { return m_undo; }
    QLabel *UndoNote() const { return m_undoNote; }
    // Once loaded, reads the items of the kind it shows again.
    void OnDatabaseRestored() override;
    void OnRecordsSynced(const QStringList &tables) override;

    void OnKind(int filter);
    void OnNew();
    void OnEdit();
    void OnDelete();

private:
    // Reads the items of the chosen kind into the grid (off the window's
    // thread; the rows follow).
    void LoadItems();

    Database &m_database;
    int m_filter = 0;
    QRadioButton *m_kinds[3];
    CUGProjectEdit *m_grid;
    FirstShowLoad *m_load = nullptr;
    UndoKeys *m_undo = nullptr;
    QLabel *m_undoNote = nullptr;
};
