#include "skin/ui/WebNewWindows.h"

#include "platform/BrowserLauncher.h"

#include <QTimer>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>

using namespace Qt::StringLiterals;

namespace {

// A script that opens an empty window and sets its address later does so
// within moments; a stand-in left unused this long is forgotten.
constexpr int kStandInLifeMs = 5 * 60 * 1000;

// The window a script opened empty: never shown; the first web address it
// is sent to goes to the browser.
class BlankWindowStandIn : public QWebEnginePage
{
public:
    BlankWindowStandIn(QWebEngineProfile *profile, std::function<void(const QString &)> open,
                       QObject *parent)
        : QWebEnginePage(profile, parent), m_open(std::move(open))
    {
        connect(this, &QWebEnginePage::windowCloseRequested, this, &QObject::deleteLater);
        QTimer::singleShot(kStandInLifeMs, this, &QObject::deleteLater);
        // A stand-in may open windows too (w.open(...)).
        SendNewWindowsToBrowser(this, m_open);
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        Q_UNUSED(type);
        if (!isMainFrame)
            return true;
        const QString address = AddressForBrowser(url);
        if (address.isEmpty())
            return url.isEmpty() || url.scheme() == u"about"_s;
        if (!m_handedOver) {
            m_handedOver = true;
            m_open(address);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void(const QString &)> m_open;
    bool m_handedOver = false;
};

} // namespace

QString AddressForBrowser(const QUrl &url)
{
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != u"http"_s && scheme != u"https"_s))
        return QString();
    return url.toString(QUrl::FullyEncoded);
}

void SendNewWindowsToBrowser(QWebEnginePage *page, std::function<void(const QString &)> open)
{
    if (!open)
        open = [](const QString &address) { OpenInBrowser(address); };
    // Leaving a request unanswered keeps the engine from opening anything
    // itself.
    QObject::connect(page, &QWebEnginePage::newWindowRequested, page,
                     [page, open](QWebEngineNewWindowRequest &request) {
                         const QUrl url = request.requestedUrl();
                         if (const QString address = AddressForBrowser(url); !address.isEmpty()) {
                             open(address);
                             return;
                         }
                         // An empty window comes as about:blank, which the engine
                         // may have marked "#blocked"; javascript:, file: and
                         // data: stay where they are.
                         if (!url.isEmpty() &&
                             !(url.scheme() == u"about"_s && url.path() == u"blank"_s))
                             return;
                         request.openIn(new BlankWindowStandIn(page->profile(), open, page));
                     });
}
