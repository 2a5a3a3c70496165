#include "organiser/ui/DlgNavigation.h"

#include "organiser/logic/SearchSettings.h"
#include "platform/MakerSettings.h"
#include "resources/KestrovaIds.h"
#include "skin/ui/FirstShowLoad.h"

#ifdef KESTROVA_HAVE_WEBENGINE
#include "skin/ui/WebNewWindows.h"

#include <QWebEngineView>
#else
#include <QLabel>
#endif

CDlgNavigation::CDlgNavigation(QWidget *parent) : QWidget(parent)
{
    setObjectName(QString::number(kid::IDD_DLG_NAVIGATION));
    setGeometry(1, 1, 918, 680);
    m_start = QUrl(NavigationAddress(MakerWebHost()));
    new FirstShowLoad(this, [this] { MakeBrowser(); });
}

void CDlgNavigation::MakeBrowser()
{
#ifdef KESTROVA_HAVE_WEBENGINE
    auto *view = new QWebEngineView(this);
    // No context menu: the right button does nothing in the page.
    view->setContextMenuPolicy(Qt::NoContextMenu);
    // The page's links that want a window of their own (target="_blank",
    // window.open) open in the user's browser, as Cartwyn's do.
    SendNewWindowsToBrowser(view->page(), openAddress);
    m_browser = view;
    m_browser->setObjectName(QString::number(kid::IDC_NAV_BROWSER));
    view->load(m_start);
#else
    auto *label = new QLabel(m_start.toString(), this);
    m_browser = label;
    m_browser->setObjectName(QString::number(kid::IDC_NAV_BROWSER));
#endif
    m_browser->setGeometry(rect().adjusted(-2, -2, 0, 0));
    m_browser->show();
}

void CDlgNavigation::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The browser's left and top edges lie 2 pixels outside the page.
    if (m_browser)
        m_browser->setGeometry(rect().adjusted(-2, -2, 0, 0));
}
