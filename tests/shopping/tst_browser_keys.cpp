// Cartwyn's pages as a browser, in a real X session against a local server:
// the keys every browser has (Alt+Left/Right, F5 and Ctrl+R, Esc stopping a
// slow page, Ctrl+F's find bar with its count, the zoom keys, the zoom kept
// per page across a restart), the loading sign of a page that takes time,
// with no white area before the first page, and the question before the
// window closes while a download runs.
#include "ShopServer.h"
#include "common/FileDialogs.h"

#include "shopping/logic/PageZoom.h"
#include "shopping/ui/CartwynDlg.h"
#include "shopping/ui/DlgShop.h"
#include "shopping/ui/FindBar.h"
#include "shopping/ui/ShopProfile.h"
#include "shopping/ui/ShopWebPage.h"
#include "shopping/ui/WebView.h"
#include "skin/ui/SkinMetrics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEnginePage>

using namespace cartwyn;

// Qt Test runs these slots in the order they are declared, all on the one window and server made
// in initTestCase, so each test starts where the one before it left off: the mall page from
// OpenWindow sits in the history for Alt+Left, and zoomKeys expects 100 % on the page left behind
// by escStopsASlowPage.
class TestBrowserKeys : public QObject
{
    Q_OBJECT

    ShopServer m_server;
    // Holds config.ini, the web profile, the memo directory and the download target for the whole
    // run.
    QTemporaryDir m_dir;
    // Made before the first window and reset after the window in cleanupTestCase, so no dialog
    // outlives it.
    std::unique_ptr<CShopProfile> m_profile;
    std::unique_ptr<CCartwynDlg> m_dlg;

    // Read again on every call, because OpenWindow replaces m_dlg and the old page goes with it.
    CShopWebPage *Page() const { return m_dlg->CurrentWebPage(); }

    // The keys go where a user's keys go: to the widget with the focus.
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Keys sent to a null widget would be lost without notice; checking first makes the test
        // fail at this point instead.
        QWidget *target = QApplication::focusWidget();
        QVERIFY2(target, "no widget has the keys");
        QTest::keyClick(target, key, mods);
    }

    // Calling this a second time makes the new dialog before the unique_ptr assignment destroys
    // the old one, so both exist for a short time.
    void OpenWindow()
    {
        // The same memo path on each call lets a reopened window read what the one before it
        // stored.
        m_dlg = std::make_unique<CCartwynDlg>(m_dir.path() + u"/memo/"_qs);
        m_dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
        m_dlg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
        QVERIFY(Page());
        // The first page is mall.htm from the host that config.ini names; the first load can take
        // up to 60 s.
        QTRY_VERIFY_WITH_TIMEOUT(Page()->View() && !Page()->IsLoading(), 60000);
        QCOMPARE(Page()->View()->url().path(), u"/cartsoft/mall/mall.htm"_qs);
        // The focus may settle on a child of the view, so the wait accepts any widget inside it;
        // Key and Type depend on this.
        Page()->View()->setFocus();
        QTRY_VERIFY(QApplication::focusWidget() &&
                    Page()->View()->isAncestorOf(QApplication::focusWidget()));
    }

    void Go(const QString &path)
    {
        // The spy is made before Navigate, so a loadFinished that comes at once is still caught.
        QSignalSpy loaded(Page()->View(), &QWebEngineView::loadFinished);
        Page()->View()->Navigate(QUrl(m_server.Url(path)));
        QVERIFY(loaded.wait(30000));
        // Puts the focus back on the view after loading, so the next Key reaches the page.
        Page()->View()->setFocus();
    }

    // Text as typed, one character at a time (QTest's own typing takes
    // Latin-1 only).
    void Type(const QString &text)
    {
        // Each character goes as a press and a release with Key_unknown and the character as its
        // text, so characters such as 苹果 arrive as typed text.
        for (const QChar ch : text) {
            QWidget *target = QApplication::focusWidget();
            QVERIFY2(target, "no widget has the keys");
            QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, QString(ch), {});
            QTest::sendKeyEvent(QTest::Release, target, Qt::Key_unknown, QString(ch), {});
        }
    }

    // Counts exact matches in the server log; because query strings are kept, a request carrying a
    // query does not count for the bare path.
    int Asked(const QString &path) { return int(m_server.Requests().count(path)); }

private Q_SLOTS:
    // The server must run first, because config.ini needs its port; UseConfigIni is called before
    // any page exists, and the profile before the window.
    void initTestCase()
    {
        QVERIFY(m_server.Start());
        QVERIFY(m_dir.isValid());
        const QString ini = m_dir.path() + u"/config.ini"_qs;
        QVERIFY(m_server.WriteConfigIni(ini));
        CShopWebPage::UseConfigIni(ini);
        m_profile = std::make_unique<CShopProfile>(m_dir.path() + u"/webprofile"_qs);
        OpenWindow();
    }
    void cleanupTestCase()
    {
        m_dlg.reset();
        m_profile.reset();
    }

    void backForwardAndReload()
    {
        const QString mall = u"/cartsoft/mall/mall.htm"_qs;
        Go(ShopServer::FindPath());
        // One spy serves the whole test; each wait() returns on the next loadFinished after the
        // call.
        QSignalSpy loaded(Page()->View(), &QWebEngineView::loadFinished);
        Key(Qt::Key_Left, Qt::AltModifier);
        QVERIFY(loaded.wait(15000));
        QCOMPARE(Page()->View()->url().path(), mall);
        Key(Qt::Key_Right, Qt::AltModifier);
        QVERIFY(loaded.wait(15000));
        QCOMPARE(Page()->View()->url().path(), ShopServer::FindPath());

        // F5 and Ctrl+R ask the server again.
        const int before = Asked(ShopServer::FindPath());
        Key(Qt::Key_F5);
        QVERIFY(loaded.wait(15000));
        // QTRY because the server's log lines are read from the process output some time after the
        // load ends.
        QTRY_COMPARE(Asked(ShopServer::FindPath()), before + 1);
        Key(Qt::Key_R, Qt::ControlModifier);
        QVERIFY(loaded.wait(15000));
        QTRY_COMPARE(Asked(ShopServer::FindPath()), before + 2);
        QCOMPARE(Page()->View()->url().path(), ShopServer::FindPath());
    }

    // The find page holds 苹果 three times, once inside 红苹果, and 香蕉 once.
    void findBarFindsAndCounts()
    {
        Go(ShopServer::FindPath());
        Key(Qt::Key_F, Qt::ControlModifier);
        CFindBar *bar = Page()->FindBar();
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), bar->Field());
        // The bar wears the frame's colour.
        QCOMPARE(bar->grab().toImage().pixelColor(bar->width() - 3, bar->height() / 2),
                 skin::kListHeadingColour);

        QSignalSpy counted(bar, &CFindBar::Counted);
        Type(u"苹果"_qs);
        // The first match is chosen as soon as the text is typed, so the count reads 1/3 with no
        // Return.
        QTRY_COMPARE(bar->CountText(), u"1/3"_qs);
        Key(Qt::Key_Return);
        QTRY_COMPARE(bar->CountText(), u"2/3"_qs);
        Key(Qt::Key_Return);
        QTRY_COMPARE(bar->CountText(), u"3/3"_qs);
        Key(Qt::Key_Return); // round to the first
        QTRY_COMPARE(bar->CountText(), u"1/3"_qs);
        Key(Qt::Key_Return, Qt::ShiftModifier); // and back to the last
        QTRY_COMPARE(bar->CountText(), u"3/3"_qs);

        // Selecting the old text makes the typing replace it instead of adding to it.
        bar->Field()->selectAll();
        Type(u"葡萄"_qs);
        QTRY_COMPARE(bar->CountText(), u"无结果"_qs);

        // Esc closes the bar and gives the keys back to the page; the text
        // stays for the next Ctrl+F.
        Key(Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QTRY_VERIFY(Page()->View()->isAncestorOf(QApplication::focusWidget()));
        // An empty selection shows that no match is left highlighted in the page after the bar
        // closes.
        QCOMPARE(Page()->View()->selectedText(), QString());
        Key(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(bar->isVisible());
        // The kept text comes back selected, so typing 香蕉 replaces it and finds its one match,
        // giving 1/1.
        QCOMPARE(bar->Field()->selectedText(), u"葡萄"_qs);
        Type(u"香蕉"_qs);
        QTRY_COMPARE(bar->CountText(), u"1/1"_qs);
        Key(Qt::Key_Escape);
    }

    void escStopsASlowPage()
    {
        Go(ShopServer::FindPath());
        QSignalSpy loaded(Page()->View(), &QWebEngineView::loadFinished);
        // /slow/25 makes the server wait 25 s before it answers.
        Page()->View()->Navigate(QUrl(m_server.Url(ShopServer::SlowPath(25))));
        // The old page stays, with the sign that a new one is coming.
        QTRY_VERIFY_WITH_TIMEOUT(Page()->LoadingSign()->isVisible(), 5000);
        QVERIFY(Page()->IsLoading());
        // The sign sits on the top edge of the page area while the old page stays in view.
        QCOMPARE(Page()->LoadingSign()->pos().y(), 0);
        Key(Qt::Key_Escape);
        // The server would answer only after 25 s; the stop ends it long before.
        QVERIFY(loaded.wait(10000));
        // loadFinished carries false for a load that was stopped.
        QCOMPARE(loaded.first().first().toBool(), false);
        QVERIFY(!Page()->IsLoading());
        QVERIFY(!Page()->LoadingSign()->isVisible());
        QCOMPARE(Page()->View()->title(), u"find"_qs);
    }

    void zoomKeys()
    {
        QCOMPARE(Page()->Zoom(), 1.0);
        Key(Qt::Key_Equal, Qt::ControlModifier);
        // Zoom() is read right after the key with no wait, while the view's zoomFactor is polled;
        // steps: 1.0 → 1.1 → 1.25, then three Ctrl+- give 1.1, 1.0, 0.9.
        QCOMPARE(Page()->Zoom(), 1.1);
        Key(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Page()->Zoom(), 1.25);
        QTRY_COMPARE(Page()->View()->zoomFactor(), 1.25);
        Key(Qt::Key_Minus, Qt::ControlModifier);
        Key(Qt::Key_Minus, Qt::ControlModifier);
        Key(Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(Page()->Zoom(), 0.9);
        Key(Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(Page()->Zoom(), 1.0);
        QTRY_COMPARE(Page()->View()->zoomFactor(), 1.0);
    }

    // Two Ctrl+= from 100 % step 1.0 → 1.1 → 1.25.
    void zoomIsKeptPerPageAcrossARestart()
    {
        Key(Qt::Key_Equal, Qt::ControlModifier);
        Key(Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(Page()->Zoom(), 1.25);
        const QString zoomed = u"/cartsoft/mall/mall.htm"_qs;
        // A new store read from the file shows that the value was written to disk, keyed by the
        // page path.
        QCOMPARE(PageZoomStore(CShopWebPage::ZoomFile()).Zoom(zoomed), 1.25);

        // The new window loads mall.htm again and has to take its 125 % from the file.
        OpenWindow();
        QCOMPARE(Page()->Zoom(), 1.25);
        QTRY_COMPARE(Page()->View()->zoomFactor(), 1.25);
        // Only that page: the next tab of the same site keeps its own zoom.
        auto *other = m_dlg->findChildren<CShopWebPage *>().value(1);
        // value(1) gives null when there are fewer than two pages, which this check catches.
        QVERIFY(other && other != Page());
        QCOMPARE(other->Zoom(), 1.0);
        Key(Qt::Key_0, Qt::ControlModifier);
        // Going back to 1.0 reads as 1.0 from the file, just as the store test checks that setting
        // 1.0 drops the entry.
        QCOMPARE(PageZoomStore(CShopWebPage::ZoomFile()).Zoom(zoomed), 1.0);
    }

    // Closing while a download runs asks first: 继续下载 keeps the window,
    // 关闭 lets it close; with nothing running it closes without a word.
    void closingWhileDownloadingAsks()
    {
        // With no download running, the call gives true and shows no question.
        QVERIFY(m_dlg->AllowCloseWhileDownloading());
        const QString target = m_dir.filePath(u"slow.bin"_qs);
        // Polls every 50 ms for the save dialog named SaveDownload and stops before choosing, so
        // the file is chosen only once.
        QTimer chooser;
        connect(&chooser, &QTimer::timeout, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QFileDialog *>(w);
                    d && d->isVisible() && d->objectName() == u"SaveDownload"_qs) {
                    chooser.stop();
                    testdialogs::ChooseFile(d, target);
                    return;
                }
        });
        chooser.start(50);
        // /slowfile/25 sends 4096 of its 8192 bytes and then waits 25 s, so the download keeps
        // running through both questions.
        Page()->View()->Navigate(QUrl(m_server.Url(u"/slowfile/25"_qs)));
        QTRY_COMPARE_WITH_TIMEOUT(m_profile->RunningDownloads(), 1, 20000);

        // Used in order: the first question gets 继续下载, so the first call gives false; the second
        // gets 关闭, so the second call gives true.
        QStringList answers{u"继续下载"_qs, u"关闭"_qs};
        QStringList texts;
        QTimer box;
        // The timer fires while a question is open, so the answers are clicked even though each
        // call returns only after its question is answered.
        connect(&box, &QTimer::timeout, this, [&] {
            auto *b = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // Once both answers are used, any further box is left alone.
            if (!b || b->objectName() != u"CloseWhileDownloading"_qs || answers.isEmpty())
                return;
            texts << b->text();
            const QString answer = answers.takeFirst();
            for (QAbstractButton *button : b->buttons())
                if (button->text() == answer) {
                    button->click();
                    return;
                }
        });
        box.start(20);
        QVERIFY(!m_dlg->AllowCloseWhileDownloading());
        QVERIFY(m_dlg->AllowCloseWhileDownloading());
        box.stop();
        // One question per call, so two texts.
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts.first().contains(u"还有 1 个文件正在下载"_qs), qPrintable(texts.first()));

        // The download is stopped from its progress; nothing runs any more.
        auto *progress = m_dlg->findChild<QProgressDialog *>(u"DownloadProgress"_qs);
        QVERIFY(progress);
        auto *stop = progress->findChild<QPushButton *>();
        QVERIFY(stop);
        // The first QPushButton child of the progress dialog is taken as its stop button.
        stop->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_profile->RunningDownloads(), 0, 10000);
        QVERIFY(m_dlg->AllowCloseWhileDownloading());
    }

    void firstShowingIsNeverWhite()
    {
        // A page whose server takes its time: the page's colour and the sign
        // until the page comes, then the page.
        QWidget host;
        // At 848×525 the centre is (424, 262); the sign may be off by 5 px across and 20 px down.
        host.resize(848, 525);
        auto *page =
            new CShopWebPage(&host, 9999, ShopServer::SlowPath(3), CShopWebPage::Place::Frame);
        page->move(0, 0);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTRY_VERIFY_WITH_TIMEOUT(page->LoadingSign()->isVisible(), 5000);
        QVERIFY(page->Curtain() && page->Curtain()->isVisible());
        const QImage shot = host.grab().toImage();
        // Before the page arrives, the curtain shows the page colour at (20, 20), not white.
        QCOMPARE(shot.pixelColor(20, 20), skin::kPageColour);
        const QPoint signAt = page->LoadingSign()->geometry().center();
        QVERIFY(qAbs(signAt.x() - 424) < 5 && qAbs(signAt.y() - 262) < 20);
        // Curtain() turns null once the page has come.
        QTRY_VERIFY_WITH_TIMEOUT(!page->Curtain(), 30000);
        QVERIFY(page->View()->isVisible());
        QVERIFY(!page->LoadingSign()->isVisible());
        QCOMPARE(page->View()->title(), u"slow"_qs);
    }
};

// Pure logic for the zoom steps and the zoom store, with no window or server.
class TestZoomSteps : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void steps_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<int>("direction");
        QTest::addColumn<double>("to");
        QTest::newRow("up from 100") << 1.0 << 1 << 1.1;
        QTest::newRow("down from 100") << 1.0 << -1 << 0.9;
        // Between steps the value snaps to the nearest step in that direction: 1.17 goes up to
        // 1.25 and down to 1.1; 5.0 and 0.25 are the ends, and NaN gives 1.0.
        QTest::newRow("between, up") << 1.17 << 1 << 1.25;
        QTest::newRow("between, down") << 1.17 << -1 << 1.1;
        QTest::newRow("top stays") << 5.0 << 1 << 5.0;
        QTest::newRow("bottom stays") << 0.25 << -1 << 0.25;
        QTest::newRow("not a number") << qQNaN() << 1 << 1.0;
    }
    void steps()
    {
        QFETCH(double, from);
        QFETCH(int, direction);
        QFETCH(double, to);
        QCOMPARE(NextZoomStep(from, direction), to);
    }

    void storeKeepsEachPageAndRefusesNonsense()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(u"zoom.ini"_qs);
        const PageZoomStore store(ini);
        QCOMPARE(store.Zoom(u"/a/b.htm"_qs), 1.0);
        // Reading a missing entry gives 1.0 and does not create the file.
        QVERIFY(!QFile::exists(ini));
        QVERIFY(store.SetZoom(u"/a/b.htm"_qs, 1.5));
        QVERIFY(store.SetZoom(u"/a/c.htm"_qs, 0.5));
        QCOMPARE(PageZoomStore(ini).Zoom(u"/a/b.htm"_qs), 1.5);
        QCOMPARE(PageZoomStore(ini).Zoom(u"/a/c.htm"_qs), 0.5);
        // 50.0 is refused and the stored 1.5 stays.
        QVERIFY(!store.SetZoom(u"/a/b.htm"_qs, 50.0));
        QCOMPARE(store.Zoom(u"/a/b.htm"_qs), 1.5);
        QVERIFY(store.SetZoom(u"/a/b.htm"_qs, 1.0)); // forgotten
        {
            QFile kept(ini);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QVERIFY(!kept.readAll().contains("b.htm"));
        }
        // A hand-edited file with a wild value reads as 100 %.
        QVERIFY(store.SetZoom(u"/x"_qs, 1.75));
        QVERIFY(store.SetZoom(u"/y"_qs, 3.0));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        QVERIFY(text.contains("=1.75") && text.contains("=3"));
        // The newline in "=3\n" keeps the match to the whole value, so 3 cannot be hit as the
        // start of some longer value.
        text.replace("=1.75", "=900").replace("=3\n", "=abc\n");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        // 900 and abc both read as 1.0, while /a/c.htm, which was not edited, keeps 0.5.
        QCOMPARE(PageZoomStore(ini).Zoom(u"/x"_qs), 1.0);
        QCOMPARE(PageZoomStore(ini).Zoom(u"/y"_qs), 1.0);
        QCOMPARE(PageZoomStore(ini).Zoom(u"/a/c.htm"_qs), 0.5);
    }
};

// Both test objects share one QApplication; the logic tests run first, and the exit code is the
// sum of their failures.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestZoomSteps steps;
    int failed = QTest::qExec(&steps, argc, argv);
    TestBrowserKeys keys;
    failed += QTest::qExec(&keys, argc, argv);
    return failed;
}
#include "tst_browser_keys.moc"
