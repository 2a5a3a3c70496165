// A shopping page: one browser control that shows one page of the maker's
// web server, loaded once when the page is made.
#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

namespace cartwyn {

class CFindBar;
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

    // What a browser's keys do on the page: Alt+Left and Alt+Right, F5 and
    // Ctrl+R, Esc, Ctrl+F, Ctrl+0, Ctrl++ and Ctrl+-. Each does nothing
    // before the page has started.
    void GoBack();
    void GoForward();
    void Reload();
    // Stops a load under way; false when there was none.
    bool StopLoading();
    void ShowFindBar();
    void ZoomIn() { SetZoom(ZoomStepFrom(+1)); }
    void ZoomOut() { SetZoom(ZoomStepFrom(-1)); }
    void ResetZoom() { SetZoom(1.0); }

    bool IsLoading() const { return m_loading; }
    // The zoom the page is shown at and keeps across restarts.
    double Zoom() const { return m_zoom; }
    // The find bar; null until Ctrl+F first opens it.
    CFindBar *FindBar() const { return m_findBar; }
    // The sign that the page is loading; shown while a load takes longer
    // than a moment.
    QWidget *LoadingSign() const { return m_sign; }
    // What covers the control until its first page has come; null after.
    QWidget *Curtain() const { return m_curtain; }
    // The file that keeps the pages' zooms: "zoom.ini" in the web profile's
    // folder, or none without a profile.
    static QString ZoomFile();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void OnLoadStarted();
    void OnLoadFinished();
    void PlaceSign();
    double ZoomStepFrom(int direction) const;
    void SetZoom(double factor);
    void TakeViewZoom();

    CWebView *m_view = nullptr;
    QString m_path;
    CFindBar *m_findBar = nullptr;
    QWidget *m_sign = nullptr;
    QWidget *m_curtain = nullptr;
    QTimer m_signDelay;
    bool m_loading = false;
    bool m_everShown = false; // the view has shown a page
    double m_zoom = 1.0;
};

} // namespace cartwyn
