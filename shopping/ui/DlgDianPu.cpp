#include "shopping/ui/DlgDianPu.h"

#include "resources/CartwynIds.h"
#include "skin/ui/SkinMetrics.h"

#include <QKeyEvent>

namespace cartwyn {

CDlgDianPu::CDlgDianPu(QWidget *parent)
    : CTabContainer(parent, cid::IDD_DLG_DIANPU, cid::IDC_PLACEHOLDER, false, cid::IDC_TABCTRL)
{
    // The tab control is laid out once here; later size changes leave it.
    // Pages are made in ascending control id order, tabs added in tab order.
    m_fuShi = new CDlgDianPuFuShi(TabControl());
    SetPageId(m_fuShi, cid::IDC_TAB_PAGE1);
    m_xieBao = new CDlgDianPuXieBao(TabControl());
    SetPageId(m_xieBao, cid::IDC_TAB_PAGE2);
    m_zhuangShi = new CDlgDianPuZhuangShi(TabControl());
    SetPageId(m_zhuangShi, cid::IDC_TAB_PAGE3);
    m_shengHuo = new CDlgDianPuShengHuo(TabControl());
    SetPageId(m_shengHuo, cid::IDC_TAB_PAGE4);
    AddTab(m_fuShi, QStringLiteral("1F 潮流服饰"));
    AddTab(m_xieBao, QStringLiteral("2F 鞋包美容"));
    AddTab(m_zhuangShi, QStringLiteral("3F 手机数码 装饰"));
    AddTab(m_shengHuo, QStringLiteral("4F 生活服务"));
    Place(skin::kCartwynPageRect);
}

// Esc and Enter never close or confirm anything here.
void CDlgDianPu::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    CTabContainer::keyPressEvent(e);
}

} // namespace cartwyn
