// The journal grid: the union of `Account` and the two document histories
// for a range of dates, one row per record, with edit and delete by the
// record code of the current row.
#pragma once

#include "bookkeeping/logic/JournalTotals.h"
#include "data/logic/BackgroundReads.h"
#include "data/logic/Database.h"
#include "data/ui/DbErrorBox.h"
#include "skin/grid/RecordGridView.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

class UndoKeys;

class CUGZiJinLiuShui : public RecordGridView
{
    Q_OBJECT
public:
    explicit CUGZiJinLiuShui(Database &database, QWidget *parent = nullptr);

    // Stores the range as the loaded range, empties the grid and reads the
    // range on the grid's reader thread; the rows arrive later (loaded()).
    // A newer reload supersedes one still running.
    // `keepCode`: the record to make current again where it is still listed.
    void Reload(const QDateTime &from, const QDateTime &to, const QString &keepCode = {});
    // True from a reload until its rows are shown.
    bool Loading() const { return m_reads.Busy(); }
    // Runs `then` now, or once the running reload's rows are shown (what
    // reads every row waits for them: the totals, the export).
    void WhenLoaded(std::function<void()> then) { m_reads.WhenIdle(std::move(then)); }
    // Keeps only the rows whose company, item or remark holds `text` (all
    // rows when empty), from the next reload on.
    void SetFilter(const QString &text) { m_filter = text; }
    const QString &Filter() const { return m_filter; }
    // Again with the loaded range (after an edit or a delete).
    void ReloadLoaded() { Reload(m_loadedFrom, m_loadedTo); }
    // Again with the loaded range, the current record staying current (by
    // its code) and the list where it was scrolled: records came by sync.
    void ReloadKeepingPlace();
    // Lets go of the rows (a page out of sight for a while; not while a read
    // is on its way): the grid is empty until ReloadLoaded() reads the same
    // range again; Dropped() says so meanwhile.
    void DropRows();
    bool Dropped() const { return m_dropped; }
    // The last reload could not read the range (its failure was told).
    bool LoadFailed() const { return m_loadFailed; }
    QDateTime LoadedFrom() const { return m_loadedFrom; }
    QDateTime LoadedTo() const { return m_loadedTo; }

    // The record code of the current row (empty on an empty row).
    QString CurrentCode() const { return m_currentCode; }
    // Income, expense and profit over every loaded record (the C locale's
    // rule: amounts are stored with "." whatever the user's locale), worked
    // out on the reader thread as the rows were read and handed over with
    // them: the window's thread never passes over the rows for them.
    JournalTotals Totals() const;
    // False when the rows shown did not come from a finished read (while a
    // read runs, or rows put in by other means): the totals are not known.
    bool TotalsKnown() const { return m_totals.has_value(); }

    void EditCurrent();
    void DeleteCurrent();
    // Where edits and deletes are recorded for Ctrl+Z (the page's).
    void SetUndo(UndoKeys *undo) { m_undo = undo; }

Q_SIGNALS:
    // A reload's rows are shown (also after a failure, with what was read).
    void loaded();

private:
    void OnButton(int row, int column, int number);
    void DeleteCode(const QString &code);

    QDateTime m_loadedFrom;
    QDateTime m_loadedTo;
    QString m_currentCode;
    Database &m_database;
    QString m_filter;
    UndoKeys *m_undo = nullptr;
    bool m_loadFailed = false;
    // The totals of the rows shown, from the read that delivered them.
    std::optional<JournalTotals> m_totals;
    bool m_delivering = false;
    bool m_dropped = false;
    // Start-up's one failure box waits for the first load's report.
    std::unique_ptr<DbErrorBatchWait> m_batchWait;
    BackgroundReads m_reads{this};
};
