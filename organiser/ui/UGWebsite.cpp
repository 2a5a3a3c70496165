/*
 * Builds the web-sites grid layout and turns the address column into a link. Hover signals mark
 * one row's address blue and show the hand pointer, and a left-button release on it opens the
 * address. The "打开" button sends the address through the same openAddress hook. openAddress and
 * notice are set in the constructor to the real browser launcher and notice box, and tests can
 * replace both. m_linkRow records the one marked row and is cleared by OnReloaded.
 */
#include "organiser/ui/UGWebsite.h"

#include "data/ui/Notice.h"
#include "organiser/logic/SearchSettings.h"
#include "organiser/ui/DlgWebsiteChange.h"
#include "platform/BrowserLauncher.h"
#include "resources/KestrovaIds.h"

using namespace Qt::StringLiterals;

GridLayoutSpec CUGWebsite::Layout()
{
    using C = GridColumnSpec;
    GridLayoutSpec layout;
    layout.minimumRows = GridDef(RecordKind::Website).minimumRows;
    // The text columns add up to 40+200+200+292 = 732. Index 2, "网址", is the column kLinkColumn
    // names.
    layout.columns = {
        C::Text(u"行号"_s, 40),
        C::Text(u"网站名称"_s, 200, true),
        C::Text(u"网址"_s, 200, true),
        C::Text(u"备注"_s, 292),
        C::Button(u"操作"_s, 0, u"删除"_s, kid::IDC_GRID_BUTTON_DELETE),
        C::Button(QString(), 0, u"修改"_s, kid::IDC_GRID_BUTTON_EDIT, true),
        C::Button(QString(), 0, u"打开"_s, kid::IDC_GRID_BUTTON_OPEN, true),
        C::Text(QString(), 0),
    };
    return layout;
}

CUGWebsite::CUGWebsite(Database &database, QWidget *parent)
    : RecordGrid(database, RecordKind::Website, Layout(), parent)
{
    // Both hooks are set before the signals are connected, so a click never reaches an empty
    // std::function.
    openAddress = [](const QString &address) { OpenInBrowser(address); };
    notice = [this](const QString &text) { ShowNotice(this, text); };
    connect(this, &RecordGridView::cellHovered, this, &CUGWebsite::OnHover);
    connect(this, &RecordGridView::leftClick, this, &CUGWebsite::OnLeftClick);
}

bool CUGWebsite::RunEditDialog(const QString &id)
{
    CDlgWebsiteChange dialog(m_database, id, this);
    dialog.exec();
    return dialog.Saved();
}

void CUGWebsite::OnHover(int row, int column)
{
    // Leaving the link column, or hovering an empty address, only drops the hand pointer. The blue
    // mark stays on the last marked row.
    if (column != kLinkColumn || Text(row, column).isEmpty()) {
        viewport()->unsetCursor();
        return;
    }
    if (m_linkRow != row) {
        // The old row's colour is reset only when m_linkRow is above 0. This skips the -1 left by
        // a reload, whose rows are fresh anyway.
        if (m_linkRow > 0)
            ResetTextColor(m_linkRow, kLinkColumn);
        SetTextColor(row, kLinkColumn, QColor(0, 0, 255));
        m_linkRow = row;
    }
    viewport()->setCursor(Qt::PointingHandCursor);
}

void CUGWebsite::OnLeftClick(int row, int column, bool released)
{
    // Acts on the button release only, in the link column, for rows above 0.
    if (released && column == kLinkColumn && row > 0) {
        const QString address = Text(row, column);
        if (address.isEmpty())
            return;
        // The same "-" test OpenInBrowser applies. Checking it here lets the user be told, since
        // OpenInBrowser gives up silently.
        if (!BrowserLaunch::SafeAddress(address)) {
            // The browser would read it as one of its options; say why
            // nothing opens.
            notice(u"网址“"_s + address +
                   u"”以“-”开头，浏览器会把它当作选项，因此没有打开！请先修改这个网址。"_s);
            return;
        }
        openAddress(address);
    }
}

// Only the open button is handled here. Every other button number, including delete and edit, goes
// to RecordGrid.
void CUGWebsite::OnButton(int row, int column, int number)
{
    if (number == kid::IDC_GRID_BUTTON_OPEN) {
        openAddress(OpenButtonAddress(Text(row, kLinkColumn)));
        return;
    }
    RecordGrid::OnButton(row, column, number);
}
