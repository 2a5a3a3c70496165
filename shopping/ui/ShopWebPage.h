// A shopping page: one browser control that shows one page of the maker's
// web server, loaded once when the page is made.
#pragma once

#include <QWidget>

namespace cartwyn {

class CWebView;

class CShopWebPage : public QWidget
{
    Q_OBJECT
public:
    enum class Place {
        Frame, // (1, 96) 848 x 525 in the frame, or a tab page of shops
        Search // (0, 0) 850 x 527, a tab page of the search container
    };

    CShopWebPage(QWidget *parent, int dialogId, const QString &path, Place place);

    // The browser control; null until the page has started.
    CWebView *View() const { return m_view; }
    // Makes the browser control and navigates, once. A page starts itself
    // when it is made, unless pages are told to wait (below).
    void Start();
    // While true, new pages wait for Start(): the program first paints its
    // window and then starts all pages at once.
    static void SetDeferredStart(bool deferred);
    QUrl Url() const;
    static QUrl UrlFor(const QString &path);
    // The config.ini that names the maker's host; by default the one in the
    // program's data folder. Tests point it elsewhere.
    static void UseConfigIni(const QString &iniPath);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;

private:
    CWebView *m_view = nullptr;
    QString m_path;
};

} // namespace cartwyn
