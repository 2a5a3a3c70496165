// The navigation page (dialog 3160, tab "网址导航"): the maker's page of web
// links in an embedded browser, loaded once when the page is made.
#pragma once

#include <QUrl>
#include <QWidget>

class CDlgNavigation : public QWidget
{
    Q_OBJECT
public:
    explicit CDlgNavigation(QWidget *parent = nullptr);
    // The browser control (1103); a QWebEngineView when available.
    QWidget *Browser() const { return m_browser; }
    QUrl StartAddress() const { return m_start; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_browser = nullptr;
    QUrl m_start;
};
