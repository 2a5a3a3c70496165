// The journal page (317), first page of the bookkeeping container: a date
// range with presets, the journal grid, entry, edit, delete, totals, export.
#pragma once

#include "bookkeeping/logic/JournalRange.h"
#include "data/logic/Database.h"
#include "data/ui/ReloadAfterRestore.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QTimer;
class UndoKeys;
class QDateTimeEdit;
class QLineEdit;
class CUGZiJinLiuShui;
class FirstShowLoad;

class CDlgZiJinLiuShui : public QWidget, public ReloadAfterRestore
{
    Q_OBJECT
public:
    explicit CDlgZiJinLiuShui(Database &database, QWidget *parent = nullptr);

    CUGZiJinLiuShui *Grid() const { return m_grid; }
    const JournalRange &Range() const { return m_range; }
    // The grid's first load ran (at once, or on the first show when deferred).
    bool RowsLoaded() const;
    // Ctrl+Z / Ctrl+Shift+Z / Ctrl+Y of the page and the line saying what
    // they did.
    UndoKeys *Undo() const { return m_undo; }
    QLabel *UndoNote() const { return m_undoNote; }
    // The text filter: rows whose company, item or remark hold it.
    QLineEdit *FindBox() const { return m_find; }
    void OnFindChanged();
    // Once loaded, reads the range it shows again.
    void OnDatabaseRestored() override;
    void OnRecordsSynced(const QStringList &tables) override;

    void OnQuery();
    void OnNewIncome();
    void OnNewEntryClosed(const QString &code);
    void OnNewExpense();
    void OnImportBill();
    void OnEdit();
    void OnDelete();
    void OnTotals();
    void OnExport();

    // A page out of sight this long lets go of its rows when it holds many,
    // and reads them again as it comes back into view.
    static constexpr int kDropAfterMs = 60000;
    static constexpr int kDropRows = 20000;
    // What the timer does once the page has been out of sight that long.
    void DropRowsWhileHidden();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void OnPreset(int index);
    void OnFromChanged();
    void OnToChanged();
    void ShowRange();
    void ShowTotals();
    void ClearTotals();

    JournalRange m_range;
    Database &m_database;
    bool m_showing = false;
    QComboBox *m_preset;
    QDateTimeEdit *m_from;
    QDateTimeEdit *m_to;
    QLineEdit *m_income;
    QLineEdit *m_expense;
    QLineEdit *m_profit;
    CUGZiJinLiuShui *m_grid;
    FirstShowLoad *m_load = nullptr;
    UndoKeys *m_undo = nullptr;
    QLabel *m_undoNote = nullptr;
    QLineEdit *m_find = nullptr;
    QTimer *m_dropTimer = nullptr;
    int m_droppedScroll = 0;
};
