#include "shopping/ui/WebView.h"

#include "resources/CartwynIds.h"
#include "shopping/ui/ShopProfile.h"
#include "skin/ui/WebNewWindows.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWebEnginePage>
#include <QWheelEvent>

namespace cartwyn {

CWebView::CWebView(QWidget *parent) : QWebEngineView(parent)
{
    setObjectName(QString::number(cid::IDC_EXPLORER));
    setContextMenuPolicy(Qt::NoContextMenu);
    // Enter belongs to the web content (a form submits on it); the frame
    // around must not take it away.
    setProperty("skinPassEnter", true);
    if (CShopProfile *profile = CShopProfile::Current())
        setPage(new QWebEnginePage(profile->Profile(), this));
    // Cartwyn has no windows of its own for a page: a link or script that
    // asks for one goes to the user's browser, also one that opens an empty
    // window and sends it somewhere afterwards.
    SendNewWindowsToBrowser(page());
}

QString CWebView::AddressForBrowser(const QUrl &url)
{
    return ::AddressForBrowser(url);
}

bool CWebView::event(QEvent *e)
{
    // The engine draws into a child widget that it makes (and may remake)
    // itself; watch every one of them for right clicks.
    if (e->type() == QEvent::ChildAdded) {
        if (auto *child = static_cast<QChildEvent *>(e)->child(); child && child->isWidgetType())
            child->installEventFilter(this);
    }
    return QWebEngineView::event(e);
}

bool CWebView::eventFilter(QObject *watched, QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(e)->button() == Qt::RightButton)
            return true;
        break;
    case QEvent::ContextMenu:
        return true;
    case QEvent::Wheel:
        // The engine takes the zoom from the event on its own thread's turn;
        // it is read a moment later.
        if (static_cast<QWheelEvent *>(e)->modifiers() & Qt::ControlModifier)
            QTimer::singleShot(150, this, &CWebView::ZoomChangedByWheel);
        break;
    default:
        break;
    }
    return QWebEngineView::eventFilter(watched, e);
}

void CWebView::contextMenuEvent(QContextMenuEvent *e)
{
    e->accept();
}

} // namespace cartwyn
