// What the notes, contacts and web-sites pages share: the category list on
// the left, the new / edit / delete buttons, the search-field choice and the
// search box along the top, the record grid filling the rest.
#pragma once

#include "data/logic/Database.h"
#include "data/ui/ReloadAfterRestore.h"
#include "organiser/logic/RecordGridQuery.h"

#include <QWidget>

class CEditWithButton;
class CGdipButton;
class CategoryList;
class FirstShowLoad;
class QComboBox;
class QLabel;
class UndoKeys;
class RecordGrid;

class RecordPage : public QWidget, public ReloadAfterRestore
{
    Q_OBJECT
public:
    RecordGrid *Grid() const { return m_grid; }
    CategoryList *Categories() const { return m_categories; }
    QComboBox *SearchKind() const { return m_searchKind; }
    CEditWithButton *SearchBox() const { return m_searchBox; }
    // The grid's first load (every record, the search "all" with the empty
    // text) ran: at set-up, or on the first show when loading is deferred.
    bool RowsLoaded() const;
    FirstShowLoad *RowsLoad() const { return m_load; }
    // Ctrl+Z / Ctrl+Shift+Z / Ctrl+Y of the page, and the line saying what
    // they did.
    UndoKeys *Undo() const { return m_undo; }
    QLabel *UndoNote() const { return m_undoNote; }
    // Reads the categories and, once the grid has loaded, its rows again.
    void ReloadAll();
    void OnDatabaseRestored() override { ReloadAll(); }
    // The page's table or its categories changed by sync: read again
    // keeping the current record, the chosen category and the scroll.
    void OnRecordsSynced(const QStringList &tables) override;

    // The search box's text changed (typed, or set).
    void OnSearchChanged();
    // The clear mark of the search box (message 4024).
    void OnSearchClear();
    // Button 1000: the add dialog, then a reload on saved.
    void OnNew();

protected:
    struct Places
    {
        QRect list;
        QRect grid;
    };
    // The notes and contacts pages: the category list down the left edge,
    // the grid beside it under the row of buttons and the search box.
    static constexpr Places kWholePagePlaces{QRect(1, 0, 168, 577), QRect(169, 26, 749, 550)};
    RecordPage(Database &database, RecordKind kind, int dialogId, QWidget *parent);
    // Called by the page's constructor once its grid exists.
    void SetUp(RecordGrid *grid, const Places &places, const QStringList &searchKinds,
               bool singleSelection);
    virtual bool RunAddDialog() = 0;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

    void PlaceSearchKind();

    Database &m_database;
    RecordKind m_kind;
    Places m_places;
    RecordGrid *m_grid = nullptr;
    CategoryList *m_categories = nullptr;
    QComboBox *m_searchKind = nullptr;
    CEditWithButton *m_searchBox = nullptr;
    FirstShowLoad *m_load = nullptr;
    UndoKeys *m_undo = nullptr;
    QLabel *m_undoNote = nullptr;
};
