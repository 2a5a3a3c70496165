// The browser control of a shopping page: a web view that never shows a
// context menu and never lets a right click reach the page.
#pragma once

#include <QWebEngineView>

namespace cartwyn {

class CExplorer1 : public QWebEngineView
{
    Q_OBJECT
public:
    explicit CExplorer1(QWidget *parent = nullptr);

    // Left, top, width and height of the control in its page.
    void SetPlacement(const QRect &rect) { setGeometry(rect); }
    void Navigate(const QUrl &url) { load(url); }

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
};

} // namespace cartwyn
