#include "app/DlgJiZhang.h"

#include "bookkeeping/ui/DlgProject.h"
#include "bookkeeping/ui/DlgTongJiTu.h"
#include "bookkeeping/ui/DlgZiJinLiuShui.h"
#include "resources/KestrovaIds.h"
#include "skin/ui/SkinMetrics.h"

CDlgJiZhang::CDlgJiZhang(Database &database, QWidget *parent)
    : CTabContainer(parent, kid::IDD_DLG_JIZHANG, kid::IDC_CONTAINER_PLACEHOLDER)
{
    // Pages are made in the order of their control ids, tabs added in tab order.
    m_project = new CDlgProject(database, TabControl());
    SetPageId(m_project, kid::IDC_PAGE_FIRST);
    m_ziJinLiuShui = new CDlgZiJinLiuShui(database, TabControl());
    SetPageId(m_ziJinLiuShui, kid::IDC_PAGE_SECOND);
    m_tongJiTu = new CDlgTongJiTu(database, TabControl());
    SetPageId(m_tongJiTu, kid::IDC_PAGE_THIRD);
    AddTab(m_ziJinLiuShui, QStringLiteral("记账")); // page 3011 first
    AddTab(m_project, QStringLiteral("收支项目"));  // page 3010
    AddTab(m_tongJiTu, QStringLiteral("统计图"));   // page 3012
    TabControl()->setCurrentIndex(0);
    Place(skin::kPageRect);
}
