#include "skin/ui/GdipButton.h"

#include "skin/ui/SkinPaint.h"

#include <QEnterEvent>
#include <QPainter>
#include <algorithm>

namespace {

QPixmap Shifted(const QPixmap &src, QPoint offset)
{
    QPixmap out(src.size() + QSize(1, 1));
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawPixmap(offset, src);
    return out;
}

} // namespace

CGdipButton::CGdipButton(QWidget *parent, int pngNumber, int controlId) : QAbstractButton(parent)
{
    if (controlId)
        setObjectName(QString::number(controlId));
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    if (pngNumber)
        SetImage(pngNumber);
}

QImage CGdipButton::HoverImage(const QImage &src)
{
    QImage img = src.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = line[x];
            auto f = [](int v) { return std::clamp(int(v * 1.05 + 0.05 * 255 + 0.5), 0, 255); };
            line[x] = qRgba(f(qRed(c)), f(qGreen(c)), f(qBlue(c)), qAlpha(c));
        }
    }
    return img;
}

QImage CGdipButton::GreyImage(const QImage &src)
{
    QImage img = src.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = line[x];
            const int g =
                std::clamp(int(0.3 * qRed(c) + 0.59 * qGreen(c) + 0.11 * qBlue(c) + 0.5), 0, 255);
            line[x] = qRgba(g, g, g, qAlpha(c));
        }
    }
    return img;
}

bool CGdipButton::SetImage(int pngNumber)
{
    QPixmap pm;
    LoadPngImage(pngNumber, pm);
    return SetImage(pm);
}

bool CGdipButton::SetImage(const QPixmap &picture)
{
    m_std = picture;
    m_bHaveBitmaps = false;
    if (!m_std.isNull())
        resize(m_std.size() + QSize(1, 1));
    Prepare();
    update();
    return !m_std.isNull();
}

bool CGdipButton::SetAltImage(int pngNumber)
{
    m_alt = LoadPngImage(pngNumber);
    m_bHaveAltImage = !m_alt.isNull();
    m_bHaveBitmaps = false;
    Prepare();
    update();
    return m_bHaveAltImage;
}

void CGdipButton::Prepare()
{
    for (QPixmap &p : m_pictures)
        p = QPixmap();
    if (m_std.isNull())
        return; // without a standard picture nothing is built or drawn
    const QImage std = m_std.toImage();
    m_pictures[int(Picture::Standard)] = Shifted(m_std, {0, 0});
    m_pictures[int(Picture::StandardPressed)] = Shifted(m_std, {1, 1});
    m_pictures[int(Picture::StandardHover)] = Shifted(QPixmap::fromImage(HoverImage(std)), {0, 0});
    m_pictures[int(Picture::Grey)] = Shifted(QPixmap::fromImage(GreyImage(std)), {0, 0});
    if (m_bHaveAltImage) {
        m_pictures[int(Picture::Alt)] = Shifted(m_alt, {0, 0});
        m_pictures[int(Picture::AltPressed)] = Shifted(m_alt, {1, 1});
        m_pictures[int(Picture::AltHover)] =
            Shifted(QPixmap::fromImage(HoverImage(m_alt.toImage())), {0, 0});
    }
    m_bHaveBitmaps = true;
}

QPixmap CGdipButton::Prepared(Picture which) const
{
    return which == Picture::None ? QPixmap() : m_pictures[int(which)];
}

CGdipButton::Picture CGdipButton::CurrentPicture() const
{
    if (!m_bHaveBitmaps)
        return Picture::None;
    if (IsDisabled())
        return Picture::Grey;
    const bool alt = m_bIsAlt && m_bHaveAltImage;
    if (isDown())
        return alt ? Picture::AltPressed : Picture::StandardPressed;
    if (m_bIsHovering)
        return alt ? Picture::AltHover : Picture::StandardHover;
    return alt ? Picture::Alt : Picture::Standard;
}

QSize CGdipButton::sizeHint() const
{
    return m_std.isNull() ? QSize(63, 24) : m_std.size() + QSize(1, 1);
}

void CGdipButton::paintEvent(QPaintEvent *)
{
    const QPixmap pm = Prepared(CurrentPicture());
    if (pm.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, pm);
}

void CGdipButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_bIsHovering = true;
    update();
}

void CGdipButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_bIsHovering = false;
    update();
}

void CGdipButton::mousePressEvent(QMouseEvent *event)
{
    if (IsDisabled())
        return;
    if (m_bIsToggle)
        m_bIsAlt = !m_bIsAlt;
    QAbstractButton::mousePressEvent(event);
}

void CGdipButton::SetDisabled(bool disabled)
{
    m_bIsDisabled = disabled;
    setEnabled(!disabled);
    update();
}

void CGdipButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}
