#include "app/DlgWeb.h"

#include "organiser/ui/DlgNavigation.h"
#include "organiser/ui/DlgWebsite.h"
#include "resources/KestrovaIds.h"
#include "skin/ui/SkinMetrics.h"

CDlgWeb::CDlgWeb(Database &database, QWidget *parent)
    : CTabContainer(parent, kid::IDD_DLG_WEB, kid::IDC_CONTAINER_PLACEHOLDER)
{
    // Pages are made in the order of their control ids, tabs added in tab order.
    m_navigation = new CDlgNavigation(TabControl());
    SetPageId(m_navigation, kid::IDC_PAGE_FIRST);
    m_website = new CDlgWebsite(database, TabControl());
    SetPageId(m_website, kid::IDC_PAGE_SECOND);
    AddTab(m_navigation, QStringLiteral("网址导航"));
    AddTab(m_website, QStringLiteral("自定义网址"));
    TabControl()->setCurrentIndex(0);
    Place(skin::kPageRect);
}
