// Painting primitives of the skin, over QPainter:
//   QPixmap pm = LoadPngImage(kid::IDB_PNG_BAOCUN);   // ":/png/228.png", null if missing
//   DrawAlphaGradient(p, Qt::white, rect, 85, 15);     // one constant alpha per pixel row
//   DrawGlassHighlight(p, rect, 40, 90);               // the navigation hover face
//   QFont f = SkinFont(skin::kFontPixels);             // "宋体" at 12 px, CJK fallback
//   QColor c = FromColorRef(0x5D3C10);                 // COLORREF (BGR) -> RGB(0x10,0x3C,0x5D)
// The row alphas and rectangles come from skin_logic (SkinGeometry.h).
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRect>

class QPainter;

// A Windows COLORREF value (0x00BBGGRR) as a colour: FromColorRef(0xE6E1DA)
// is red 218, green 225, blue 230.
inline QColor FromColorRef(unsigned colorRef)
{
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

// The UI font "宋体" at a pixel height; falls back to a CJK serif face.
QFont SkinFont(int pixelSize);
// The same font at a point size ("宋体" 10 pt for the tabs).
QFont SkinPointFont(int pointSize);

// PNG picture <number> of the running program (":/png/<number>.png");
// a null pixmap when it is missing or unreadable. On a screen of device
// pixel ratio 2 the picture drawn at twice the size (":/png/<number>@2x.png")
// is taken when there is one, with its ratio set, so it paints at the same
// logical size but sharp.
QPixmap LoadPngImage(int number);
bool LoadPngImage(int number, QPixmap &out);
// The same rule for any picture of the skin by its resource path
// (":/bmp/137.png" finds ":/bmp/137@2x.png").
QPixmap LoadSkinPicture(const QString &path);
// Reads every picture of the program into Qt's pixmap cache, where
// LoadPngImage finds them, and loads the skin's fonts with the glyphs of the
// given text: work that needs nothing but the display, done while start-up
// waits anyway, so that the first window is built from memory.
void PrepareSkin(const QString &sampleText);
// The ratio of the pictures LoadPngImage gives on this display (1 or 2).
qreal SkinPictureRatio();
// The text a picture shows (its PNG text "Label": 保存, 记事, 关闭...), for
// the accessible name of the control showing it; empty when it has none.
QString PngLabel(int number);

// Blends `source` (same coordinates as the painter) onto the painter one
// pixel row at a time, each row at its constant alpha. Returns the alpha of
// the last row, or 255 when the rectangle has no rows.
int DrawAlphaGradient(QPainter &dest, const QImage &source, const QRect &rect, int topPercent,
                      int bottomPercent);
// The same with a plain colour as the source.
int DrawAlphaGradient(QPainter &dest, const QColor &fill, const QRect &rect, int topPercent,
                      int bottomPercent);

// White glass face with a dark outline over whatever the painter holds.
void DrawGlassHighlight(QPainter &dest, const QRect &rect, int a, int b);
