#include "shopping/ui/ShopWebPage.h"

#include "platform/MakerSettings.h"
#include "resources/CartwynIds.h"
#include "shopping/ui/WebView.h"
#include "skin/ui/SkinMetrics.h"

#include <QKeyEvent>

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

} // namespace

CShopWebPage::CShopWebPage(QWidget *parent, int dialogId, const QString &path, Place place)
    : QWidget(parent), m_path(path)
{
    setObjectName(QString::number(dialogId));
    if (place == Place::Frame)
        setGeometry(skin::kCartwynPageRect);
    else
        setGeometry(0, 0, 850, 527);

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
    m_view->show();
    m_view->Navigate(UrlFor(m_path));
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
}

// Esc and Enter have already been offered to the web content (a form still
// submits on Enter); what it leaves unhandled stops here, so neither key
// ever closes the page or the program.
void CShopWebPage::keyPressEvent(QKeyEvent *e)
{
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
