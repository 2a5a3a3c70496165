// The items grid: income/expense items of one kind or all, with edit and
// delete of the highlighted row.
#pragma once

#include "data/logic/BackgroundReads.h"
#include "data/logic/Database.h"
#include "skin/grid/RecordGridView.h"

#include <functional>

class UndoKeys;

class CUGProjectEdit : public RecordGridView
{
    Q_OBJECT
public:
    static constexpr int kMinimumRows = 19;

    explicit CUGProjectEdit(Database &database, QWidget *parent = nullptr);

    // Reads the items of "全部", "收入" or "支出" on the grid's reader
    // thread; the rows arrive later (loaded()). A newer load supersedes one
    // still running.
    void LoadItems(const QString &filter);
    // True from a load until its rows are shown.
    bool Loading() const { return m_reads.Busy(); }
    // Runs `then` now, or once the running load's rows are shown.
    void WhenLoaded(std::function<void()> then) { m_reads.WhenIdle(std::move(then)); }
    // The last load could not read the items (its failure was told; the
    // grid shows what was read before it).
    bool LoadFailed() const { return m_loadFailed; }

    // The item name of the highlighted row (empty on an empty row).
    QString CurrentName() const;
    // Run the change dialog / ask and delete, for the highlighted row; both
    // then load all items. Return whether anything was saved or deleted.
    bool EditCurrent();
    bool DeleteCurrent();
    // Where edits and deletes are recorded for Ctrl+Z (the page's).
    void SetUndo(UndoKeys *undo) { m_undo = undo; }

Q_SIGNALS:
    // A load's rows are shown (also after a failure, with what was read).
    void loaded();

private:
    Database &m_database;
    bool m_loadFailed = false;
    UndoKeys *m_undo = nullptr;
    BackgroundReads m_reads{this};
};
