#include "skin/ui/TabContainer.h"

#include "skin/logic/SkinGeometry.h"
#include "skin/ui/SkinMetrics.h"
#include "skin/ui/SkinPaint.h"

#include <QTabBar>

CSkinTabWidget::CSkinTabWidget(QWidget *parent) : QTabWidget(parent)
{
    setDocumentMode(true);
    setUsesScrollButtons(true);
    // The selected tab is the filled one: the frame's dark colour with white
    // text, standing on a line of the same colour along the pane's top; the
    // others are lighter, with the frame's colour for their text.
    const QString style = QStringLiteral(
        "QTabWidget::pane { border: none; border-top: 2px solid %2; background: %1; }"
        "QTabWidget::tab-bar { left: 0px; }"
        "QTabBar { background: transparent; }"
        "QTabBar::tab { background: rgb(176,196,212); color: %2; border: none;"
        "  padding: 4px 16px; margin-right: 2px; min-width: 60px; }"
        "QTabBar::tab:hover:!selected { background: rgb(200,216,228); }"
        "QTabBar::tab:selected { background: %2; color: white; }");
    setStyleSheet(style.arg(skin::CssRgb(skin::kPageColour), skin::CssRgb(skin::kFrameColour)));
    // One font for normal and selected tabs.
    const QFont f = SkinPointFont(skin::kTabFontPoints);
    setFont(f);
    tabBar()->setFont(f);
}

CTabContainer::CTabContainer(QWidget *parent, int dialogNumber, int placeholderId,
                             bool relayoutOnResize, int tabControlId)
    : QWidget(parent), m_placeholder(new QWidget(this)), m_tab(new CSkinTabWidget(this)),
      m_relayoutOnResize(relayoutOnResize)
{
    setObjectName(QString::number(dialogNumber));
    m_placeholder->setObjectName(QString::number(placeholderId));
    m_placeholder->setGeometry(0, 0, 1, 1);
    m_placeholder->hide(); // only marks where the tab control starts
    m_tab->setObjectName(QString::number(tabControlId));
    LayoutTabControl();
}

void CTabContainer::SetPageId(QWidget *page, int controlId)
{
    page->setProperty("controlId", controlId);
}

int CTabContainer::PageId(const QWidget *page)
{
    return page->property("controlId").toInt();
}

int CTabContainer::AddTab(QWidget *page, const QString &caption)
{
    const int index = m_tab->addTab(page, caption);
    return index;
}

void CTabContainer::Place(const QRect &geometry)
{
    setGeometry(geometry);
    LayoutTabControl();
}

void CTabContainer::LayoutTabControl()
{
    if (!m_placeholder)
        return;
    m_tab->setGeometry(skin::TabControlRect(m_placeholder->geometry(), rect()));
}

void CTabContainer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_relayoutOnResize)
        LayoutTabControl();
}
