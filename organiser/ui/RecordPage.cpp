#include "organiser/ui/RecordPage.h"

#include "organiser/ui/CategoryList.h"
#include "organiser/ui/RecordGrid.h"
#include "resources/KestrovaIds.h"
#include "skin/ui/EditWithButton.h"
#include "skin/ui/FirstShowLoad.h"
#include "skin/ui/GdipButton.h"
#include "skin/ui/SkinMetrics.h"

#include "data/logic/CppSQLite3.h"
#include "data/logic/RecordUndo.h"
#include "data/ui/UndoKeys.h"
#include "organiser/logic/RecordStore.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>

using namespace Qt::StringLiterals;

RecordPage::RecordPage(Database &database, RecordKind kind, int dialogId, QWidget *parent)
    : QWidget(parent), m_database(database), m_kind(kind)
{
    setObjectName(QString::number(dialogId));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, skin::kPageColour);
    setPalette(pal);
}

void RecordPage::SetUp(RecordGrid *grid, const Places &places, const QStringList &searchKinds,
                       bool singleSelection)
{
    m_grid = grid;
    m_places = places;
    m_grid->setGeometry(places.grid);

    auto *add = new CGdipButton(this, kid::IDB_PNG_XINZENG, kid::IDC_ORG_NEW);
    add->setGeometry(skin::ButtonRect(169, 1));
    connect(add, &QAbstractButton::clicked, this, &RecordPage::OnNew);

    m_searchKind = new QComboBox(this);
    m_searchKind->setObjectName(QString::number(kid::IDC_ORG_SEARCH_KIND));
    m_searchKind->addItems(searchKinds);
    m_searchKind->addItem(QString::fromUtf16(kContainsKindText));
    m_searchKind->setCurrentIndex(0);
    PlaceSearchKind();

    m_searchBox = new CEditWithButton(this);
    m_searchBox->setObjectName(QString::number(kid::IDC_ORG_SEARCH));
    m_searchBox->SetupSearchBox();
    // The box is its pictures; a style sheet of a page's container (a tab
    // widget) would otherwise paint a plain field over them.
    m_searchBox->setStyleSheet(u"QLineEdit { background: transparent; border: none; }"_s);
    m_searchBox->move(420, 2);
    connect(m_searchBox, &QLineEdit::textChanged, this, &RecordPage::OnSearchChanged);
    connect(m_searchBox, &CEditWithButton::ButtonClicked, this, &RecordPage::OnSearchClear);

    auto *edit = new CGdipButton(this, kid::IDB_PNG_XIUGAI, kid::IDC_ORG_EDIT);
    edit->setGeometry(skin::ButtonRect(769, 1));
    connect(edit, &QAbstractButton::clicked, this, [this] { m_grid->EditCurrentRow(); });
    auto *del = new CGdipButton(this, kid::IDB_PNG_SHANCHU, kid::IDC_ORG_DELETE);
    del->setGeometry(skin::ButtonRect(837, 1));
    connect(del, &QAbstractButton::clicked, this, [this] { m_grid->DeleteCurrentRow(); });

    m_undoNote = new QLabel(this);
    m_undoNote->setObjectName(QString::number(kid::IDC_UNDO_NOTE));
    m_undoNote->setGeometry(610, 4, 156, 20);
    m_undo = new UndoKeys(this, m_undoNote, [this] { ReloadAll(); });
    m_grid->SetUndo(m_undo);

    m_categories = new CategoryList(m_database, m_kind, m_grid, singleSelection, this);
    m_categories->setGeometry(places.list);

    // The categories, and every record as the search "all" with the empty
    // text: both read when the page is first shown.
    m_load = new FirstShowLoad(this, [this] {
        m_categories->Fill();
        m_grid->Reload();
    });
    // Records that could not be read (the file held by another program):
    // the page reads the categories and its records again on its next show.
    connect(m_grid, &RecordGrid::loaded, this, [this] {
        if (m_grid->LoadFailed())
            m_load->Rearm();
        else if (m_load->Loaded())
            m_load->RowsShown();
    });
}

bool RecordPage::RowsLoaded() const
{
    return m_load && m_load->Loaded();
}

void RecordPage::ReloadAll()
{
    // A page not shown yet reads everything when it is.
    if (!RowsLoaded())
        return;
    m_categories->Fill();
    m_grid->Reload();
}

void RecordPage::OnRecordsSynced(const QStringList &tables)
{
    if (!RowsLoaded())
        return;
    const RecordGridDef &def = GridDef(m_kind);
    const bool categories = tables.contains(def.categoryTable);
    if (categories)
        m_categories->Refill();
    // A category renamed elsewhere changes the records' category field too.
    if (categories || tables.contains(def.table))
        m_grid->ReloadKeepingPlace();
}

void RecordPage::PlaceSearchKind()
{
    // 63 pixels wide, ending where the search box starts; wider to the left
    // when a kind's name would not fit (a cut "网站名称" reads as another word).
    const int width = std::max(63, m_searchKind->sizeHint().width());
    m_searchKind->setGeometry(420 - width, 2, width, 24);
}

void RecordPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange && m_searchKind)
        PlaceSearchKind();
}

void RecordPage::OnSearchChanged()
{
    const QString text = m_searchBox->text();
    const RecordGridDef &def = GridDef(m_kind);
    const int index = m_searchKind->currentIndex();
    const int kind = index == def.prefixFields.size() ? ContainsKind(def) : index;
    m_grid->Search(text.isEmpty() ? kSearchAll : kind, text);
}

void RecordPage::OnSearchClear()
{
    {
        const QSignalBlocker block(m_searchBox);
        m_searchBox->clear();
    }
    m_searchBox->update();
    m_grid->Search(kSearchAll, QString());
}

void RecordPage::OnNew()
{
    if (!RunAddDialog())
        return;
    try {
        const QString id = LastRecordId(GridDef(m_kind), m_database);
        if (!id.isEmpty())
            m_undo->Push(BinAddStep(m_database, BinKindOf(m_kind), {id}));
    } catch (const CppSQLite3Exception &) {
        // Saved all the same; only Ctrl+Z will not take it back.
    }
    m_grid->Reload();
}

void RecordPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The grid keeps its place whatever the page's size.
    if (m_grid)
        m_grid->setGeometry(m_places.grid);
}
