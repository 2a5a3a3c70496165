// What the notes, contacts and web-sites grids share: searching with a kept
// current search, editing and deleting the current row, the button cells.
#pragma once

#include "data/logic/BackgroundReads.h"
#include "data/logic/Database.h"
#include "data/ui/DbErrorBox.h"
#include "organiser/logic/RecordGridQuery.h"
#include "skin/grid/RecordGridView.h"

class UndoKeys;

class RecordGrid : public RecordGridView
{
    Q_OBJECT
public:
    RecordGrid(Database &database, RecordKind kind, const GridLayoutSpec &layout, QWidget *parent);

    // Stores kind and text as the current search and reads its records on
    // the grid's reader thread; they replace the shown ones when they arrive
    // (loaded()). A newer search supersedes one still running.
    void Search(const RecordSearch &search) { Load(search, QString()); }
    void Search(int kind, const QString &text) { Search(RecordSearch{kind, text}); }
    // Loads the current search again (after an add, edit or delete).
    void Reload() { Search(m_search); }
    // Loads the current search again keeping the user's place: the record
    // that is current stays current where it is still listed (found by its
    // ID on the reader thread), and the list keeps its scroll position.
    void ReloadKeepingPlace();
    const RecordSearch &CurrentSearch() const { return m_search; }
    // True from a search until its records are shown.
    bool Loading() const { return m_reads.Busy(); }
    // The last search could not read its records (its failure was told).
    bool LoadFailed() const { return m_loadFailed; }
    // Runs `then` now, or once the running search's records are shown
    // (what reads every row waits for them: the export).
    void WhenLoaded(std::function<void()> then) { m_reads.WhenIdle(std::move(then)); }

    void EditCurrentRow() { EditRow(CurrentRow()); }
    void DeleteCurrentRow() { DeleteRow(CurrentRow()); }
    void EditRow(int row);
    void DeleteRow(int row);

    // The grid's "ID" text of a row (empty on a row without a record).
    QString RowId(int row) const { return Text(row, m_def.idColumn); }

    // Where adds, edits and deletes are recorded for Ctrl+Z (the page's).
    void SetUndo(UndoKeys *undo) { m_undo = undo; }
    UndoKeys *Undo() const { return m_undo; }

    // Asks for the delete; tests answer it. Default: the "提示" box.
    std::function<bool(const QString &question)> confirm;

Q_SIGNALS:
    // A search's records are shown (also after a failure).
    void loaded();

protected:
    // Runs the grid's edit dialog for the record; true when it saved.
    virtual bool RunEditDialog(const QString &id) = 0;
    virtual void OnButton(int row, int column, int number);
    // Called after every load (the web-sites grid forgets its link mark).
    virtual void OnReloaded() {}

    Database &m_database;

private:
    // Reads the search; `keepId` names the record to make current again.
    void Load(const RecordSearch &search, const QString &keepId);

    const RecordGridDef &m_def;
    UndoKeys *m_undo = nullptr;
    RecordSearch m_search;
    bool m_loadFailed = false;
    // Start-up's one failure box waits for the first load's report.
    std::unique_ptr<DbErrorBatchWait> m_batchWait;
    BackgroundReads m_reads{this};
};
