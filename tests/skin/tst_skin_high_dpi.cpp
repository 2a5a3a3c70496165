// The skin on a screen of device pixel ratio 2 (QT_SCALE_FACTOR=2, set
// before the application starts): pictures come from their @2x files and
// the controls showing them keep the size they have at ratio 1.
#include "skin/ui/EditWithButton.h"
#include "skin/ui/GdipButton.h"
#include "skin/ui/SkinPaint.h"

#include <QApplication>
#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSkinHighDpi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QCOMPARE(qApp->devicePixelRatio(), 2.0); }

    void picturesAreTakenSharp_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("保存") << u":/png/228.png"_s;
        QTest::newRow("记事") << u":/png/207.png"_s;
        QTest::newRow("search box, empty") << u":/bmp/137.png"_s;
        QTest::newRow("search box, with text") << u":/bmp/138.png"_s;
    }
    void picturesAreTakenSharp()
    {
        QFETCH(QString, path);
        const QImage standard(path);
        QVERIFY(!standard.isNull());
        const QPixmap sharp = LoadSkinPicture(path);
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
        QCOMPARE(sharp.size(), standard.size() * 2);
        QCOMPARE(sharp.deviceIndependentSize().toSize(), standard.size());
    }

    void controlsKeepTheirSize()
    {
        CEditWithButton search;
        search.SetupSearchBox();
        QCOMPARE(search.size(), QImage(u":/bmp/137.png"_s).size());
        search.setText(u"茶"_s);
        QCOMPARE(search.size(), QImage(u":/bmp/138.png"_s).size());

        CGdipButton save(nullptr, 228);
        QCOMPARE(save.size(), QImage(u":/png/228.png"_s).size() + QSize(1, 1));
        // Painted from the sharp picture: twice the pixels in each direction.
        const QPixmap shot = save.grab();
        QCOMPARE(shot.devicePixelRatio(), 2.0);
        QCOMPARE(shot.size(), save.size() * 2);
    }
};

int main(int argc, char **argv)
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestSkinHighDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_skin_high_dpi.moc"
