// The two pages and the display under the offscreen platform: what they
// show, their colours, and the page without its counting library.
#include "desktop/ui/DlgDesktop.h"
#include "desktop/ui/DlgKeyboard.h"
#include "desktop/ui/LEDScreen.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPalette>
#include <QTest>

using namespace Qt::StringLiterals;

// Each test builds its own widgets; the only things the tests share are the colour constants and
// the display helper.
class TestDesktopPages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void displayPixels_data();
    void displayPixels();
    void keyboardPageWithoutLibrary_data();
    void keyboardPageWithoutLibrary();
    void keyboardPageLoadsLibraryFromProgramFolder();
    void keyboardPageColours();
    void desktopPageControls();
    void desktopPageSwallowsEscAndEnter_data();
    void desktopPageSwallowsEscAndEnter();

private:
    static CLEDScreen *MakeDisplay(QWidget *parent, const QString &text);
};

namespace {
// Alpha is masked off so that these constants compare equal to pixels read through At.
const QRgb kMagenta = qRgb(255, 0, 255) & 0xFFFFFF;
const QRgb kLit = qRgb(12, 123, 0) & 0xFFFFFF;
const QRgb kUnlit = qRgb(255, 255, 255) & 0xFFFFFF;
const QRgb kPage = qRgb(218, 225, 230) & 0xFFFFFF;

QRgb At(const QImage &image, int x, int y)
{
    // Drops alpha in the same way as the constants, so a grabbed pixel is compared by RGB only.
    return image.pixel(x, y) & 0xFFFFFF;
}
} // namespace

CLEDScreen *TestDesktopPages::MakeDisplay(QWidget *parent, const QString &text)
{
    auto *d = new CLEDScreen(parent);
    // A size of 258 by 45 gives the ten cells checked in displayPixels: cell 9 starts at 234, and
    // its top segment (x 237 to 254) still fits inside 258.
    d->setGeometry(0, 0, 258, 45);
    d->SetLitColor(QColor(kLit));
    d->SetUnlitColor(QColor(kUnlit));
    d->Layout();
    d->SetText(text);
    return d;
}

void TestDesktopPages::displayPixels_data()
{
    // Points on a 45-pixel display: cell i starts at 26 * i; in a cell the
    // top segment runs at y = 1 from x = 3 to 20, the middle one at y = 22.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("8: top lit") << u"8"_s << 10 << 1 << kLit;
    QTest::newRow("8: middle lit") << u"8"_s << 10 << 22 << kLit;
    QTest::newRow("0: middle unlit") << u"0"_s << 10 << 22 << kUnlit;
    QTest::newRow("blank cell after the text: unlit") << u"8"_s << 26 + 10 << 1 << kUnlit;
    // Where no segment is drawn the window behind shows: never the colour key.
    QTest::newRow("gap between cells: window behind") << u"88"_s << 25 << 22 << kPage;
    QTest::newRow("inside a cell: window behind") << u"8"_s << 12 << 12 << kPage;
    // The minus sign fills cell 0 and draws nothing at the top segment's place, so the page shows
    // there; the digit moves over to cell 1.
    QTest::newRow("minus sign: window behind") << u"-5"_s << 10 << 1 << kPage;
    QTest::newRow("digit after the sign") << u"-5"_s << 26 + 10 << 1 << kLit;
    // x = 4 * 26 + 10 = 114, the middle segment of the fifth cell, which shows the lit 5.
    QTest::newRow("12345: fifth cell") << u"12345"_s << 4 * 26 + 10 << 22 << kLit;
    QTest::newRow("12345: sixth cell blank") << u"12345"_s << 5 * 26 + 10 << 22 << kUnlit;
    // Eleven characters go into ten cells. At x = 9 * 26 + 10 = 244 the row expects the top of the
    // tenth cell lit, as the tenth character, 0, has it.
    QTest::newRow("last of ten cells shows the tenth digit")
        << u"12345678901"_s << 9 * 26 + 10 << 1 << kLit;
}

void TestDesktopPages::displayPixels()
{
    QFETCH(QString, text);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QRgb, colour);
    QWidget host;
    host.resize(258, 45);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, QColor(kPage));
    host.setPalette(palette);
    // The host paints kPage behind the display, so any pixel the display leaves undrawn reads as
    // kPage in the grab.
    host.setAutoFillBackground(true);
    CLEDScreen *d = MakeDisplay(&host, text);
    // All the coordinates in the data rows assume this count of cells.
    QCOMPARE(d->Geometry().CellCount(d->width()), 10);
    const QImage image = host.grab().toImage();
    QCOMPARE(At(image, x, y), colour);
}

void TestDesktopPages::keyboardPageWithoutLibrary_data()
{
    QTest::addColumn<QString>("library");
    QTest::newRow("missing library") << u"NoSuchKestrovaHook"_s;
    // A real library without the counter's functions.
    QTest::newRow("missing functions") << u"X11"_s;
}

void TestDesktopPages::keyboardPageWithoutLibrary()
{
    QFETCH(QString, library);
    CDlgKeyboard page(library, nullptr);
    QVERIFY(!page.HookLoaded());
    // An update that arrives anyway changes nothing.
    QCoreApplication::postEvent(&page, new QEvent(QEvent::Type(CDlgKeyboard::kCountsChanged)));
    QCoreApplication::processEvents();
    for (const char *id : {"1100", "1101", "1102"}) {
        auto *d = page.findChild<CLEDScreen *>(QLatin1String(id));
        QVERIFY2(d, id);
        QCOMPARE(d->Text(), u"0"_s);
        QCOMPARE(d->Cells().value(0), 0);
    }
}

void TestDesktopPages::keyboardPageLoadsLibraryFromProgramFolder()
{
    // The test runs from the folder the library is built into.
    CDlgKeyboard page;
    QVERIFY(page.HookLoaded());
    QCOMPARE(page.findChild<CLEDScreen *>(u"1100"_s)->Text(), u"0"_s);
}

void TestDesktopPages::keyboardPageColours()
{
    // A library name that cannot load keeps every count at 0, so each display draws a known digit.
    CDlgKeyboard page(u"NoSuchKestrovaHook"_s, nullptr);
    page.resize(600, 400);
    const QImage image = page.grab().toImage();
    QCOMPARE(At(image, 5, 5), kPage);
    for (const char *id : {"1100", "1101", "1102"}) {
        auto *d = page.findChild<CLEDScreen *>(QLatin1String(id));
        const QPoint origin = d->geometry().topLeft();
        QCOMPARE(d->LitColor().rgb() & 0xFFFFFF, kLit);
        QCOMPARE(d->UnlitColor().rgb() & 0xFFFFFF, kUnlit);
        // "0" in the first cell: top lit, middle unlit; the page inside.
        const QPoint top = Led::SegmentLine(d->Geometry(), 0, 0).center() + origin;
        const QPoint middle = Led::SegmentLine(d->Geometry(), 6, 0).center() + origin;
        QCOMPARE(At(image, top.x(), top.y()), kLit);
        QCOMPARE(At(image, middle.x(), middle.y()), kUnlit);
        // The point halfway between the top and middle segments lies inside the 0, where no
        // segment is drawn.
        QCOMPARE(At(image, middle.x(), (top.y() + middle.y()) / 2), kPage);
        // The colour key never reaches the screen, between cells or around them.
        for (int y = d->y(); y <= d->geometry().bottom(); ++y) {
            for (int x = d->x(); x <= d->geometry().right(); ++x)
                QVERIFY2(At(image, x, y) != kMagenta, qPrintable(u"%1,%2"_s.arg(x).arg(y)));
        }
        QCOMPARE(d->Geometry().CellCount(d->width()), 10);
    }
}

void TestDesktopPages::desktopPageControls()
{
    CDlgDesktop page;
    QCOMPARE(page.objectName(), u"3142"_s);
    auto *one = page.findChild<QAbstractButton *>(u"1097"_s);
    auto *two = page.findChild<QAbstractButton *>(u"1093"_s);
    QVERIFY(one && two);
    QVERIFY(one->y() < two->y());
    // Each list holds the pictures of one row, left to right; row r belongs to buttons[r].
    const QList<QList<int>> rows = {{1021, 1028, 1022, 1027, 1075}, {1024, 1026, 1025, 1023, 1076}};
    const QList<QAbstractButton *> buttons = {one, two};
    for (int r = 0; r < 2; ++r) {
        // Starting from the button's right edge makes the first picture sit to the right of its
        // button, and each later picture to the right of the one before.
        int lastX = buttons[r]->geometry().right();
        for (int id : rows[r]) {
            auto *pic = page.findChild<QLabel *>(QString::number(id));
            QVERIFY2(pic, qPrintable(QString::number(id)));
            QVERIFY2(pic->x() > lastX, qPrintable(QString::number(id)));
            // Beside its button, on the same row.
            QVERIFY(pic->geometry().center().y() > buttons[r]->y());
            QVERIFY(pic->geometry().center().y() < buttons[r]->geometry().bottom());
            lastX = pic->geometry().right();
        }
    }
    const QList<QLabel *> labels = page.findChildren<QLabel *>();
    QStringList texts;
    for (QLabel *l : labels)
        texts << l->text();
    QVERIFY(texts.contains(u"主桌面"_s));
    QVERIFY(texts.contains(u"Kestrova桌面"_s));

    page.resize(600, 400);
    QCOMPARE(At(page.grab().toImage(), 5, 5), kPage);

#ifdef HAVE_KESTROVA_PICTURES
    // Each picture shows its own PNG.
    const QList<QPair<int, int>> pictures = {{1021, 234}, {1024, 234}, {1022, 239}, {1025, 239},
                                             {1023, 244}, {1026, 244}, {1027, 244}, {1028, 244},
                                             {1075, 237}, {1076, 238}};
    for (const auto &[id, png] : pictures) {
        const QImage expected(QStringLiteral(":/png/%1.png").arg(png));
        QVERIFY2(!expected.isNull(), qPrintable(QString::number(png)));
        const QImage shown = page.findChild<QLabel *>(QString::number(id))->pixmap().toImage();
        // Compared as a pixmap holds it: premultiplied, so a half-transparent
        // pixel is not told apart by the rounding of the way back.
        QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    // Each button must be exactly the size of its picture.
    QCOMPARE(one->size(), QImage(u":/png/235.png"_s).size());
    QCOMPARE(two->size(), QImage(u":/png/236.png"_s).size());
#endif
}

void TestDesktopPages::desktopPageSwallowsEscAndEnter_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Esc") << int(Qt::Key_Escape);
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

void TestDesktopPages::desktopPageSwallowsEscAndEnter()
{
    QFETCH(int, key);
    // Inside a QDialog, Esc or Enter passed on by the page would reject or accept the dialog.
    // result() starts at 0, and Rejected is also 0, so visibility shows that Esc was swallowed,
    // while a result of 0 shows that Enter did not accept.
    QDialog dialog;
    auto *page = new CDlgDesktop(&dialog);
    // The page needs a focus policy to take focus, so the key goes to it first.
    page->setFocusPolicy(Qt::StrongFocus);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    page->setFocus();
    QTest::keyClick(page, Qt::Key(key));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
}

QTEST_MAIN(TestDesktopPages)
#include "tst_desktop_pages.moc"
