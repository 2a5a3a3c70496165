// Cartwyn's thirteen web pages in a real X session, against a local server:
// they load their addresses once, sit where they belong, never open a
// context menu or pass a right click on, and let Enter submit a form while
// neither Esc nor Enter closes the window around them.
#include "ShopServer.h"

#include "shopping/ui/DlgDianPuFuShi.h"
#include "shopping/ui/DlgDianPuShengHuo.h"
#include "shopping/ui/DlgDianPuXieBao.h"
#include "shopping/ui/DlgDianPuZhuangShi.h"
#include "shopping/ui/DlgKuaiDi.h"
#include "shopping/ui/DlgSearch360Buy.h"
#include "shopping/ui/DlgSearchDangDang.h"
#include "shopping/ui/DlgSearchTmall.h"
#include "shopping/ui/DlgShopMall.h"
#include "shopping/ui/DlgShopPaiHangBang.h"
#include "shopping/ui/DlgShopTaoBao.h"
#include "shopping/ui/DlgTuanGou.h"
#include "shopping/ui/DlgZhiFu.h"
#include "shopping/ui/WebView.h"

#include <QApplication>
#include <QDialog>
#include <QSignalSpy>
#include <QWebEnginePage>

using namespace cartwyn;

class TestPages : public QObject
{
    Q_OBJECT

private:
    // Runs the script and waits up to 10 s for its answer. On timeout, it returns the text "<no
    // answer>", so a comparison fails showing that value instead of an empty variant.
    QVariant Js(CShopWebPage *page, const QString &script)
    {
        QVariant result;
        bool done = false;
        page->View()->page()->runJavaScript(script, [&](const QVariant &v) {
            result = v;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            return QStringLiteral("<no answer>");
        return result;
    }

    ShopServer m_server;
    QTemporaryDir m_dir;
    QDialog *m_window = nullptr; // a dialog closes on a stray Esc, so it shows leaks
    // The order must match ShopPaths(): page i is checked against ShopPaths()[i].
    QList<CShopWebPage *> m_pages;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.Start());
        const QString ini = m_dir.path() + u"/config.ini"_qs;
        QVERIFY(m_server.WriteConfigIni(ini));
        // The config comes from the server and is set before any page is built below, so each
        // page's address points at the local server.
        CShopWebPage::UseConfigIni(ini);

        m_window = new QDialog;
        m_window->resize(850, 622);
        m_pages = {new CDlgShopMall(m_window),        new CDlgShopTaoBao(m_window),
                   new CDlgShopPaiHangBang(m_window), new CDlgDianPuFuShi(m_window),
                   new CDlgDianPuXieBao(m_window),    new CDlgDianPuZhuangShi(m_window),
                   new CDlgDianPuShengHuo(m_window),  new CDlgSearchTmall(m_window),
                   new CDlgSearch360Buy(m_window),    new CDlgSearchDangDang(m_window),
                   new CDlgTuanGou(m_window),         new CDlgZhiFu(m_window),
                   new CDlgKuaiDi(m_window)};
        // Every page is hidden and only the first is shown. The cases that use m_pages.first()
        // rely on that page being visible.
        for (CShopWebPage *p : m_pages)
            p->hide();
        m_pages.first()->show();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanupTestCase() { delete m_window; }

    void everyPageLoadsItsAddressOnce()
    {
        // The counts must agree, or the index pairing with ShopPaths() would be off.
        QCOMPARE(m_pages.size(), ShopPaths().size());
        for (int i = 0; i < m_pages.size(); ++i) {
            CWebView *view = m_pages[i]->View();
            const QUrl expected(u"http://"_qs + m_server.Host() + ShopPaths()[i]);
            QCOMPARE(m_pages[i]->Url(), expected);
            // The title is expected to read the page's own path, so a matching title shows that
            // this page's document finished loading. Pages load in parallel, so the wait is up to
            // 60 s.
            QTRY_COMPARE_WITH_TIMEOUT(view->title(), ShopPaths()[i], 60000);
            QCOMPARE(view->url(), expected);
        }
    }

    void pagesSitWhereTheyBelong_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QRect>("page");
        QTest::addColumn<QRect>("browser");
        // On a frame page, the browser starts at (-2, -2) and is 2 px wider and taller than the
        // page (848 + 2 = 850). Its right and bottom edges meet the page's, and 2 px are hidden on
        // the left and top.
        const QRect framePage(1, 96, 848, 525), frameBrowser(-2, -2, 850, 527);
        const QRect searchPage(0, 0, 850, 527), searchBrowser(-2, -2, 852, 529);
        // With the order in which m_pages was built, indexes 7 to 9 are the three search pages,
        // and all other pages sit inside the frame.
        for (int i = 0; i < 13; ++i) {
            const bool search = i >= 7 && i <= 9;
            QTest::addRow("%s", qPrintable(ShopPaths()[i]))
                << i << (search ? searchPage : framePage)
                << (search ? searchBrowser : frameBrowser);
        }
    }
    void pagesSitWhereTheyBelong()
    {
        QFETCH(int, index);
        QFETCH(QRect, page);
        QFETCH(QRect, browser);
        QCOMPARE(m_pages[index]->geometry(), page);
        QCOMPARE(m_pages[index]->View()->geometry(), browser);
        QCOMPARE(m_pages[index]->View()->objectName(), u"1002"_qs);
        // Resized by a container, the browser keeps its 2-pixel overlap.
        const bool shown = m_pages[index]->isVisible();
        m_pages[index]->show();
        // The page is shrunk by 10x20 to 838x505, so the browser must become (-2, -2, 840, 507).
        m_pages[index]->resize(page.size() - QSize(10, 20));
        QCOMPARE(m_pages[index]->View()->geometry(),
                 QRect(-2, -2, page.width() - 10 + 2, page.height() - 20 + 2));
        m_pages[index]->resize(page.size());
        // The earlier visibility is restored, so only the first page stays shown for later cases.
        m_pages[index]->setVisible(shown);
    }

    void rightClickNeverReachesThePage()
    {
        CShopWebPage *page = m_pages.first();
        QTRY_COMPARE_WITH_TIMEOUT(page->View()->title(), ShopPaths().first(), 60000);
        QWidget *surface = page->View()->focusProxy();
        QVERIFY(surface);
        QTest::mouseClick(surface, Qt::RightButton, {}, QPoint(400, 300));
        QTest::qWait(200);
        QVERIFY(!QApplication::activePopupWidget());
        // A left click does arrive, so the silence above is the filter's doing.
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(400, 300));
        // The test page records its events in window.events. Exactly "down0" means that only the
        // left press was recorded and the right click left no trace.
        QTRY_COMPARE_WITH_TIMEOUT(Js(page, u"window.events.join(',')"_qs).toString(), u"down0"_qs,
                                  10000);
        QVERIFY(!QApplication::activePopupWidget());
    }

    void escAndEnterReachTheFormButNeverCloseTheWindow()
    {
        CShopWebPage *page = m_pages.first();
        QSignalSpy rejected(m_window, &QDialog::rejected);
        QSignalSpy accepted(m_window, &QDialog::accepted);
        QWidget *surface = page->View()->focusProxy();
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(12 + 2 + 50, 12 + 2 + 70));
        // The field is focused by script, and the answer confirms that the page's active element
        // is q before any typing.
        QCOMPARE(Js(page, u"document.getElementById('q').focus(); document.activeElement.id"_qs)
                     .toString(),
                 u"q"_qs);
        // The keys are sent to the focus proxy, the widget that passes them to the page's content.
        surface->setFocus();
        QTest::keyClicks(surface, u"abc"_qs);
        QTest::keyClick(surface, Qt::Key_Escape);
        // The page's event log showing key:Escape proves that Esc reached the content.
        QTRY_VERIFY_WITH_TIMEOUT(
            Js(page, u"window.events.join(',')"_qs).toString().contains(u"key:Escape"_qs), 10000);
        // The 200 ms wait gives the dialog time to react to the key before checking that it did
        // not close.
        QTest::qWait(200);
        QVERIFY(m_window->isVisible());
        QCOMPARE(rejected.count(), 0);

        QTest::keyClick(surface, Qt::Key_Return);
        // Enter submitted the form: the page went to submitted.htm with the typed text as its
        // query.
        QTRY_COMPARE_WITH_TIMEOUT(page->View()->url().fileName(), u"submitted.htm"_qs, 20000);
        QCOMPARE(page->View()->url().query(), u"q=abc"_qs);
        QTest::qWait(200);
        QVERIFY(m_window->isVisible());
        QCOMPARE(rejected.count(), 0);
        QCOMPARE(accepted.count(), 0);

        // An Esc or Enter that the content leaves alone stops at the page too.
        QTest::keyClick(page, Qt::Key_Escape);
        QTest::keyClick(page, Qt::Key_Return);
        QVERIFY(m_window->isVisible());
        QCOMPARE(rejected.count(), 0);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestPages t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_shop_pages.moc"
