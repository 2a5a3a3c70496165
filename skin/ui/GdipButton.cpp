/*
 * An image button that builds its face pictures once, whenever a picture is set: standard,
 * pressed, hover and grey from the standard picture, and alternate, pressed and hover from an
 * optional alternate picture. Each lies on a canvas one pixel larger. A paint asks
 * CurrentPicture(), which chooses by disabled, pressed, hover and alternate state, and copies that
 * one picture. In toggle mode each mouse press or Space press flips the alternate state. Focus
 * changes repaint the dotted focus frame.
 */
#include "skin/ui/GdipButton.h"

#include "skin/ui/SkinMetrics.h"
#include "skin/ui/SkinPaint.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

namespace {

// The picture on a canvas one logical pixel wider and taller, at `offset`;
// a high-DPI picture keeps its ratio.
QPixmap Shifted(const QPixmap &src, QPoint offset)
{
    const qreal ratio = src.devicePixelRatio();
    // The extra pixel makes room for the pressed picture's (1, 1) offset: a 62x23 picture gives a
    // 63x24 canvas, 126x48 device pixels at ratio 2.
    const QSize logical = src.deviceIndependentSize().toSize() + QSize(1, 1);
    QPixmap out(logical * ratio);
    out.setDevicePixelRatio(ratio);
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
    // Tab reaches the button and Space presses it; a click leaves the
    // keyboard focus where it was, as before.
    setFocusPolicy(Qt::TabFocus);
    if (pngNumber)
        SetImage(pngNumber);
}

QImage CGdipButton::HoverImage(const QImage &src)
{
    // ARGB32 makes each scan line an array of QRgb, and being unpremultiplied, the colour change
    // does not depend on alpha.
    QImage img = src.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = line[x];
            // Each channel becomes v × 1.05 + 12.75: 200 gives 223, and 250 gives 275.25, which is
            // clamped to 255. Alpha is kept.
            auto f = [](int v) { return std::clamp(qRound(v * 1.05 + 0.05 * 255), 0, 255); };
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
            // Weighted luminance: pure red (255, 0, 0) gives 76.5, rounded to 77. Alpha is kept.
            const int g =
                std::clamp(qRound(0.3 * qRed(c) + 0.59 * qGreen(c) + 0.11 * qBlue(c)), 0, 255);
            line[x] = qRgba(g, g, g, qAlpha(c));
        }
    }
    return img;
}

bool CGdipButton::SetImage(int pngNumber)
{
    QPixmap pm;
    LoadPngImage(pngNumber, pm);
    // The label drawn in the picture is the button's text (never painted:
    // the picture shows it), so screen readers name the button by it.
    if (const QString label = PngLabel(pngNumber); !label.isEmpty())
        setText(label);
    return SetImage(pm);
}

bool CGdipButton::SetImage(const QPixmap &picture)
{
    m_std = picture;
    // CurrentPicture() answers None until Prepare() has rebuilt the set.
    m_bHaveBitmaps = false;
    // A null picture leaves the button's previous size.
    if (!m_std.isNull())
        resize(m_std.deviceIndependentSize().toSize() + QSize(1, 1));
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
    // All eight slots are cleared, so no picture from an earlier set survives.
    for (QPixmap &p : m_pictures)
        p = QPixmap();
    if (m_std.isNull())
        return; // without a standard picture nothing is built or drawn
    const QImage std = m_std.toImage();
    m_pictures[int(Picture::Standard)] = Shifted(m_std, {0, 0});
    m_pictures[int(Picture::StandardPressed)] = Shifted(m_std, {1, 1});
    m_pictures[int(Picture::StandardHover)] = Shifted(QPixmap::fromImage(HoverImage(std)), {0, 0});
    m_pictures[int(Picture::Grey)] = Shifted(QPixmap::fromImage(GreyImage(std)), {0, 0});
    // There is no grey alternate; a disabled button always shows the grey standard picture.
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
    // Slot 0, matching None, is never filled.
    return which == Picture::None ? QPixmap() : m_pictures[int(which)];
}

CGdipButton::Picture CGdipButton::CurrentPicture() const
{
    if (!m_bHaveBitmaps)
        return Picture::None;
    // Priority: disabled, then pressed, then hover, then plain. The alternate set is used only
    // when toggled and an alternate picture loaded.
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
    // Without a picture the hint is skin::kButtonSize.
    return m_std.isNull() ? skin::kButtonSize
                          : m_std.deviceIndependentSize().toSize() + QSize(1, 1);
}

void CGdipButton::paintEvent(QPaintEvent *)
{
    const QPixmap pm = Prepared(CurrentPicture());
    if (pm.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, pm);
    if (hasFocus()) {
        // A dotted focus frame inside the face, as Windows draws it.
        p.setPen(QPen(QColor(0, 0, 0), 1, Qt::DotLine));
        // The face is the picture without its extra pixel: a 63x24 pixmap gives a 62x23 face and a
        // frame at (3, 3) sized 55x16.
        const QSize face = pm.deviceIndependentSize().toSize() - QSize(1, 1);
        p.drawRect(QRect(QPoint(3, 3), face - QSize(7, 7)));
    }
}

void CGdipButton::keyPressEvent(QKeyEvent *event)
{
    // Auto-repeat is ignored, so holding Space flips the alternate state once.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && !IsDisabled() && m_bIsToggle)
        m_bIsAlt = !m_bIsAlt;
    QAbstractButton::keyPressEvent(event);
}

void CGdipButton::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    update();
}

void CGdipButton::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    update();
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
    // A press on a disabled button is swallowed and never reaches the base class.
    if (IsDisabled())
        return;
    // The flip happens on press, before the base class emits clicked on release.
    if (m_bIsToggle)
        m_bIsAlt = !m_bIsAlt;
    QAbstractButton::mousePressEvent(event);
}

void CGdipButton::SetDisabled(bool disabled)
{
    m_bIsDisabled = disabled;
    // Disabling the widget as well stops Qt from delivering input and Tab focus.
    setEnabled(!disabled);
    update();
}

void CGdipButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // Repaints when the enabled state changes by any other route, so the grey picture follows
    // setEnabled().
    if (event->type() == QEvent::EnabledChange)
        update();
}
