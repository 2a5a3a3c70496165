#include "shopping/ui/DlgSearch.h"

#include "resources/CartwynIds.h"
#include "skin/ui/SkinMetrics.h"

#include <QKeyEvent>

namespace cartwyn {

CDlgSearch::CDlgSearch(QWidget *parent)
    : CTabContainer(parent, cid::IDD_DLG_SEARCH, cid::IDC_PLACEHOLDER, true, cid::IDC_TABCTRL)
{
    // Pages are made in ascending control id order, tabs added in tab order.
    m_tmall = new CDlgSearchTmall(TabControl());
    SetPageId(m_tmall, cid::IDC_TAB_PAGE1);
    m_360Buy = new CDlgSearch360Buy(TabControl());
    SetPageId(m_360Buy, cid::IDC_TAB_PAGE2);
    m_dangDang = new CDlgSearchDangDang(TabControl());
    SetPageId(m_dangDang, cid::IDC_TAB_PAGE4);
    AddTab(m_tmall, QStringLiteral("淘宝商城"));
    AddTab(m_360Buy, QStringLiteral("京东商城"));
    AddTab(m_dangDang, QStringLiteral("当当网"));
    Place(skin::kCartwynPageRect);
}

// Esc and Enter never close or confirm anything here.
void CDlgSearch::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    CTabContainer::keyPressEvent(e);
}

} // namespace cartwyn
