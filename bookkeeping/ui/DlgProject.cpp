/*
 * Builds the items page. Three radio buttons pick a kind filter, and every reload passes that
 * filter's text to the CUGProjectEdit grid. New opens CDlgProjectNew and, once saved, pushes an
 * undo step before reloading; edit and delete are handed to the grid. The grid's first load waits
 * on FirstShowLoad, and the grid's loaded signal either re-arms that wait when the read failed or
 * marks it done. Restores and syncs touching the Project table reload only after that first load
 * ran.
 */
#include "bookkeeping/ui/DlgProject.h"

#include "bookkeeping/logic/ProjectItems.h"
#include "bookkeeping/ui/BookkeepingUi.h"
#include "bookkeeping/ui/DlgProjectNew.h"
#include "bookkeeping/ui/UGProjectEdit.h"
#include "data/logic/RecordUndo.h"
#include "data/ui/UndoKeys.h"
#include "resources/KestrovaIds.h"
#include "skin/ui/FirstShowLoad.h"
#include "skin/ui/GdipButton.h"
#include "skin/ui/SkinMetrics.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>

using bookui::Dlu;

CDlgProject::CDlgProject(Database &database, QWidget *parent)
    : QWidget(parent), m_database(database)
{
    setObjectName(QString::number(kid::IDD_DLG_PROJECT));
    bookui::SetBackground(this);
    resize(Dlu(0, 0, 594, 317).size());

    const int ids[3] = {kid::IDC_PROJECT_ALL, kid::IDC_PROJECT_INCOME, kid::IDC_PROJECT_EXPENSE};
    const int lefts[3] = {157, 194, 231};
    auto *group = new QButtonGroup(this);
    // Each button's group id equals its index, so idClicked hands 0, 1 or 2 straight to OnKind as
    // the filter.
    for (int i = 0; i < 3; ++i) {
        m_kinds[i] = new QRadioButton(ProjectFilterText(i), this);
        m_kinds[i]->setObjectName(QString::number(ids[i]));
        m_kinds[i]->setGeometry(Dlu(lefts[i], 8, 32, 10).adjusted(0, -1, 0, 2));
        group->addButton(m_kinds[i], i);
    }
    m_kinds[0]->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this, &CDlgProject::OnKind);

    auto button = [this](int png, int id, int left) {
        auto *b = new CGdipButton(this, png, id);
        b->setGeometry(skin::ButtonRect(left, 10));
        return b;
    };
    auto *add = button(kid::IDB_PNG_XINZENG, kid::IDC_PROJECT_NEW, 1);
    auto *edit = button(kid::IDB_PNG_XIUGAI, kid::IDC_PROJECT_EDIT, 769);
    auto *del = button(kid::IDB_PNG_SHANCHU, kid::IDC_PROJECT_DELETE, 837);
    connect(add, &CGdipButton::clicked, this, &CDlgProject::OnNew);
    connect(edit, &CGdipButton::clicked, this, &CDlgProject::OnEdit);
    connect(del, &CGdipButton::clicked, this, &CDlgProject::OnDelete);

    m_grid = new CUGProjectEdit(m_database, this);
    m_grid->setGeometry(bookui::kGridRect);
    m_undoNote = new QLabel(this);
    m_undoNote->setObjectName(QString::number(kid::IDC_UNDO_NOTE));
    m_undoNote->setGeometry(Dlu(300, 8, 160, 12));
    // After an undo or redo, UndoKeys calls LoadItems, so the grid is read again with the current
    // filter.
    m_undo = new UndoKeys(this, m_undoNote, [this] { LoadItems(); });
    m_grid->SetUndo(m_undo);
    // The grid's first load: all items.
    m_load = new FirstShowLoad(this, [this] { LoadItems(); });
    // A load that could not read (the file held by another program) is
    // tried again when the page next comes up; a kind chosen that reads
    // stands in for it.
    connect(m_grid, &CUGProjectEdit::loaded, this, [this] {
        if (m_grid->LoadFailed()) {
            m_load->Rearm();
        } else {
            m_load->MarkLoaded();
            m_load->RowsShown();
        }
    });
}

void CDlgProject::LoadItems()
{
    m_grid->LoadItems(ProjectFilterText(m_filter));
}

bool CDlgProject::RowsLoaded() const
{
    return m_load && m_load->Loaded();
}

void CDlgProject::OnKind(int filter)
{
    m_filter = filter;
    LoadItems();
}

void CDlgProject::OnNew()
{
    CDlgProjectNew dlg(m_database, this);
    dlg.exec();
    // A cancelled dialog records no undo step and leaves the grid unread.
    if (!dlg.Saved())
        return;
    // The undo step holds only the new item's name.
    m_undo->Push(BinAddStep(m_database, BinKind::Project, {dlg.Item().name}));
    LoadItems();
}

void CDlgProject::OnEdit()
{
    m_grid->EditCurrent(); // then all items; the radio buttons stay as they are
}

void CDlgProject::OnDelete()
{
    m_grid->DeleteCurrent();
}

void CDlgProject::OnDatabaseRestored()
{
    // Before the first load ran, nothing is read here. Afterwards, the kind last clicked is read
    // again.
    if (RowsLoaded())
        OnKind(Filter());
}

void CDlgProject::OnRecordsSynced(const QStringList &tables)
{
    // Syncs of other tables leave this page alone.
    if (tables.contains(QStringLiteral("Project")))
        OnDatabaseRestored();
}
