/*
 * Builds the skin's fonts, loads its PNG pictures (preferring a double-size "@2x" file on dense
 * displays), warms the picture cache and font glyphs before the first window, and paints alpha
 * effects one pixel row at a time. The two DrawAlphaGradient overloads blend each row at the alpha
 * skin::GradientRowAlphas gives it. DrawGlassHighlight paints a black-outlined white face into an
 * image in the painter's own coordinates. It then copies that face through the bands, edges and
 * corner pixels that skin::PlanGlassHighlight lays out.
 */
#include "skin/ui/SkinPaint.h"

#include "skin/logic/SkinGeometry.h"
#include "skin/ui/SkinMetrics.h"

#include <QDirIterator>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>

QFont SkinFont(int pixelSize)
{
    QFont f;
    // Qt takes the first of these families that is installed, so the later CJK faces are used only
    // where the earlier ones are missing.
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                   QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
    f.setPixelSize(pixelSize);
    return f;
}

QFont SkinPointFont(int pointSize)
{
    // Starts from the pixel font so the family list is the same; setting the point size then
    // replaces the pixel size.
    QFont f = SkinFont(skin::kFontPixels);
    f.setPointSize(pointSize);
    return f;
}

QPixmap LoadPngImage(int number)
{
    QPixmap pm;
    LoadPngImage(number, pm);
    return pm;
}

qreal SkinPictureRatio()
{
    // Any ratio of 1.5 or more takes the double-size pictures, so a 1.25 display gets 1.0 and a
    // 1.5 display gets 2.0; before the application exists the ratio is 1.
    return qGuiApp && qGuiApp->devicePixelRatio() >= 1.5 ? 2.0 : 1.0;
}

QPixmap LoadSkinPicture(const QString &path)
{
    if (SkinPictureRatio() >= 2 && path.endsWith(QLatin1String(".png"))) {
        QPixmap sharp(path.chopped(4) + QLatin1String("@2x.png"));
        if (!sharp.isNull()) {
            sharp.setDevicePixelRatio(2);
            return sharp;
        }
    }
    return QPixmap(path);
}

bool LoadPngImage(int number, QPixmap &out)
{
    QPixmap pm = LoadSkinPicture(QStringLiteral(":/png/%1.png").arg(number));
    if (pm.isNull())
        return false;
    // On failure `out` keeps whatever it held.
    out = pm;
    return true;
}

void PrepareSkin(const QString &sampleText)
{
    const bool sharp = SkinPictureRatio() >= 2;
    QDirIterator pictures(QStringLiteral(":/png"), {QStringLiteral("*.png")}, QDir::Files);
    while (pictures.hasNext()) {
        const QString path = pictures.next();
        // Only the pictures of the display's ratio are loaded: "@2x" names when sharp is true, the
        // plain names otherwise.
        if (path.endsWith(QLatin1String("@2x.png")) == sharp)
            QPixmap(path).isNull(); // loading a named file fills the cache
    }
    for (const QFont &font : {SkinFont(skin::kFontPixels), SkinFont(skin::kTitleFontPixels),
                              SkinPointFont(skin::kTabFontPoints), QFont()})
        QFontMetrics(font).boundingRect(sampleText);
}

QString PngLabel(int number)
{
    QImageReader reader(QStringLiteral(":/png/%1.png").arg(number));
    return reader.text(QStringLiteral("Label"));
}

int DrawAlphaGradient(QPainter &dest, const QImage &source, const QRect &rect, int topPercent,
                      int bottomPercent)
{
    // With no rows (for example a rectangle of height zero) nothing is drawn and 255 is returned.
    const auto rows = skin::GradientRowAlphas(topPercent, bottomPercent, rect.height());
    if (rows.empty())
        return 255;
    dest.save();
    dest.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (int i = 0; i < int(rows.size()); ++i) {
        const QRect row(rect.x(), rect.y() + i, rect.width(), 1);
        dest.setOpacity(rows[i] / 255.0);
        // The source is read with the same one-row rectangle as the destination, because it shares
        // the painter's coordinates.
        dest.drawImage(row, source, row);
    }
    dest.restore();
    return rows.back();
}

int DrawAlphaGradient(QPainter &dest, const QColor &fill, const QRect &rect, int topPercent,
                      int bottomPercent)
{
    const auto rows = skin::GradientRowAlphas(topPercent, bottomPercent, rect.height());
    if (rows.empty())
        return 255;
    // The alpha travels in each row's colour, so the painter's state is not changed and needs no
    // save or restore.
    for (int i = 0; i < int(rows.size()); ++i) {
        QColor c = fill;
        c.setAlpha(rows[i]);
        dest.fillRect(QRect(rect.x(), rect.y() + i, rect.width(), 1), c);
    }
    return rows.back();
}

void DrawGlassHighlight(QPainter &dest, const QRect &rect, int a, int b)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    // The face in the destination's coordinates: black outline, white inside.
    QImage face(skin::Right(rect), skin::Bottom(rect), QImage::Format_ARGB32_Premultiplied);
    // The image reaches from the origin to the rectangle's far edges, so the face can be read with
    // the destination's rectangles.
    face.fill(Qt::transparent);
    {
        QPainter p(&face);
        p.fillRect(rect, Qt::black);
        p.fillRect(rect.adjusted(1, 1, -1, -1), Qt::white);
    }
    const skin::GlassPlan plan = skin::PlanGlassHighlight(rect, a, b);
    DrawAlphaGradient(dest, face, plan.upper.rect, plan.upper.topPercent, plan.upper.bottomPercent);
    DrawAlphaGradient(dest, face, plan.lower.rect, plan.lower.topPercent, plan.lower.bottomPercent);
    dest.save();
    // Every edge strip is blended at one fixed alpha, and strips with no area are skipped.
    dest.setOpacity(skin::kGlassEdgeAlpha / 255.0);
    for (const QRect &edge : plan.edges)
        if (edge.width() > 0 && edge.height() > 0)
            dest.drawImage(edge, face, edge);
    // Each corner pixel is copied from the face alone, at its own alpha.
    for (const skin::PixelBlend &px : plan.corners) {
        dest.setOpacity(px.alpha / 255.0);
        const QRect one(px.at, QSize(1, 1));
        dest.drawImage(one, face, one);
    }
    dest.restore();
}
