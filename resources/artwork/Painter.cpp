/*
 * Draws the artwork with QPainter onto images made by NewImage, whose buffer size follows a
 * file-wide scale set through SetScale. Every picture is drawn in logical pixels: NewImage
 * multiplies the buffer size by the scale and sets the device pixel ratio, so the same coordinates
 * serve both the 1x and 2x sets. Tile paints a glossy rounded square, then hands a Glyph the
 * painter moved to the tile's corner with a white round pen. The Glyph functions draw on a 44-unit
 * grid scaled by s / 44. NavIcon, PaintAppIcon and the AppIcon overloads build on Tile, while
 * buttons, key caps and the small icons are drawn directly. SetScale must be called before
 * NewImage for the scale to apply.
 */
#include "Painter.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace art {

namespace {

// Round caps and joins give glyph strokes rounded ends and corners; the caller picks the width.
QPen WhitePen(qreal width)
{
    return QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Draws the text in the halo colour at the eight one-pixel offsets around it, skipping (0, 0),
// which gives a thin outline. The caller must then draw the text itself on top in its own colour.
void Halo(QPainter &p, const QRectF &r, int flags, const QString &text, QColor halo)
{
    p.setPen(halo);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx || dy)
                p.drawText(r.translated(dx, dy), flags, text);
}

} // namespace

namespace {
// Read by every NewImage call at the moment it runs; starts at 1.
int g_scale = 1;
} // namespace

void SetScale(int scale)
{
    g_scale = scale;
}

// For example, 71 x 71 at scale 2 gives a 142 x 142 buffer with ratio 2, and painters still
// address 0..71. The transparent fill is needed because a new QImage holds uninitialised pixels.
QImage NewImage(int w, int h)
{
    // Painting stays in logical pixels; the painter scales to the device.
    QImage img(w * g_scale, h * g_scale, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(g_scale);
    img.fill(Qt::transparent);
    return img;
}

// A pixel size rather than a point size keeps the text the same logical size on any screen; bold =
// false gives Medium rather than Normal weight.
QFont LabelFont(int pixelSize, bool bold)
{
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(pixelSize);
    f.setWeight(bold ? QFont::Bold : QFont::Medium);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

void Tile(QPainter &p, QRectF box, QColor hue, const Glyph &glyph)
{
    // save/restore undoes the translation, pen and brush changes below, so the caller's painter
    // comes back unchanged.
    p.save();
    const qreal s = box.width();
    // The corner radius is 24% of the width: a 42-wide tile gets 10.08.
    const qreal radius = s * 0.24;
    // soft drop shadow
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 45));
    // The shadow is the same shape moved 1.5 down and drawn first, so the tile covers all of it
    // except a sliver along the bottom edge.
    p.drawRoundedRect(box.translated(0, 1.5), radius, radius);
    // Vertical gradient: lighter at the top, the plain hue at 55%, darker at the bottom.
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    g.setColorAt(0, hue.lighter(135));
    g.setColorAt(0.55, hue);
    g.setColorAt(1, hue.darker(125));
    p.setBrush(g);
    p.setPen(QPen(hue.darker(150), 1));
    p.drawRoundedRect(box, radius, radius);
    // glass highlight on the upper half
    QPainterPath gloss;
    // The gloss is inset 1.5 on the left, top and right, and its bottom is raised by half the
    // tile; for s = 42 it covers y 1.5 to 21.
    gloss.addRoundedRect(box.adjusted(1.5, 1.5, -1.5, -s * 0.5), radius * 0.8, radius * 0.8);
    QLinearGradient gg(box.topLeft(), QPointF(box.left(), box.top() + s * 0.5));
    gg.setColorAt(0, QColor(255, 255, 255, 110));
    gg.setColorAt(1, QColor(255, 255, 255, 15));
    p.fillPath(gloss, gg);
    // After the translation, glyph coordinates run from 0 to s starting at the tile's corner.
    p.translate(box.topLeft());
    p.setBrush(Qt::NoBrush);
    // The stroke is 6.5% of the tile: 2.73 for s = 42. With no brush, shapes stay hollow unless a
    // glyph sets its own brush.
    p.setPen(WhitePen(s * 0.065));
    glyph(p, s);
    p.restore();
}

QImage NavIcon(QColor hue, const QString &label, const Glyph &glyph, QColor labelColor)
{
    // The 42-wide tile at x 14.5 is centred in the 71-pixel image (14.5 + 21 = 35.5) and ends at y
    // 47.5; the label box below spans y 50 to 68.
    QImage img = NewImage(71, 71);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    Tile(p, QRectF(14.5, 5.5, 42, 42), hue, glyph);
    p.setFont(LabelFont(13));
    const QRectF r(0, 50, 71, 18);
    Halo(p, r, Qt::AlignCenter, label, QColor(255, 255, 255, 110));
    p.setPen(labelColor);
    p.drawText(r, Qt::AlignCenter, label);
    return img;
}

namespace {

// Top corners stay square; each bottom corner is a quadratic curve with its control point at the
// corner. With radius 4 the curve runs from 4 above the corner to 4 beside it.
QPainterPath BottomRounded(QRectF r, qreal radius)
{
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.topRight());
    path.lineTo(r.right(), r.bottom() - radius);
    path.quadTo(r.bottomRight(), QPointF(r.right() - radius, r.bottom()));
    path.lineTo(r.left() + radius, r.bottom());
    path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - radius));
    path.closeSubpath();
    return path;
}

// State 0 draws only the mark on a transparent image; states 1 and 2 add a face, a red gradient
// for close and translucent white for the others. `mark` is called twice, once for a shadow and
// once for the white mark.
QImage CaptionButton(int state, int w, int h, bool close,
                     const std::function<void(QPainter &, QPointF)> &mark)
{
    QImage img = NewImage(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The frame places the buttons two pixels above its top edge.
    const QRectF face(0.5, 0, w - 1.0, h - 0.5);
    if (state > 0) {
        QLinearGradient g(0, 0, 0, h);
        if (close) {
            const QColor top = state == 1 ? QColor(0xF0, 0x5A, 0x4A) : QColor(0xB8, 0x2A, 0x1E);
            const QColor bottom = state == 1 ? QColor(0xC8, 0x2E, 0x20) : QColor(0x8E, 0x1C, 0x12);
            g.setColorAt(0, top);
            g.setColorAt(1, bottom);
        } else {
            g.setColorAt(0, QColor(255, 255, 255, state == 1 ? 95 : 40));
            g.setColorAt(1, QColor(255, 255, 255, state == 1 ? 45 : 15));
        }
        p.fillPath(BottomRounded(face, 4), g);
        // The outline is darker while pressed (alpha 90 against 50).
        p.setPen(QPen(QColor(0, 0, 0, state == 2 ? 90 : 50), 1));
        p.drawPath(BottomRounded(face, 4));
    }
    // For 39 x 20 the centre is (19.5, 11); pressing moves it to (19.5, 12), so the mark sinks by
    // one pixel.
    const QPointF centre(w / 2.0, h / 2.0 + 1 + (state == 2 ? 1 : 0));
    p.setPen(QPen(QColor(0, 0, 0, 90), 2.0, Qt::SolidLine, Qt::RoundCap));
    // The translucent black copy one pixel lower is drawn first, and the white mark drawn after it
    // covers all but its lower edge.
    mark(p, centre + QPointF(0, 1));
    p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
    mark(p, centre);
    return img;
}

} // namespace

QImage CloseButton(int state, int w, int h)
{
    return CaptionButton(state, w, h, true, [](QPainter &p, QPointF c) {
        // With d = 4 the cross fills an 8 x 8 square around the centre.
        const qreal d = 4.0;
        p.drawLine(c + QPointF(-d, -d), c + QPointF(d, d));
        p.drawLine(c + QPointF(-d, d), c + QPointF(d, -d));
    });
}

QImage MinimiseButton(int state, int w, int h)
{
    return CaptionButton(state, w, h, false, [](QPainter &p, QPointF c) {
        // A 10-pixel bar three pixels below the centre.
        p.drawLine(c + QPointF(-5, 3), c + QPointF(5, 3));
    });
}

QImage PageButton(const QString &label, QColor accent)
{
    QImage img = NewImage(62, 23);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The half-pixel inset puts the one-pixel border on pixel centres, from 0.5 to 61.5 across the
    // 62-pixel width.
    const QRectF face(0.5, 0.5, 61, 22);
    QLinearGradient g(0, 0, 0, 23);
    g.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    // The jump between stops 0.48 and 0.52 gives a sharp two-tone split across the middle.
    g.setColorAt(0.48, QColor(0xEC, 0xF2, 0xF7));
    g.setColorAt(0.52, QColor(0xDC, 0xE7, 0xF0));
    g.setColorAt(1, QColor(0xC9, 0xD8, 0xE5));
    p.setBrush(g);
    p.setPen(QPen(accent, 1));
    p.drawRoundedRect(face, 3.5, 3.5);
    // A second, translucent white outline one pixel inside the border.
    p.setPen(QPen(QColor(255, 255, 255, 200), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(face.adjusted(1, 1, -1, -1), 2.5, 2.5);
    // Labels longer than three characters get 12 px, so a four-character label fits the 62-pixel
    // face; shorter ones get 13 px.
    p.setFont(LabelFont(label.size() > 3 ? 12 : 13));
    p.setPen(kInk);
    p.drawText(QRectF(0, 0, 62, 22), Qt::AlignCenter, label);
    return img;
}

QImage KeyCap(const QString &label, int w, int h)
{
    QImage img = NewImage(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The darker base plate fills the image. The top face is inset 2.5 at the sides, 1.5 at the
    // top and 5 at the bottom. For h = 34 the face spans y 2 to 28.5, leaving a lip about 5 px
    // high below it.
    const QRectF base(0.5, 0.5, w - 1.0, h - 1.0);
    p.setPen(QPen(QColor(0x6E, 0x82, 0x94), 1));
    p.setBrush(QColor(0xA9, 0xB8, 0xC6));
    p.drawRoundedRect(base, 5, 5);
    const QRectF top = base.adjusted(2.5, 1.5, -2.5, -5);
    QLinearGradient g(top.topLeft(), top.bottomLeft());
    g.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    g.setColorAt(1, QColor(0xE3, 0xEA, 0xF0));
    p.setPen(QPen(QColor(0x9A, 0xAB, 0xBA), 1));
    p.setBrush(g);
    p.drawRoundedRect(top, 4, 4);
    // A single character such as "1" is drawn at 15 px; longer labels such as "Ctrl" at 12 px.
    p.setFont(LabelFont(label.size() > 1 ? 12 : 15));
    p.setPen(kInk);
    p.drawText(top, Qt::AlignCenter, label);
    return img;
}

QImage Separator(int w, int h)
{
    QImage img = NewImage(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kNavy, 2, Qt::SolidLine, Qt::RoundCap));
    // A plus sign of two 8-pixel strokes, centred one pixel above the middle: for 16 x 34 the
    // centre is (8, 16).
    const QPointF c(w / 2.0, h / 2.0 - 1);
    p.drawLine(c + QPointF(-4, 0), c + QPointF(4, 0));
    p.drawLine(c + QPointF(0, -4), c + QPointF(0, 4));
    return img;
}

QImage Screen(const QString &digit)
{
    QImage img = NewImage(72, 60);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // stand
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x7D, 0x8E, 0x9C));
    QPainterPath stand;
    stand.moveTo(30, 44);
    stand.lineTo(42, 44);
    stand.lineTo(45, 54);
    stand.lineTo(27, 54);
    stand.closeSubpath();
    p.drawPath(stand);
    p.setBrush(QColor(0x5F, 0x70, 0x7E));
    p.drawRoundedRect(QRectF(20, 53, 32, 5), 2, 2);
    // bezel and screen
    p.setPen(QPen(QColor(0x2A, 0x35, 0x40), 1));
    p.setBrush(QColor(0x3A, 0x46, 0x52));
    // The bezel spans 2.5..69.5 by 2.5..45.5, and the screen area inside it spans 6..66 by 6..42.
    p.drawRoundedRect(QRectF(2.5, 2.5, 67, 43), 4, 4);
    QLinearGradient g(0, 6, 0, 42);
    g.setColorAt(0, kNavy.lighter(190));
    g.setColorAt(1, kNavy);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRect(QRectF(6, 6, 60, 36));
    QPainterPath gloss;
    gloss.moveTo(6, 6);
    gloss.lineTo(66, 6);
    gloss.lineTo(66, 14);
    // The reflection's lower edge curves from (66, 14) through the control point (36, 26) to (6,
    // 22).
    gloss.quadTo(36, 26, 6, 22);
    gloss.closeSubpath();
    p.fillPath(gloss, QColor(255, 255, 255, 40));
    QFont f = LabelFont(26);
    // Only the family is replaced; the 26-pixel size and the weight from LabelFont remain.
    f.setFamily(QStringLiteral("DejaVu Sans"));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(6, 5, 60, 36), Qt::AlignCenter, digit);
    return img;
}

QImage SearchField(int w, int h, bool withText)
{
    QImage img = NewImage(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF face(0.5, 0.5, w - 1.0, h - 1.0);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(0xF2, 0xF5, 0xF8));
    g.setColorAt(0.2, Qt::white);
    g.setColorAt(1, Qt::white);
    p.setBrush(g);
    p.setPen(QPen(QColor(0x8F, 0xA9, 0xBF), 1));
    p.drawRoundedRect(face, 3, 3);
    // The icon centre sits 9.5 from the right edge at half height: x 160.5 for w = 170.
    const QPointF c(w - 9.5, h / 2.0);
    // Without text, a magnifier is drawn: a 4-radius ring one unit up and left of c, with a handle
    // from +2 to +5 diagonally. With text, a grey disc of radius 6 with a white cross is drawn
    // instead.
    if (!withText) {
        p.setPen(QPen(QColor(0x5C, 0x74, 0x8A), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c + QPointF(-1, -1), 4, 4);
        p.drawLine(c + QPointF(2, 2), c + QPointF(5, 5));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x9A, 0xA8, 0xB5));
        p.drawEllipse(c, 6, 6);
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(-2.5, -2.5), c + QPointF(2.5, 2.5));
        p.drawLine(c + QPointF(-2.5, 2.5), c + QPointF(2.5, -2.5));
    }
    return img;
}

QImage FileIcon()
{
    QImage img = NewImage(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath page;
    // The page outline cuts the top-right corner from (9.5, 1.5) to (12.5, 4.5); the two lines
    // after it draw the fold.
    page.moveTo(3.5, 1.5);
    page.lineTo(9.5, 1.5);
    page.lineTo(12.5, 4.5);
    page.lineTo(12.5, 14.5);
    page.lineTo(3.5, 14.5);
    page.closeSubpath();
    p.setPen(QPen(QColor(0x5C, 0x74, 0x8A), 1));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.drawLine(QPointF(9.5, 1.5), QPointF(9.5, 4.5));
    p.drawLine(QPointF(9.5, 4.5), QPointF(12.5, 4.5));
    p.setPen(QPen(kNavy.lighter(160), 1));
    // Three lines of text at y 7.5, 9.5 and 11.5.
    for (qreal y : {7.5, 9.5, 11.5})
        p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
    return img;
}

QImage FolderIcon()
{
    QImage img = NewImage(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xB0, 0x80, 0x20), 1));
    p.setBrush(QColor(0xF0, 0xC0, 0x50));
    QPainterPath back;
    // The back panel has a tab: its top edge runs at y 3.5 to x 6, steps down to y 5 at x 7.5,
    // then runs on to the right edge.
    back.moveTo(1.5, 3.5);
    back.lineTo(6, 3.5);
    back.lineTo(7.5, 5);
    back.lineTo(14.5, 5);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    QLinearGradient g(0, 6, 0, 14);
    g.setColorAt(0, QColor(0xFF, 0xDC, 0x7A));
    g.setColorAt(1, QColor(0xF2, 0xB8, 0x40));
    p.setBrush(g);
    // The front panel, drawn after the back with the same pen and a gradient, covers y 6.5 to
    // 13.5.
    p.drawRect(QRectF(1.5, 6.5, 13, 7));
    return img;
}

void PaintAppIcon(QPainter &p, QColor hue, const Glyph &glyph)
{
    p.setRenderHint(QPainter::Antialiasing);
    Tile(p, QRectF(2.5, 2.5, 58, 58), hue, glyph);
}

QImage AppIcon(QColor hue, const Glyph &glyph)
{
    QImage img = NewImage(64, 64);
    QPainter p(&img);
    PaintAppIcon(p, hue, glyph);
    return img;
}

QImage AppIcon(QColor hue, const Glyph &glyph, int size)
{
    // Scaling by size / 64 fits the 64 grid into the picture: size 16 gives a factor of 0.25.
    // Strokes and fonts shrink with it, because the tile keeps s = 58.
    QImage img = NewImage(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(size / 64.0, size / 64.0);
    PaintAppIcon(p, hue, glyph);
    return img;
}

// ---- glyphs -------------------------------------------------------------

void GlyphNotes(QPainter &p, qreal s)
{
    // Glyphs are laid out on a 44-unit grid: a 42-wide tile gives u ≈ 0.955, a 58-wide tile u ≈
    // 1.318.
    const qreal u = s / 44.0;
    p.drawRoundedRect(QRectF(12 * u, 9 * u, 20 * u, 27 * u), 2 * u, 2 * u);
    QPen thin = p.pen();
    thin.setWidthF(2 * u);
    p.setPen(thin);
    for (qreal y : {17.0, 22.0, 27.0})
        p.drawLine(QPointF(16 * u, y * u), QPointF(28 * u, y * u));
    // Three short verticals cross the top edge at y 9, running from 6 to 11.
    for (qreal x : {16.0, 22.0, 28.0})
        p.drawLine(QPointF(x * u, 6 * u), QPointF(x * u, 11 * u));
}

void GlyphLedger(QPainter &p, qreal s)
{
    const qreal u = s / 44.0;
    p.drawRoundedRect(QRectF(10 * u, 9 * u, 18 * u, 25 * u), 2 * u, 2 * u);
    QPen thin = p.pen();
    thin.setWidthF(2 * u);
    p.setPen(thin);
    p.drawLine(QPointF(14 * u, 16 * u), QPointF(24 * u, 16 * u));
    p.drawLine(QPointF(14 * u, 21 * u), QPointF(21 * u, 21 * u));
    // The disc is filled yellow with a white rim and drawn after the page, so it overlaps the
    // page's lower-right corner.
    p.setBrush(QColor(0xF6, 0xC3, 0x3C));
    p.setPen(QPen(Qt::white, 2 * u));
    p.drawEllipse(QPointF(29 * u, 29 * u), 8 * u, 8 * u);
    // int() truncates the font size: s = 42 gives 10.5 → 10, s = 58 gives 14.5 → 14. The text
    // colour is then set apart from the pen used for the disc.
    QFont f = LabelFont(int(11 * u));
    f.setFamily(QStringLiteral("DejaVu Sans"));
    p.setFont(f);
    p.setPen(QColor(0x8A, 0x5A, 0x00));
    p.drawText(QRectF(21 * u, 21 * u, 16 * u, 16 * u), Qt::AlignCenter, QStringLiteral("¥"));
}

void GlyphPeople(QPainter &p, qreal s)
{
    const qreal u = s / 44.0;
    QPen back = p.pen();
    // The figure behind is drawn first in translucent white, so the front figure drawn later
    // overlaps it.
    back.setColor(QColor(255, 255, 255, 170));
    p.setPen(back);
    p.drawEllipse(QPointF(28 * u, 15 * u), 4.5 * u, 4.5 * u);
    // Qt arc angles are in sixteenths of a degree: this starts at 30° and sweeps 120°
    // counter-clockwise over the top of the circle, giving the shoulders.
    p.drawArc(QRectF(20 * u, 22 * u, 16 * u, 16 * u), 30 * 16, 120 * 16);
    // A new pen keeps the caller's width but is opaque white with round caps.
    p.setPen(QPen(Qt::white, p.pen().widthF(), Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(QPointF(18 * u, 17 * u), 5.5 * u, 5.5 * u);
    p.drawArc(QRectF(8 * u, 25 * u, 20 * u, 18 * u), 20 * 16, 140 * 16);
}

void GlyphCoin(QPainter &p, qreal s)
{
    const qreal u = s / 44.0;
    p.drawEllipse(QPointF(22 * u, 22 * u), 12 * u, 12 * u);
    QPen thin = p.pen();
    thin.setWidthF(2.4 * u);
    p.setPen(thin);
    // Two strokes from the upper corners meet at the centre (22, 22) and a stem continues down to
    // y 30; two crossbars follow at 22.5 and 26.5.
    p.drawLine(QPointF(17 * u, 15 * u), QPointF(22 * u, 22 * u));
    p.drawLine(QPointF(27 * u, 15 * u), QPointF(22 * u, 22 * u));
    p.drawLine(QPointF(22 * u, 22 * u), QPointF(22 * u, 30 * u));
    p.drawLine(QPointF(17.5 * u, 22.5 * u), QPointF(26.5 * u, 22.5 * u));
    p.drawLine(QPointF(17.5 * u, 26.5 * u), QPointF(26.5 * u, 26.5 * u));
}

void GlyphCart(QPainter &p, qreal s)
{
    const qreal u = s / 44.0;
    // The path is never closed, so the outline stays open where it ends at (13.5, 16).
    QPainterPath cart;
    cart.moveTo(8 * u, 12 * u);
    cart.lineTo(12 * u, 12 * u);
    cart.lineTo(16 * u, 27 * u);
    cart.lineTo(32 * u, 27 * u);
    cart.lineTo(35 * u, 16 * u);
    cart.lineTo(13.5 * u, 16 * u);
    p.drawPath(cart);
    // The wheels are filled white on top of the outline.
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(18 * u, 33 * u), 2 * u, 2 * u);
    p.drawEllipse(QPointF(30 * u, 33 * u), 2 * u, 2 * u);
}

void GlyphBag(QPainter &p, qreal s)
{
    const qreal u = s / 44.0;
    QPainterPath bag;
    bag.moveTo(11 * u, 16 * u);
    bag.lineTo(33 * u, 16 * u);
    bag.lineTo(35 * u, 36 * u);
    bag.lineTo(9 * u, 36 * u);
    bag.closeSubpath();
    p.drawPath(bag);
    // The top half of a 12 x 14 ellipse centred at y 15 forms the handle above the bag's top edge
    // at y 16.
    p.drawArc(QRectF(16 * u, 8 * u, 12 * u, 14 * u), 0, 180 * 16);
}

void GlyphGlobe(QPainter &p, qreal s)
{
    const qreal u = s / 44.0;
    const QPointF c(22 * u, 22 * u);
    p.drawEllipse(c, 13 * u, 13 * u);
    QPen thin = p.pen();
    thin.setWidthF(2 * u);
    p.setPen(thin);
    // A narrow ellipse 6 units wide forms the meridians. The outer parallels at y 15 and 29 are 7
    // from the centre, where the circle's half-chord is √(169 − 49) ≈ 10.95, so they span about 11
    // to 33.
    p.drawEllipse(c, 6 * u, 13 * u);
    p.drawLine(QPointF(9 * u, 22 * u), QPointF(35 * u, 22 * u));
    p.drawLine(QPointF(11 * u, 15 * u), QPointF(33 * u, 15 * u));
    p.drawLine(QPointF(11 * u, 29 * u), QPointF(33 * u, 29 * u));
}

void GlyphWrench(QPainter &p, qreal s)
{
    const qreal u = s / 44.0;
    QPen thick = p.pen();
    // A 5-unit handle runs diagonally from the lower left to near the ring's centre, then the pen
    // thins to 3.4 for the ring.
    thick.setWidthF(5 * u);
    p.setPen(thick);
    p.drawLine(QPointF(12 * u, 33 * u), QPointF(24 * u, 21 * u));
    thick.setWidthF(3.4 * u);
    p.setPen(thick);
    // open jaw: a ring with a gap facing up-right
    p.drawArc(QRectF(21 * u, 9 * u, 15 * u, 15 * u), 90 * 16, 270 * 16);
}

void GlyphGear(QPainter &p, qreal s)
{
    const qreal u = s / 44.0;
    const QPointF c(22 * u, 22 * u);
    QPainterPath gear;
    const int teeth = 8;
    // Sixteen segments each cover π/8 (22.5°). Even segments lie on the tooth radius 14u, odd ones
    // on the root radius 10.5u, and segment 0 spans −11.25° to 11.25°. The lineTo between segments
    // draws the radial sides of each tooth.
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal a0 = (i - 0.5) * M_PI / teeth;
        const qreal a1 = (i + 0.5) * M_PI / teeth;
        const qreal r = (i % 2 == 0) ? 14 * u : 10.5 * u;
        const QPointF p0 = c + QPointF(r * qCos(a0), r * qSin(a0));
        const QPointF p1 = c + QPointF(r * qCos(a1), r * qSin(a1));
        if (i == 0)
            gear.moveTo(p0);
        else
            gear.lineTo(p0);
        gear.lineTo(p1);
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(c, 4.5 * u, 4.5 * u);
    p.setPen(Qt::NoPen);
    // Subtracting the hole leaves a ring, which is filled white with no pen so only the solid
    // shape shows.
    p.fillPath(gear.subtracted(hole), Qt::white);
}

void GlyphInfo(QPainter &p, qreal s)
{
    const qreal u = s / 44.0;
    p.drawEllipse(QPointF(22 * u, 22 * u), 13 * u, 13 * u);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    // After the outlined circle, the dot and bar are filled white with no pen.
    p.drawEllipse(QPointF(22 * u, 15 * u), 2.2 * u, 2.2 * u);
    p.drawRoundedRect(QRectF(20 * u, 19.5 * u, 4 * u, 11 * u), 1.5 * u, 1.5 * u);
}

void GlyphShop(QPainter &p, qreal s)
{
    const qreal u = s / 44.0;
    // awning
    QPainterPath awning;
    awning.moveTo(9 * u, 18 * u);
    awning.lineTo(12 * u, 10 * u);
    awning.lineTo(32 * u, 10 * u);
    awning.lineTo(35 * u, 18 * u);
    awning.closeSubpath();
    p.drawPath(awning);
    // Lower half-arcs (180° to 360°) hang from the awning's bottom edge at y 18, which is the
    // centre of the 14..22 rectangles. Three 5.5-wide scallops cover x 11 to 27.5, and the arc
    // below adds a 7.5-wide one for 27.5 to 35.
    for (qreal x : {16.5, 22.0, 27.5}) {
        p.drawArc(QRectF((x - 5.5) * u, 14 * u, 5.5 * u, 8 * u), 180 * 16, 180 * 16);
    }
    p.drawArc(QRectF(27.5 * u, 14 * u, 7.5 * u, 8 * u), 180 * 16, 180 * 16);
    // Two walls, the floor line and the door rectangle below the awning.
    p.drawLine(QPointF(11 * u, 21 * u), QPointF(11 * u, 35 * u));
    p.drawLine(QPointF(33 * u, 21 * u), QPointF(33 * u, 35 * u));
    p.drawLine(QPointF(9 * u, 35 * u), QPointF(35 * u, 35 * u));
    p.drawRect(QRectF(18 * u, 26 * u, 8 * u, 9 * u));
}

void GlyphGroup(QPainter &p, qreal s)
{
    const qreal u = s / 44.0;
    // Both pens reuse the caller's stroke width.
    const qreal w = p.pen().widthF();
    QPen side(QColor(255, 255, 255, 170), w, Qt::SolidLine, Qt::RoundCap);
    p.setPen(side);
    // The two side figures at x 12 and 32 are drawn first in translucent white; the centre figure
    // drawn after them overlaps both.
    for (qreal x : {12.0, 32.0}) {
        p.drawEllipse(QPointF(x * u, 17 * u), 3.8 * u, 3.8 * u);
        p.drawArc(QRectF((x - 7) * u, 24 * u, 14 * u, 14 * u), 30 * 16, 120 * 16);
    }
    p.setPen(QPen(Qt::white, w, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(QPointF(22 * u, 16 * u), 5 * u, 5 * u);
    p.drawArc(QRectF(13 * u, 24 * u, 18 * u, 17 * u), 20 * 16, 140 * 16);
}

void GlyphSearch(QPainter &p, qreal s)
{
    const qreal u = s / 44.0;
    p.drawEllipse(QPointF(19 * u, 19 * u), 9 * u, 9 * u);
    QPen thick = p.pen();
    thick.setWidthF(4.5 * u);
    p.setPen(thick);
    // The magnifier ring reaches 19 + 9/√2 ≈ 25.4 along the diagonal, so the thick handle from
    // (26, 26) starts just outside it.
    p.drawLine(QPointF(26 * u, 26 * u), QPointF(34 * u, 34 * u));
}

void GlyphTruck(QPainter &p, qreal s)
{
    const qreal u = s / 44.0;
    p.drawRect(QRectF(7 * u, 13 * u, 19 * u, 16 * u));
    QPainterPath cab;
    // The cab is an open path attached to the box's right side at x 26; after it, the wheels are
    // filled white.
    cab.moveTo(26 * u, 18 * u);
    cab.lineTo(32 * u, 18 * u);
    cab.lineTo(37 * u, 24 * u);
    cab.lineTo(37 * u, 29 * u);
    cab.lineTo(26 * u, 29 * u);
    p.drawPath(cab);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(13 * u, 32 * u), 2.6 * u, 2.6 * u);
    p.drawEllipse(QPointF(31 * u, 32 * u), 2.6 * u, 2.6 * u);
}

void GlyphCard(QPainter &p, qreal s)
{
    const qreal u = s / 44.0;
    p.drawRoundedRect(QRectF(8 * u, 12 * u, 28 * u, 20 * u), 3 * u, 3 * u);
    // The stripe and the small bar are filled white with no pen; the stripe covers y 17 to 21
    // across the full width of the card.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8 * u, 17 * u, 28 * u, 4 * u));
    p.drawRoundedRect(QRectF(12 * u, 25 * u, 8 * u, 3 * u), 1 * u, 1 * u);
}

} // namespace art
