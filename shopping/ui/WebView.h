// The browser control of a shopping page: a web view that never shows a
// context menu and never lets a right click reach the page. It uses the
// program's web profile, and what a page asks to show in a new window
// (target="_blank", window.open) opens in the user's own browser.
#pragma once

#include <QWebEngineView>

namespace cartwyn {

class CWebView : public QWebEngineView
{
    Q_OBJECT
public:
    explicit CWebView(QWidget *parent = nullptr);

    // Left, top, width and height of the control in its page.
    void SetPlacement(const QRect &rect) { setGeometry(rect); }
    void Navigate(const QUrl &url) { load(url); }

    // The address a new-window request hands to the user's browser; empty
    // for one that is not a web address (about:blank, javascript:, file:).
    static QString AddressForBrowser(const QUrl &url);

Q_SIGNALS:
    // Ctrl and the wheel have changed the zoom (the engine does it itself).
    void ZoomChangedByWheel();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
};

} // namespace cartwyn
