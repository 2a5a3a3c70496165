/*
 * Builds the tools container: three pages are created as children of the tab control and given the
 * first, second and third page ids. They are then added as tabs in that same order, and the first
 * tab is selected before the container is placed.
 */
#include "app/DlgTool.h"

#include "desktop/ui/DlgDesktop.h"
#include "desktop/ui/DlgKeyboard.h"
#include "resources/KestrovaIds.h"
#include "settings/ui/DlgRecycleBin.h"
#include "skin/ui/SkinMetrics.h"

CDlgTool::CDlgTool(Database &database, QWidget *parent)
    : CTabContainer(parent, kid::IDD_DLG_TOOL, kid::IDC_CONTAINER_PLACEHOLDER)
{
    // Pages are made in the order of their control ids, tabs added in tab order.
    m_desktop = new CDlgDesktop(TabControl());
    SetPageId(m_desktop, kid::IDC_PAGE_FIRST);
    m_keyboard = new CDlgKeyboard(TabControl());
    SetPageId(m_keyboard, kid::IDC_PAGE_SECOND);
    m_recycleBin = new CDlgRecycleBin(database, TabControl());
    SetPageId(m_recycleBin, kid::IDC_PAGE_THIRD);
    AddTab(m_desktop, QStringLiteral("多桌面"));
    AddTab(m_keyboard, QStringLiteral("里程表"));
    AddTab(m_recycleBin, QStringLiteral("回收站"));
    TabControl()->setCurrentIndex(0);
    Place(skin::kPageRect);
}
