#include "shopping/ui/ShopWebPage.h"

#include "platform/MakerSettings.h"
#include "resources/CartwynIds.h"
#include "shopping/logic/PageZoom.h"
#include "shopping/ui/FindBar.h"
#include "shopping/ui/ShopProfile.h"
#include "shopping/ui/WebView.h"
#include "skin/ui/SkinMetrics.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QWebEngineHistory>
#include <QWebEnginePage>

#include <cmath>

namespace cartwyn {

namespace {

bool &DeferredStart()
{
    static bool deferred = false;
    return deferred;
}

QString &ConfigIniOverride()
{
    static QString path;
    return path;
}

bool IsEscOrEnter(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// A load shorter than this shows no sign; a longer one shows it.
constexpr int kSignDelayMs = 250;

QWidget *MakeLoadingSign(QWidget *parent)
{
    auto *sign = new QWidget(parent);
    sign->setObjectName(QStringLiteral("LoadingSign"));
    sign->setAttribute(Qt::WA_StyledBackground);
    const QColor back = skin::kListHeadingColour;
    sign->setStyleSheet(QStringLiteral("#LoadingSign { background: %1; border: 1px solid %2;"
                                       " border-top: none; border-bottom-left-radius: 4px;"
                                       " border-bottom-right-radius: 4px; }"
                                       "QLabel { color: white; }"
                                       "QProgressBar { background: %3; border: none; }"
                                       "QProgressBar::chunk { background: white; }")
                            .arg(back.name(), back.darker(140).name(), back.darker(125).name()));
    auto *row = new QHBoxLayout(sign);
    row->setContentsMargins(10, 4, 10, 5);
    row->setSpacing(8);
    auto *text = new QLabel(QStringLiteral("正在加载…"), sign);
    auto *bar = new QProgressBar(sign);
    bar->setRange(0, 0); // runs without a known end
    bar->setTextVisible(false);
    bar->setFixedSize(60, 4);
    row->addWidget(text);
    row->addWidget(bar);
    sign->setAccessibleName(text->text());
    sign->adjustSize();
    sign->hide();
    return sign;
}

} // namespace

CShopWebPage::CShopWebPage(QWidget *parent, int dialogId, const QString &path, Place place)
    : QWidget(parent), m_path(path)
{
    setObjectName(QString::number(dialogId));
    if (place == Place::Frame)
        setGeometry(skin::kCartwynPageRect);
    else
        setGeometry(0, 0, 850, 527);
    m_sign = MakeLoadingSign(this);
    m_signDelay.setSingleShot(true);
    m_signDelay.setInterval(kSignDelayMs);
    connect(&m_signDelay, &QTimer::timeout, this, [this] {
        if (m_loading) {
            PlaceSign();
            m_sign->show();
            m_sign->raise();
        }
    });

    if (!DeferredStart())
        Start();
}

void CShopWebPage::SetDeferredStart(bool deferred)
{
    DeferredStart() = deferred;
}

void CShopWebPage::Start()
{
    if (m_view)
        return;
    m_view = new CWebView(this);
    // The control's own 2-pixel left and top edges lie outside the page;
    // its right and bottom edges meet the page's.
    m_view->SetPlacement(QRect(-2, -2, width() + 2, height() + 2));
    // Until its first page has come, a curtain in the page's own colour
    // covers the control, with the loading sign on it, instead of an empty
    // white area. The control's empty surface is painted in that colour
    // too, for the moment between lifting the curtain and its first picture.
    m_view->page()->setBackgroundColor(skin::kPageColour);
    m_view->show();
    m_curtain = new QWidget(this);
    m_curtain->setObjectName(QStringLiteral("LoadingCurtain"));
    m_curtain->setAutoFillBackground(true);
    QPalette curtain = m_curtain->palette();
    curtain.setColor(QPalette::Window, skin::kPageColour);
    m_curtain->setPalette(curtain);
    m_curtain->setGeometry(rect());
    m_curtain->show();
    m_curtain->raise();
    m_sign->raise();
    connect(m_view, &QWebEngineView::loadStarted, this, &CShopWebPage::OnLoadStarted);
    connect(m_view, &QWebEngineView::loadFinished, this, &CShopWebPage::OnLoadFinished);
    connect(m_view, &CWebView::ZoomChangedByWheel, this, &CShopWebPage::TakeViewZoom);
    m_zoom = PageZoomStore(ZoomFile()).Zoom(m_path);
    m_view->setZoomFactor(m_zoom);
    m_view->Navigate(UrlFor(m_path));
    OnLoadStarted(); // the signal may come only once the engine runs
}

QString CShopWebPage::ZoomFile()
{
    const CShopProfile *profile = CShopProfile::Current();
    return profile ? profile->StorageFolder() + QStringLiteral("/zoom.ini") : QString();
}

void CShopWebPage::OnLoadStarted()
{
    if (m_loading)
        return;
    m_loading = true;
    // The first load shows its sign at once: there is nothing else to see.
    if (m_everShown)
        m_signDelay.start();
    else
        m_signDelay.start(0);
}

void CShopWebPage::OnLoadFinished()
{
    m_loading = false;
    m_signDelay.stop();
    m_sign->hide();
    if (!m_everShown) {
        m_everShown = true;
        delete m_curtain;
        m_curtain = nullptr;
        // A page that leaves its background empty is white, as in any browser.
        QTimer::singleShot(200, m_view,
                           [view = m_view] { view->page()->setBackgroundColor(Qt::white); });
        update();
    }
    // A new address may come with the engine's own zoom; the page's holds.
    if (std::abs(m_view->zoomFactor() - m_zoom) > 0.001)
        m_view->setZoomFactor(m_zoom);
}

void CShopWebPage::PlaceSign()
{
    m_sign->adjustSize();
    if (m_everShown) // a strip hanging from the page's top edge, over the old page
        m_sign->move((width() - m_sign->width()) / 2, 0);
    else
        m_sign->move((width() - m_sign->width()) / 2, (height() - m_sign->height()) / 2);
}

void CShopWebPage::GoBack()
{
    if (m_view && m_view->history()->canGoBack())
        m_view->back();
}

void CShopWebPage::GoForward()
{
    if (m_view && m_view->history()->canGoForward())
        m_view->forward();
}

void CShopWebPage::Reload()
{
    if (m_view)
        m_view->reload();
}

bool CShopWebPage::StopLoading()
{
    if (!m_view || !m_loading)
        return false;
    m_view->stop();
    return true;
}

void CShopWebPage::ShowFindBar()
{
    if (!m_view)
        return;
    if (!m_findBar)
        m_findBar = new CFindBar(m_view, skin::kListHeadingColour, this);
    m_findBar->Open();
}

double CShopWebPage::ZoomStepFrom(int direction) const
{
    return NextZoomStep(m_view ? m_view->zoomFactor() : m_zoom, direction);
}

void CShopWebPage::SetZoom(double factor)
{
    if (!m_view)
        return;
    m_zoom = factor;
    m_view->setZoomFactor(factor);
    // The page shows the zoom; a file that cannot keep it forgets it.
    static_cast<void>(PageZoomStore(ZoomFile()).SetZoom(m_path, factor));
}

void CShopWebPage::TakeViewZoom()
{
    if (m_view && std::abs(m_view->zoomFactor() - m_zoom) > 0.001) {
        m_zoom = m_view->zoomFactor();
        static_cast<void>(PageZoomStore(ZoomFile()).SetZoom(m_path, m_zoom));
    }
}

void CShopWebPage::paintEvent(QPaintEvent *)
{
    if (m_everShown)
        return;
    QPainter p(this);
    p.fillRect(rect(), skin::kPageColour);
}

void CShopWebPage::UseConfigIni(const QString &iniPath)
{
    ConfigIniOverride() = iniPath;
}

QUrl CShopWebPage::UrlFor(const QString &path)
{
    const QString ini = ConfigIniOverride().isEmpty() ? ConfigIniPath() : ConfigIniOverride();
    return QUrl(QStringLiteral("http://") + MakerWebHost(ini) + path);
}

QUrl CShopWebPage::Url() const
{
    return UrlFor(m_path);
}

void CShopWebPage::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (m_view)
        m_view->SetPlacement(QRect(-2, -2, width() + 2, height() + 2));
    if (m_findBar)
        m_findBar->PlaceIn(width());
    if (m_curtain)
        m_curtain->setGeometry(rect());
    PlaceSign();
}

// Esc and Enter have already been offered to the web content (a form still
// submits on Enter); what it leaves unhandled stops here, so neither key
// ever closes the page or the program.
void CShopWebPage::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && m_findBar && m_findBar->isVisible())
        m_findBar->Close();
    if (IsEscOrEnter(e)) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void CShopWebPage::keyReleaseEvent(QKeyEvent *e)
{
    if (IsEscOrEnter(e)) {
        e->accept();
        return;
    }
    QWidget::keyReleaseEvent(e);
}

} // namespace cartwyn
