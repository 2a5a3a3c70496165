/*
 * Builds the web-sites page and handles its buttons. Beside the grid it lays out an import button
 * and a hidden search bar: a text box, four engine check boxes and a go button. The engine boxes
 * start from config.ini and write back on each click. OnSearch opens one address per checked
 * engine through openAddress. OnImport notes the last record id before the import dialog runs, so
 * the records added afterwards become one undo step before the grid reloads.
 */
#include "organiser/ui/DlgWebsite.h"

#include "data/logic/CppSQLite3.h"
#include "data/logic/RecordUndo.h"
#include "data/ui/UndoKeys.h"
#include "organiser/logic/RecordStore.h"
#include "organiser/ui/DlgWebsiteAdd.h"
#include "organiser/ui/DlgWebsiteImport.h"
#include "organiser/ui/UGWebsite.h"
#include "platform/BrowserLauncher.h"
#include "platform/MakerSettings.h"
#include "resources/KestrovaIds.h"
#include "skin/ui/GdipButton.h"
#include "skin/ui/SkinMetrics.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

CDlgWebsite::CDlgWebsite(Database &database, QWidget *parent)
    : RecordPage(database, RecordKind::Website, kid::IDD_DLG_WEBSITE, parent)
{
    resize(skin::kPageRect.size());
    // This is the default. Tests can replace it after construction, because OnSearch reads it at
    // call time.
    openAddress = [](const QString &address) { OpenInBrowser(address); };
    auto *grid = new CUGWebsite(m_database, this);
    // The first rect is a 168-wide strip at the left from the top. The second is a 750 by 525 area
    // beside it, 26 pixels down.
    SetUp(grid, {QRect(1, 0, 168, 550), QRect(168, 26, 750, 525)},
          {u"网站名称"_s, u"网址"_s, u"备注"_s}, false);

    auto *import = new CGdipButton(this, kid::IDB_PNG_SHOUCANGJIA, kid::IDC_ORG_IMPORT);
    import->setGeometry(skin::ButtonRect(237, 1));
    connect(import, &QAbstractButton::clicked, this, &CDlgWebsite::OnImport);

    // The search bar: made, set up from config.ini, never shown.
    auto *back = new QLabel(this);
    back->setPixmap(QPixmap(u":/png/%1.png"_s.arg(kid::IDB_PNG_SEARCHBAR)));
    back->setGeometry(169, 553, 300, 28);
    back->hide();
    m_searchText = new QLineEdit(this);
    m_searchText->setObjectName(QString::number(kid::IDC_WEB_SEARCH_TEXT));
    m_searchText->setGeometry(174, 555, 200, 24);
    m_searchText->hide();
    const struct
    {
        SearchEngine engine;
        int id;
        QString text;
    } boxes[] = {{SearchEngine::Google, kid::IDC_WEB_CHECK_GOOGLE, u"谷歌"_s},
                 {SearchEngine::Baidu, kid::IDC_WEB_CHECK_BAIDU, u"百度"_s},
                 {SearchEngine::Sogou, kid::IDC_WEB_CHECK_SOGOU, u"搜狗"_s},
                 {SearchEngine::Youdao, kid::IDC_WEB_CHECK_YOUDAO, u"有道"_s}};
    // Boxes run left to right, 56 apart (52 wide plus a 4-pixel gap): x = 480, 536, 592, 648.
    int x = 480;
    const QString ini = ConfigIniPath();
    for (const auto &b : boxes) {
        auto *box = new QCheckBox(b.text, this);
        box->setObjectName(QString::number(b.id));
        box->setGeometry(x, 555, 52, 24);
        box->setChecked(ReadSearchSetting(b.engine, ini));
        box->hide();
        // The engine is captured by value, so each box reports its own engine however the loop
        // variable changes.
        connect(box, &QCheckBox::clicked, this, [this, e = b.engine] { OnEngineClicked(e); });
        // Indexed by the engine's int value, so the four engines must map to 0 to 3 to fit
        // m_engines[4].
        m_engines[int(b.engine)] = box;
        x += 56;
    }
    auto *go = new CGdipButton(this, kid::IDB_PNG_SEARCH, kid::IDC_WEB_SEARCH_GO);
    go->move(380, 555);
    go->hide();
    connect(go, &QAbstractButton::clicked, this, &CDlgWebsite::OnSearch);
}

CUGWebsite *CDlgWebsite::WebsiteGrid() const
{
    return static_cast<CUGWebsite *>(Grid());
}

QCheckBox *CDlgWebsite::EngineBox(SearchEngine engine) const
{
    return m_engines[int(engine)];
}

void CDlgWebsite::OnImport()
{
    const RecordGridDef &def = GridDef(RecordKind::Website);
    // The last id is read before the dialog runs, so the ids after it are the records this import
    // added. A failed read leaves it empty and the import still goes ahead.
    QString last;
    try {
        last = LastRecordId(def, m_database);
    } catch (const CppSQLite3Exception &) {
    }
    CDlgWebsiteImport dialog(m_database, this);
    dialog.exec();
    if (!dialog.Saved())
        return;
    // The whole import is one step of Ctrl+Z.
    try {
        const QStringList added = RecordIdsAfter(def, last, m_database);
        // An import that added nothing pushes no undo step.
        if (!added.isEmpty()) {
            UndoStep step = BinAddStep(m_database, BinKind::Website, added);
            step.text = u"导入 "_s + BinCountText(BinKind::Website, int(added.size()));
            Undo()->Push(std::move(step));
        }
    } catch (const CppSQLite3Exception &) {
    }
    // Reached whether or not the undo step could be built, so the grid shows the imported rows
    // either way.
    Grid()->Reload();
}

void CDlgWebsite::OnEngineClicked(SearchEngine engine)
{
    // The box shows the choice; an unwritable file only forgets it at exit.
    static_cast<void>(WriteSearchSetting(engine, EngineBox(engine)->isChecked(), ConfigIniPath()));
}

void CDlgWebsite::OnSearch()
{
    const QString text = m_searchText->text();
    const QString ini = ConfigIniPath();
    // kSearchEngines fixes the order in which the addresses open. The text is passed on as typed,
    // even when empty, and with no box checked nothing opens.
    for (SearchEngine engine : kSearchEngines)
        if (EngineBox(engine)->isChecked())
            openAddress(SearchAddress(engine, SearchEngineHost(engine, ini), text));
}

bool CDlgWebsite::RunAddDialog()
{
    CDlgWebsiteAdd dialog(m_database, this);
    dialog.exec();
    return dialog.Saved();
}
