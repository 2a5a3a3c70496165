// The navigation page (dialog 3160, tab "网址导航"): the maker's page of web
// links in an embedded browser, loaded once. The browser is made with the
// page, or on the page's first show while page loading is deferred
// (FirstShowLoad): a web engine costs start-up time and memory. Links that
// want a new window open in the user's browser.
#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>

class CDlgNavigation : public QWidget
{
    Q_OBJECT
public:
    explicit CDlgNavigation(QWidget *parent = nullptr);
    // The browser control (1103); a QWebEngineView when available. Null
    // until it is made.
    QWidget *Browser() const { return m_browser; }
    QUrl StartAddress() const { return m_start; }
    // How a page's new-window address reaches the browser; empty for
    // OpenInBrowser. Set before the browser is made (tests replace it).
    std::function<void(const QString &)> openAddress;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void MakeBrowser();

    QWidget *m_browser = nullptr;
    QUrl m_start;
};
