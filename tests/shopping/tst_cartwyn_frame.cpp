// Cartwyn's main window in a real X session with its pages served locally:
// the frame's size and colours, page switching, every page loaded, Enter
// reaching a web form through the frame, the window menu and its about box,
// a close that first asks about an unsaved note, and close ending the dialog.
#include "ShopServer.h"

#include "shopping/ui/AboutDlg.h"
#include "shopping/ui/CartwynDlg.h"
#include "shopping/ui/DlgAbout.h"
#include "shopping/ui/DlgDianPu.h"
#include "shopping/ui/DlgKuaiDi.h"
#include "shopping/ui/DlgMemo.h"
#include "shopping/ui/DlgSearch.h"
#include "shopping/ui/DlgShop.h"
#include "shopping/ui/DlgTuanGou.h"
#include "shopping/ui/DlgZhiFu.h"
#include "shopping/ui/WebView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QWebEnginePage>

using namespace cartwyn;

namespace {

// Runs Cartwyn's main dialog with the shop pages it shows pointed at a local ShopServer, and
// checks its look, its page switching, its keys and menus, and how it closes. initTestCase starts
// the server, writes a config.ini into a temporary folder, hands that file to CShopWebPage and
// then builds and shows one Probe, a CCartwynDlg that makes NcHitTest public. Every slot after
// that works on this one dialog, in the order they are declared, and each returns it to control 10
// where it changed pages. The last two slots depend on that order: the unsaved-note close ends the
// dialog first, and the close button is then pressed on a dialog already hidden. Js runs a script
// in a page and waits for its answer.
class Probe : public CCartwynDlg
{
public:
    using CCartwynDlg::CCartwynDlg;
    using CCartwynDlg::NcHitTest;
};

} // namespace

class TestFrame : public QObject
{
    Q_OBJECT

    ShopServer m_server;
    QTemporaryDir m_dir;
    // Created in initTestCase and reset in cleanupTestCase, so the dialog and its web pages are
    // destroyed while the QApplication made in main still exists.
    std::unique_ptr<Probe> m_dlg;

    // runJavaScript answers asynchronously, so qWaitFor runs the event loop until the callback
    // sets done, for at most 10 seconds.
    QString Js(CShopWebPage *page, const QString &script)
    {
        // "<no answer>" is returned on a timeout, so a failed compare prints that text rather than
        // an empty string that a script could also return.
        QString result = u"<no answer>"_qs;
        bool done = false;
        page->View()->page()->runJavaScript(script, [&](const QVariant &v) {
            result = v.toString();
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            return u"<no answer>"_qs;
        return result;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.Start());
        const QString ini = m_dir.path() + u"/config.ini"_qs;
        QVERIFY(m_server.WriteConfigIni(ini));
        // The ini is given to CShopWebPage before the dialog is constructed, so the pages counted
        // later all come into being after it is in place.
        CShopWebPage::UseConfigIni(ini);
        // The memo folder ends in a slash; closingWithAnEditedNoteAsks builds a note's path by
        // joining this folder, the title and ".txt".
        m_dlg = std::make_unique<Probe>(m_dir.path() + u"/memo/"_qs);
        m_dlg->show();
        // The window must be mapped before the grabs, the mouse moves and the Alt+Space below can
        // act on it.
        QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
    }
    void cleanupTestCase() { m_dlg.reset(); }

    void frameLooksAndSizesAsCartwyn()
    {
        QCOMPARE(m_dlg->windowTitle(), u"Cartwyn"_qs);
        QCOMPARE(m_dlg->size(), QSize(850, 622));
        // Minimum equal to size leaves the window no room to shrink.
        QCOMPARE(m_dlg->minimumSize(), QSize(850, 622));
        // No edge sizes the window: corners and edges answer "client".
        for (const QPoint p : {QPoint(0, 0), QPoint(1, 300), QPoint(849, 621), QPoint(400, 0),
                               QPoint(848, 300), QPoint(400, 621)})
            QCOMPARE(m_dlg->NcHitTest(p), skin::HitArea::Client);
        // The caption band shows the frame's own colour 0xBFA169.
        const QImage img = m_dlg->grab().toImage();
        // In 0xBFA169 the low byte 0x69 is red and the high byte 0xBF is blue, which is why the
        // expected QColor lists them in the other order.
        QCOMPARE(img.pixelColor(700, 12), QColor(0x69, 0xA1, 0xBF));
    }

    void allThirteenPagesLoadOnce()
    {
        const QList<CShopWebPage *> pages = m_dlg->findChildren<CShopWebPage *>();
        // Thirteen is the count of web pages anywhere below the dialog, including those inside the
        // tabbed containers, not the count of navigation cells.
        QCOMPARE(pages.size(), 13);
        QSet<QString> paths;
        for (CShopWebPage *page : pages) {
            // A served page's title is its own path, so a title starting with "/cartsoft/" means
            // that page has finished loading; the pages load at the same time, so the 90-second
            // waits overlap.
            QTRY_VERIFY_WITH_TIMEOUT(page->View()->title().startsWith(u"/cartsoft/"_qs), 90000);
            QCOMPARE(page->View()->url().path(), page->View()->title());
            paths.insert(page->View()->title());
        }
        // A set hides a page loaded twice; the sorted lists compared below catch it.
        QCOMPARE(paths, QSet<QString>(ShopPaths().begin(), ShopPaths().end()));
        // Each address was asked for exactly once (the engine also asks for icons).
        QStringList asked = m_server.Requests().filter(QRegularExpression(u"^/cartsoft/"_qs));
        asked.sort();
        QStringList expected = ShopPaths();
        expected.sort();
        QCOMPARE(asked, expected);
    }

    void navigationShowsOnePageAtATime_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("page");
        QTest::newRow("购物") << 10 << u"156"_qs;
        QTest::newRow("店铺") << 11 << u"164"_qs;
        QTest::newRow("团购") << 12 << u"133"_qs;
        QTest::newRow("搜索") << 13 << u"129"_qs;
        QTest::newRow("快递") << 14 << u"135"_qs;
        QTest::newRow("支付") << 15 << u"134"_qs;
        QTest::newRow("备忘") << 16 << u"136"_qs;
        QTest::newRow("关于") << 17 << u"138"_qs;
    }
    void navigationShowsOnePageAtATime()
    {
        QFETCH(int, id);
        QFETCH(QString, page);
        // DispatchClick sends the click through the dialog's own control handling, the same way a
        // mouse click on the cell would.
        m_dlg->DispatchClick(m_dlg->Control(id));
        QCOMPARE(m_dlg->CurrentPage()->objectName(), page);
        const QList<QWidget *> all{m_dlg->Shop(),   m_dlg->DianPu(), m_dlg->TuanGou(),
                                   m_dlg->Search(), m_dlg->KuaiDi(), m_dlg->ZhiFu(),
                                   m_dlg->Memo(),   m_dlg->About()};
        for (QWidget *w : all) {
            // Every page shares one area below the caption and the navigation band: x 1 to 848, y
            // 96 to 620.
            QCOMPARE(w->geometry(), QRect(1, 96, 848, 525));
            QCOMPARE(w->isVisible(), w->objectName() == page);
        }
        // The cell of the page shown stays marked with the mouse elsewhere,
        // and only that cell.
        QTest::mouseMove(m_dlg.get(), QPoint(700, 12));
        for (int nav = CDlgBase::IdNavFirst; nav <= CDlgBase::IdNavLast; ++nav) {
            auto *cell = dynamic_cast<CSolelyButton *>(m_dlg->Control(nav));
            QVERIFY(cell);
            QCOMPARE(cell->m_bCurrent, nav == id);
        }
        // Drawn so: the cell looks different while its page is shown.
        const QRect cell = m_dlg->Control(id)->m_rect;
        const QImage marked = m_dlg->grab(cell).toImage();
        // The cell is grabbed marked, then again after switching to another page; cell 10 switches
        // to 11, since switching to 10 would leave it marked.
        m_dlg->DispatchClick(m_dlg->Control(id == 10 ? 11 : 10));
        QTest::mouseMove(m_dlg.get(), QPoint(700, 12));
        const QImage plain = m_dlg->grab(cell).toImage();
        QVERIFY(marked != plain);
        // Back on 10, so the next data row and the next test start from the same page.
        m_dlg->DispatchClick(m_dlg->Control(10));
    }

    void containersStartOnTheirFirstTab()
    {
        const QList<QPair<QWidget *, QStringList>> containers{
            {m_dlg->Shop(), {u"购物名站"_qs, u"淘宝频道"_qs, u"今日排行榜"_qs}},
            {m_dlg->DianPu(),
             {u"1F 潮流服饰"_qs, u"2F 鞋包美容"_qs, u"3F 手机数码 装饰"_qs, u"4F 生活服务"_qs}},
            {m_dlg->Search(), {u"淘宝商城"_qs, u"京东商城"_qs, u"当当网"_qs}}};
        for (const auto &[container, tabs] : containers) {
            // Each container's tab widget carries the object name "3001".
            auto *tab = container->findChild<QTabWidget *>(u"3001"_qs);
            QVERIFY(tab);
            QCOMPARE(tab->currentIndex(), 0);
            QStringList captions;
            for (int i = 0; i < tab->count(); ++i)
                captions << tab->tabText(i);
            QCOMPARE(captions, tabs);
        }
    }

    void switchingAwayAndBackKeepsThePage()
    {
        CShopWebPage *page = m_dlg->TuanGou();
        m_dlg->DispatchClick(m_dlg->Control(12));
        QTRY_VERIFY_WITH_TIMEOUT(page->View()->title().startsWith(u"/cartsoft/"_qs), 60000);
        // A global set by script is lost if the page reloads, so finding it again after the switch
        // shows the page was kept as it was.
        QCOMPARE(Js(page, u"window.marker = 'kept'; window.marker"_qs), u"kept"_qs);
        m_dlg->DispatchClick(m_dlg->Control(16));
        m_dlg->DispatchClick(m_dlg->Control(12));
        QCOMPARE(Js(page, u"window.marker"_qs), u"kept"_qs);
    }

    void enterReachesTheFormThroughTheFrame()
    {
        CShopWebPage *page = m_dlg->TuanGou();
        m_dlg->DispatchClick(m_dlg->Control(12));
        // Input for a QWebEngineView goes to its focus proxy; events sent to the view itself don't
        // reach the page.
        QWidget *surface = page->View()->focusProxy();
        QVERIFY(surface);
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(400, 400));
        // The wait confirms the click landed in the form field with id q before typing starts.
        QTRY_COMPARE_WITH_TIMEOUT(Js(page, u"document.activeElement.id"_qs), u"q"_qs, 10000);
        QTest::keyClicks(surface, u"tea"_qs);
        // Escape comes before Return to show it neither ends the dialog nor stops Return from
        // submitting; the query "q=tea" proves the form was sent.
        QTest::keyClick(surface, Qt::Key_Escape);
        QTest::keyClick(surface, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(page->View()->url().query(), u"q=tea"_qs, 20000);
        QVERIFY(m_dlg->isVisible());
        // Right clicks stay out of the page and open no menu.
        QTRY_VERIFY_WITH_TIMEOUT(page->View()->title() == u"submitted"_qs, 20000);
        QTest::mouseClick(surface, Qt::RightButton, {}, QPoint(400, 400));
        QTest::qWait(200);
        // With no popup showing, the page's context menu was not opened.
        QVERIFY(!QApplication::activePopupWidget());
        m_dlg->DispatchClick(m_dlg->Control(10));
    }

    void altSpaceMenuEndsWithTheAboutBox()
    {
        m_dlg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
        QTest::keyClick(m_dlg.get(), Qt::Key_Space, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(),
                     static_cast<QWidget *>(m_dlg->SystemMenu()));
        const QList<QAction *> actions = m_dlg->SystemMenu()->actions();
        QCOMPARE(actions.last()->text(), u"关于 Cartwyn(&A)..."_qs);
        // The menu is closed before its last action is triggered directly, so no popup is left
        // over.
        m_dlg->SystemMenu()->close();

        QString caption, line, button;
        // The about box is modal and blocks trigger(); this lambda is queued and runs inside that
        // box's loop, reads the box and clicks OK, which lets trigger() return.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<CAboutDlg *>(QApplication::activeModalWidget()));
            auto *box = qobject_cast<CAboutDlg *>(QApplication::activeModalWidget());
            caption = box->windowTitle();
            for (QLabel *l : box->findChildren<QLabel *>())
                line += l->text() + u'|';
            // The OK button is found by its object name "1".
            auto *ok = box->findChild<QPushButton *>(u"1"_qs);
            button = ok->text();
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        actions.last()->trigger();
        QCOMPARE(caption, u"关于 Cartwyn"_qs);
        QVERIFY2(line.contains(u"Cartwyn，2.0 版|"_qs), qPrintable(line));
        QVERIFY2(!line.contains(u"Test"_qs), qPrintable(line));
        QCOMPARE(button, u"确定"_qs);
    }

    void captionRightClickOpensTheWindowMenu()
    {
        m_dlg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
        // On the caption's empty part: the menu, where the click was.
        const QPoint at(500, 12);
        QVERIFY(m_dlg->OnCaption(at));
        QTest::mousePress(m_dlg.get(), Qt::RightButton, {}, at);
        QTRY_COMPARE(QApplication::activePopupWidget(),
                     static_cast<QWidget *>(m_dlg->SystemMenu()));
        QCOMPARE(m_dlg->SystemMenu()->actions().last()->text(), u"关于 Cartwyn(&A)..."_qs);
        // The menu must open within 30 pixels, Manhattan distance, of the screen point that was
        // clicked.
        QVERIFY((m_dlg->SystemMenu()->pos() - m_dlg->mapToGlobal(at)).manhattanLength() < 30);
        m_dlg->SystemMenu()->close();
        // The release completes the press sent above, so no right button is left held for later
        // tests.
        QTest::mouseRelease(m_dlg.get(), Qt::RightButton, {}, at);
        // Not on a button, nor on a page.
        const QRect close = m_dlg->Control(CDlgBase::IdClose)->m_rect;
        QVERIFY(!m_dlg->OnCaption(close.center()));
        QVERIFY(!m_dlg->OnCaption(m_dlg->Control(CDlgBase::IdNavFirst)->m_rect.center()));
        QVERIFY(!m_dlg->OnCaption(QPoint(400, 300)));
    }

    void aboutPageShowsTheVersion()
    {
        QCOMPARE(m_dlg->About()->palette().color(QPalette::Window), QColor(Qt::white));
        QString text;
        for (QLabel *l : m_dlg->About()->findChildren<QLabel *>())
            text += l->text();
        QVERIFY(text.contains(u"2.0.22012.203"_qs));
        QVERIFY(m_dlg->About()->findChild<QLabel *>(u"1009"_qs));
    }

    // Closing with a note edited and not saved asks first, on the notes
    // page: 取消 keeps the window and the edit, 保存 writes it and closes.
    void closingWithAnEditedNoteAsks()
    {
        CDlgMemo *memo = m_dlg->Memo();
        m_dlg->DispatchClick(m_dlg->Control(16));
        memo->OnNew();
        auto *title = memo->findChild<QLineEdit *>(u"1007"_qs);
        auto *content = memo->findChild<QPlainTextEdit *>(u"1006"_qs);
        const QString path = m_dir.path() + u"/memo/"_qs + title->text() + u".txt"_qs;
        content->setFocus();
        QInputMethodEvent typed; // Chinese arrives as an input method commits it
        typed.setCommitString(u"去医院"_qs);
        QApplication::sendEvent(content, &typed);
        // The close is made from another page, so the check at 670 shows the question moves the
        // dialog back to the notes page.
        m_dlg->DispatchClick(m_dlg->Control(10));
        // The spy is made after the edit, so it counts only the closes below.
        QSignalSpy ended(m_dlg.get(), &CDlgBase::DialogEnded);

        // Uses the same queued pattern as the about box: the lambda runs inside the question's
        // loop, clicks the button whose text matches, and the question text is returned.
        const auto closeAnswering = [this](const QString &answer) {
            QString asked;
            QTimer::singleShot(0, [&] {
                QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                asked = box->text();
                for (QAbstractButton *b : box->buttons())
                    if (b->text() == answer)
                        b->click();
            });
            m_dlg->DispatchClick(m_dlg->Control(1));
            return asked;
        };
        const QString question = u"备忘“%1”已修改，是否保存？"_qs.arg(title->text());
        QCOMPARE(closeAnswering(u"取消"_qs), question);
        QCOMPARE(ended.count(), 0);
        QVERIFY(m_dlg->isVisible());
        QCOMPARE(m_dlg->CurrentPage(), static_cast<QWidget *>(memo));
        QCOMPARE(content->toPlainText(), u"去医院"_qs);
        // QFileInfo gives size 0 both for a missing file and an empty one, so this checks only
        // that the edit was not written.
        QCOMPARE(QFileInfo(path).size(), 0);

        QCOMPARE(closeAnswering(u"保存"_qs), question);
        QCOMPARE(ended.count(), 1);
        QVERIFY(!m_dlg->isVisible());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared as raw bytes, not decoded, so the check covers the encoding the note is written
        // in.
        QCOMPARE(file.readAll(), QByteArray::fromHex("c8a5d2bdd4ba"));
    }

    void closeButtonEndsTheDialog()
    {
        // This runs on the dialog that the previous slot already ended and hid; the spy expects
        // one more DialogEnded from pressing control 1 again.
        QSignalSpy ended(m_dlg.get(), &CDlgBase::DialogEnded);
        m_dlg->DispatchClick(m_dlg->Control(1));
        QCOMPARE(ended.count(), 1);
        QVERIFY(!m_dlg->isVisible());
    }
};

int main(int argc, char **argv)
{
    // The attribute takes effect only if set before the QApplication is constructed, which is why
    // main is written out here and QTEST_MAIN is not used.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestFrame t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_cartwyn_frame.moc"
