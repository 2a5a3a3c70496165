#include "shopping/ui/DlgShop.h"

#include "resources/CartwynIds.h"
#include "skin/ui/SkinMetrics.h"

namespace cartwyn {

CDlgShop::CDlgShop(QWidget *parent)
    : CTabContainer(parent, cid::IDD_DLG_SHOP, cid::IDC_PLACEHOLDER, false, cid::IDC_TABCTRL)
{
    // The tab control is laid out once here; later size changes leave it.
    // Pages are made in ascending control id order, tabs added in tab order.
    m_mall = new CDlgShopMall(TabControl());
    SetPageId(m_mall, cid::IDC_TAB_PAGE1);
    m_taoBao = new CDlgShopTaoBao(TabControl());
    SetPageId(m_taoBao, cid::IDC_TAB_PAGE2);
    m_paiHangBang = new CDlgShopPaiHangBang(TabControl());
    SetPageId(m_paiHangBang, cid::IDC_TAB_PAGE3);
    AddTab(m_mall, QStringLiteral("购物名站"));
    AddTab(m_taoBao, QStringLiteral("淘宝频道"));
    AddTab(m_paiHangBang, QStringLiteral("今日排行榜"));
    Place(skin::kCartwynPageRect);
}

} // namespace cartwyn
