// Draws every picture of Kestrova and Cartwyn into the resource folders:
//   kestrova_artwork <png dir> <cartwyn png dir> [contact sheet.png] [--icons <dir>]
// Each picture is named after its resource number. The search box's two
// faces are written as search-empty.png / search-text.png. With --icons the
// programs' desktop icons are drawn too, as an icon-theme tree
// (hicolor/<size>x<size>/apps/<id>.png and hicolor/scalable/apps/<id>.svg).
#include "Painter.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QTextStream>
#ifdef KESTROVA_ARTWORK_SVG
#include <QSvgGenerator>
#endif

using namespace art;

namespace {

// "@2x" while the high-DPI set is drawn, empty for the standard set.
QString g_suffix;

// A picture that a control shows as its face carries the control's name as
// the PNG text "Label", so screen readers hear what the picture says.
bool Save(const QString &dir, const QString &name, QImage img, const QString &label = {})
{
    // An empty label adds no text chunk, so pictures saved without a label carry none.
    if (!label.isEmpty())
        img.setText(QStringLiteral("Label"), label);
    const QString path = QDir(dir).filePath(name + g_suffix + QStringLiteral(".png"));
    // A failed write is reported and returns false, and drawing continues; main folds that into
    // its exit status.
    if (!img.save(path)) {
        QTextStream(stderr) << "cannot write " << path << '\n';
        return false;
    }
    return true;
}

// One navigation icon: the resource number it is saved under, the label drawn under it and stored
// in the file, the tile colour and the glyph.
struct Nav
{
    int number;
    QString label;
    QColor hue;
    Glyph glyph;
};

// Attached as the label of every close and minimise picture in both sets.
const QString kClose = QStringLiteral("关闭");
const QString kMinimise = QStringLiteral("最小化");

struct Labelled
{
    int number;
    QString label;
};

// The desktop icon of one program at the usual icon-theme sizes.
bool SaveDesktopIcons(const QString &root, const QString &id, QColor hue, const Glyph &glyph)
{
    bool ok = true;
    // Each size is drawn from the 64 grid by the scaling AppIcon overload. main clears the suffix
    // before calling this, so the files are plain <id>.png.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/hicolor/%2x%2/apps").arg(root).arg(size);
        QDir().mkpath(dir);
        ok &= Save(dir, id, AppIcon(hue, glyph, size));
    }
#ifdef KESTROVA_ARTWORK_SVG
    const QString dir = root + QStringLiteral("/hicolor/scalable/apps");
    QDir().mkpath(dir);
    // The scalable icon is painted directly into the SVG generator on the same 64 x 64 grid, with
    // the view box matching it.
    QSvgGenerator svg;
    svg.setFileName(QDir(dir).filePath(id + QStringLiteral(".svg")));
    svg.setSize(QSize(64, 64));
    svg.setViewBox(QRect(0, 0, 64, 64));
    svg.setTitle(id);
    QPainter p;
    ok &= p.begin(&svg);
    PaintAppIcon(p, hue, glyph);
    ok &= p.end();
#endif
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // mid(1) drops the program name, leaving only the positional arguments and options.
    QStringList args = app.arguments().mid(1);
    QString icons;
    // --icons takes the next argument as its directory. remove drops both, or only the flag when
    // it is last. For [a, b, --icons], at = 2, value() returns an empty string and one entry is
    // removed.
    if (const qsizetype at = args.indexOf(QStringLiteral("--icons")); at >= 0) {
        icons = args.value(at + 1);
        args.remove(at, qMin<qsizetype>(2, args.size() - at));
    }
    // Fails when fewer than two folders remain, or when --icons was given without a directory
    // after it; exit code 2 marks a usage error.
    if (args.size() < 2 ||
        (app.arguments().contains(QStringLiteral("--icons")) && icons.isEmpty())) {
        QTextStream(stderr) << "usage: kestrova_artwork <png dir> <cartwyn png dir> "
                               "[contact sheet.png] [--icons <dir>]\n";
        return 2;
    }
    const QString kdir = args.at(0);
    const QString cdir = args.at(1);
    QDir().mkpath(kdir);
    QDir().mkpath(cdir);
    bool ok = true;

    // The whole set is drawn twice, once at scale 1 and once at scale 2 for the @2x files.
    for (int scale : {1, 2}) {
        SetScale(scale);
        // Scale 2 gives the suffix "@2x".
        g_suffix = scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale);

        // ---- Kestrova -------------------------------------------------------
        const QList<Nav> kNav = {
            {207, QStringLiteral("记事"), QColor(0xEE, 0x9A, 0x2C), GlyphNotes},
            {208, QStringLiteral("人脉"), QColor(0x25, 0xA4, 0x96), GlyphPeople},
            {209, QStringLiteral("记账"), QColor(0x43, 0xA0, 0x47), GlyphCoin},
            {210, QStringLiteral("购物"), QColor(0xE2, 0x4C, 0x5A), GlyphCart},
            {211, QStringLiteral("网址"), QColor(0x2F, 0x86, 0xD6), GlyphGlobe},
            {212, QStringLiteral("工具"), QColor(0x6F, 0x80, 0x92), GlyphWrench},
            {213, QStringLiteral("设置"), QColor(0x85, 0x64, 0xC4), GlyphGear},
            {214, QStringLiteral("关于"), QColor(0x24, 0xA0, 0xC4), GlyphInfo},
        };
        // Each navigation icon is drawn with the same text colour and carries its label as PNG
        // text.
        for (const Nav &n : kNav)
            ok &= Save(kdir, QString::number(n.number), NavIcon(n.hue, n.label, n.glyph, kInk),
                       n.label);

        // close 217/216/215 and minimise 220/219/218: normal, hover, pressed
        for (int s = 0; s < 3; ++s) {
            ok &= Save(kdir, QString::number(217 - s), CloseButton(s), kClose);
            ok &= Save(kdir, QString::number(220 - s), MinimiseButton(s), kMinimise);
        }

        const QColor kAccent(0x5E, 0x80, 0x9C);
        // The numbers are not in order and 173 sits among them; each button is saved under its own
        // number regardless of list order.
        const QList<Labelled> kButtons = {
            {221, QStringLiteral("修改")},     {222, QStringLiteral("删除")},
            {223, QStringLiteral("新增")},     {225, QStringLiteral("取消")},
            {226, QStringLiteral("收藏夹")},   {227, QStringLiteral("查询")},
            {228, QStringLiteral("保存")},     {229, QStringLiteral("记收入")},
            {230, QStringLiteral("统计")},     {231, QStringLiteral("记支出")},
            {232, QStringLiteral("开始备份")}, {233, QStringLiteral("开始恢复")},
            {241, QStringLiteral("反选")},     {242, QStringLiteral("全选")},
            {243, QStringLiteral("导出")},     {173, QStringLiteral("搜索")},
            {245, QStringLiteral("全年")},     {246, QStringLiteral("保存图片")},
            {247, QStringLiteral("还原")},     {248, QStringLiteral("清空")},
        };
        for (const Labelled &b : kButtons)
            ok &= Save(kdir, QString::number(b.number), PageButton(b.label, kAccent), b.label);

        // desktop page
        ok &= Save(kdir, QStringLiteral("234"), KeyCap(QStringLiteral("Ctrl"), 48, 34));
        // The key caps, separator and screens are saved without a Label text.
        ok &= Save(kdir, QStringLiteral("239"), KeyCap(QStringLiteral("Shift"), 56, 34));
        ok &= Save(kdir, QStringLiteral("237"), KeyCap(QStringLiteral("1"), 34, 34));
        ok &= Save(kdir, QStringLiteral("238"), KeyCap(QStringLiteral("2"), 34, 34));
        ok &= Save(kdir, QStringLiteral("244"), Separator(16, 34));
        ok &= Save(kdir, QStringLiteral("235"), Screen(QStringLiteral("1")));
        ok &= Save(kdir, QStringLiteral("236"), Screen(QStringLiteral("2")));

        // search bar background, the search box's two faces, browse icons
        ok &= Save(kdir, QStringLiteral("171"), SearchField(200, 24, false));
        // These two faces are saved under names rather than numbers, and the search field is drawn
        // at two sizes.
        ok &= Save(kdir, QStringLiteral("search-empty"), SearchField(170, 21, false));
        ok &= Save(kdir, QStringLiteral("search-text"), SearchField(170, 21, true));
        ok &= Save(kdir, QStringLiteral("155"), FileIcon());
        ok &= Save(kdir, QStringLiteral("156"), FolderIcon());
        // The 128 picture uses the same colour and glyph as the first program's desktop icons
        // below.
        ok &= Save(kdir, QStringLiteral("128"), AppIcon(kNavy.lighter(150), GlyphLedger));

        // ---- Cartwyn --------------------------------------------------------
        const QList<Nav> cNav = {
            {143, QStringLiteral("购物"), QColor(0xE2, 0x4C, 0x5A), GlyphBag},
            {144, QStringLiteral("店铺"), QColor(0xEE, 0x8A, 0x2C), GlyphShop},
            {145, QStringLiteral("团购"), QColor(0x8E, 0x5E, 0xC2), GlyphGroup},
            {146, QStringLiteral("搜索"), QColor(0x2F, 0x86, 0xD6), GlyphSearch},
            {147, QStringLiteral("快递"), QColor(0x3F, 0x9C, 0x4A), GlyphTruck},
            {148, QStringLiteral("支付"), QColor(0xD9, 0xA4, 0x1E), GlyphCard},
            {149, QStringLiteral("备忘"), QColor(0x25, 0xA4, 0x96), GlyphNotes},
            {157, QStringLiteral("关于"), QColor(0x24, 0x8C, 0xB0), GlyphInfo},
        };
        for (const Nav &n : cNav)
            ok &= Save(cdir, QString::number(n.number), NavIcon(n.hue, n.label, n.glyph, kInk),
                       n.label);
        // close 152/151/150 and minimise 155/154/153
        for (int s = 0; s < 3; ++s) {
            // The same numbering pattern as the first set: 152, 151, 150 for close and 155, 154,
            // 153 for minimise, in state order 0, 1, 2.
            ok &= Save(cdir, QString::number(152 - s), CloseButton(s), kClose);
            ok &= Save(cdir, QString::number(155 - s), MinimiseButton(s), kMinimise);
        }
        const QColor cAccent(0x4A, 0x84, 0xA4);
        const QList<Labelled> cButtons = {{138, QStringLiteral("新建")},
                                          {140, QStringLiteral("保存")},
                                          {139, QStringLiteral("清空")}};
        for (const Labelled &b : cButtons)
            ok &= Save(cdir, QString::number(b.number), PageButton(b.label, cAccent), b.label);
        // Matches the colour and glyph of the second program's desktop icons.
        ok &= Save(cdir, QStringLiteral("128"), AppIcon(kSteel.darker(115), GlyphBag));
    }
    // Resets to the standard set, so the desktop icons are drawn at their own sizes and the
    // contact sheet reads the unsuffixed files.
    SetScale(1);
    g_suffix.clear();

    // ---- desktop icons (the same tiles as the two 128 pictures) -----------
    if (!icons.isEmpty()) {
        ok &= SaveDesktopIcons(icons, QStringLiteral("org.tallymoor.kestrova"), kNavy.lighter(150),
                               GlyphLedger);
        ok &= SaveDesktopIcons(icons, QStringLiteral("org.tallymoor.cartwyn"), kSteel.darker(115),
                               GlyphBag);
    }

    // A third positional argument names the contact sheet file.
    if (args.size() >= 3) {
        // A contact sheet over the frame colours, to look at the set as a whole.
        QImage sheet(700, 520, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(QColor(218, 225, 230));
        QPainter p(&sheet);
        auto strip = [&](int top, QColor back, const QString &dir, const QList<int> &nav,
                         const QList<int> &caption) {
            p.fillRect(0, top, 700, 120, back);
            // A 44-row fade whose white alpha rises linearly from 38 toward 216. Row 22, for
            // example, gets 38 + 22 × 178 / 44 = 127, and the solid 216 band follows at top + 88.
            for (int y = 0; y < 44; ++y)
                p.fillRect(0, top + 44 + y, 700, 1,
                           QColor(255, 255, 255, 38 + y * (216 - 38) / 44));
            p.fillRect(0, top + 88, 700, 32, QColor(255, 255, 255, 216));
            // Navigation icons are placed 76 pixels apart from x 5, reading back the 1x files
            // written above.
            for (int k = 0; k < nav.size(); ++k)
                p.drawImage(
                    5 + 76 * k, top + 24,
                    QImage(QDir(dir).filePath(QString::number(nav[k]) + QStringLiteral(".png"))));
            // Caption pictures are laid out right to left from the right edge with 4-pixel gaps,
            // so the first number in the list ends up rightmost.
            int x = 700;
            for (int n : caption) {
                const QImage img(QDir(dir).filePath(QString::number(n) + QStringLiteral(".png")));
                x -= img.width() + 4;
                p.drawImage(x, top + 2, img);
            }
        };
        strip(0, kNavy, kdir, {207, 208, 209, 210, 211, 212, 213, 214},
              {217, 216, 215, 220, 219, 218});
        strip(125, kSteel, cdir, {143, 144, 145, 146, 147, 148, 149, 157},
              {152, 151, 150, 155, 154, 153});
        int x = 6, y = 255;
        for (int n : {221, 222, 223, 225, 226, 227, 228, 229, 230, 231, 232, 233, 241, 242, 243,
                      173, 245, 246}) {
            p.drawImage(x, y,
                        QImage(QDir(kdir).filePath(QString::number(n) + QStringLiteral(".png"))));
            x += 66;
            // Buttons step 66 pixels from x 6. After the one at x 600, x becomes 666 and wraps, so
            // ten buttons fill each row and the rows are 28 pixels apart.
            if (x > 640) {
                x = 6;
                y += 28;
            }
        }
        x = 6;
        y = 320;
        for (int n : {138, 140, 139}) {
            p.drawImage(x, y,
                        QImage(QDir(cdir).filePath(QString::number(n) + QStringLiteral(".png"))));
            x += 66;
        }
        x = 6;
        y = 360;
        // The row advances by each picture's own width plus 6; 244 appears twice, so a separator
        // is drawn at both places.
        for (const QString &n :
             {QStringLiteral("235"), QStringLiteral("236"), QStringLiteral("234"),
              QStringLiteral("244"), QStringLiteral("239"), QStringLiteral("244"),
              QStringLiteral("237"), QStringLiteral("238"), QStringLiteral("155"),
              QStringLiteral("156"), QStringLiteral("128")}) {
            const QImage img(QDir(kdir).filePath(n + QStringLiteral(".png")));
            p.drawImage(x, y, img);
            x += img.width() + 6;
        }
        // The second program's 128 picture goes at the end of the same row.
        p.drawImage(x, y, QImage(QDir(cdir).filePath(QStringLiteral("128.png"))));
        p.drawImage(6, 440, QImage(QDir(kdir).filePath(QStringLiteral("171.png"))));
        p.drawImage(220, 440, QImage(QDir(kdir).filePath(QStringLiteral("search-empty.png"))));
        p.drawImage(400, 440, QImage(QDir(kdir).filePath(QStringLiteral("search-text.png"))));
        p.end();
        sheet.save(args.at(2));
    }

    // Returns 0 only if every save succeeded, otherwise 1.
    return ok ? 0 : 1;
}
