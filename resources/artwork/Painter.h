// Drawing helpers shared by the pictures of both programs: one palette, one
// font, one way of drawing a tile, a key cap, a button face.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <functional>

namespace art {

// Frame colours of the two programs (the bottom band and the caption strip).
inline const QColor kNavy(0x10, 0x3C, 0x5D);
inline const QColor kSteel(0x69, 0xA1, 0xBF);
// Text on light faces.
inline const QColor kInk(0x14, 0x35, 0x52);

// Pictures are w x h logical pixels drawn at the current scale (1, or 2 for
// the @2x pictures of high-DPI screens).
void SetScale(int scale);
QImage NewImage(int w, int h);
QFont LabelFont(int pixelSize, bool bold = true);

// A glossy rounded tile in `hue`, then `glyph` drawn in white inside it
// (the painter is translated to the tile's top-left, tile is s x s).
using Glyph = std::function<void(QPainter &, qreal s)>;
void Tile(QPainter &p, QRectF box, QColor hue, const Glyph &glyph);

// Navigation icon 71 x 71: tile at the top, label underneath.
QImage NavIcon(QColor hue, const QString &label, const Glyph &glyph, QColor labelColor);

// Caption buttons: state 0 normal, 1 hover, 2 pressed.
QImage CloseButton(int state, int w = 39, int h = 20);
QImage MinimiseButton(int state, int w = 28, int h = 20);

// Page button 62 x 23 with its label; `accent` tints the border.
QImage PageButton(const QString &label, QColor accent);

QImage KeyCap(const QString &label, int w, int h);
QImage Separator(int w, int h);
QImage Screen(const QString &digit);
QImage SearchField(int w, int h, bool withText);
QImage FileIcon();
QImage FolderIcon();
// The program's icon, drawn on a 64 x 64 grid: as the 64-pixel picture, at
// any other size, or on any paint device (the scalable icon).
void PaintAppIcon(QPainter &p, QColor hue, const Glyph &glyph);
QImage AppIcon(QColor hue, const Glyph &glyph);
QImage AppIcon(QColor hue, const Glyph &glyph, int size);

// Glyphs (white strokes on a tile of size s).
void GlyphNotes(QPainter &, qreal s);
void GlyphPeople(QPainter &, qreal s);
void GlyphCoin(QPainter &, qreal s);
void GlyphCart(QPainter &, qreal s);
void GlyphGlobe(QPainter &, qreal s);
void GlyphWrench(QPainter &, qreal s);
void GlyphGear(QPainter &, qreal s);
void GlyphInfo(QPainter &, qreal s);
void GlyphBag(QPainter &, qreal s);
void GlyphShop(QPainter &, qreal s);
void GlyphGroup(QPainter &, qreal s);
void GlyphSearch(QPainter &, qreal s);
void GlyphTruck(QPainter &, qreal s);
void GlyphCard(QPainter &, qreal s);
void GlyphLedger(QPainter &, qreal s);

} // namespace art
