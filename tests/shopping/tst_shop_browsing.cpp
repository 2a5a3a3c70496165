// Cartwyn's browser control as a browser, against a local server in the X
// session: a target="_blank" link and window.open reach the user's default
// browser (a fake one registered through a desktop entry whose Exec has a
// wrapper and an option), also a window opened empty and sent to an
// address afterwards, a download asks where to save and lands in the
// chosen file, a download that breaks off says so in Chinese, and the
// engine's error page is in Chinese.
#include "ShopServer.h"
#include "common/FileDialogs.h"
#include "common/TestFiles.h"

#include "shopping/ui/ShopProfile.h"
#include "shopping/ui/WebView.h"
#include "skin/ui/QtTranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEnginePage>

using namespace cartwyn;

using testfiles::WriteFile;

namespace {

// Runs action on the first top-level widget of type T that shows up.
template <typename T> void WhenShown(const QString &name, const std::function<void(T *)> &action)
{
    // The timer has no parent and is created on the heap, so it outlives this call; it checks
    // every 50 ms until a match appears. The lambda copies action, which must still be valid when
    // it finally runs.
    auto *timer = new QTimer;
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, [=] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // A match must be visible and carry exactly the given object name; a hidden widget or
            // one with another name is passed over, and the polling goes on.
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible() && t->objectName() == name) {
                // The timer is stopped before action runs. Action may open its own event loop, for
                // example by accepting a dialog, and a running timer would fire again inside it
                // and could run action a second time.
                timer->stop();
                // deleteLater defers the deletion until control returns to the event loop, because
                // the timer is still inside its own timeout handler here.
                timer->deleteLater();
                action(t);
                return;
            }
        }
    });
    timer->start();
}

} // namespace

class TestShopBrowsing : public QObject
{
    Q_OBJECT

    ShopServer m_server;
    QTemporaryDir m_dir;
    CShopProfile *m_profile = nullptr;
    QWidget *m_window = nullptr;
    CWebView *m_view = nullptr;
    // This is the file that the fake browser script writes its arguments to. The tests poll for it
    // to appear, one line per argument.
    QString m_out;

    // printf '%s\n' puts each argument on its own line, so the file ends in a newline. chop(1)
    // removes it so that split does not add an empty last element. For example,
    // "VAR=1\n--new-window\nURL\n" becomes {"VAR=1", "--new-window", "URL"}. A missing file gives
    // an empty list.
    QStringList Received()
    {
        QFile f(m_out);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromUtf8(f.readAll());
        text.chop(1);
        return text.split(u'\n');
    }

    // toPlainText answers asynchronously through its callback, so this waits up to 10 s for it. If
    // no answer comes in time, the result is an empty string.
    QString PageText()
    {
        QString text;
        bool done = false;
        m_view->page()->toPlainText([&](const QString &t) {
            text = t;
            done = true;
        });
        (void)QTest::qWaitFor([&] { return done; }, 10000);
        return text;
    }

    void Click(const QPoint &at)
    {
        // Input for the web view goes to its focus proxy, the widget that actually takes the
        // engine's events, not to the view itself. A QVERIFY failure here returns only from this
        // helper.
        QWidget *surface = m_view->focusProxy();
        QVERIFY(surface);
        QTest::mouseClick(surface, Qt::LeftButton, {}, at);
    }

    // Loads the links page afresh.
    void ShowLinks()
    {
        // The spy is created before Navigate, so a load that finishes quickly is still recorded.
        QSignalSpy loaded(m_view, &QWebEngineView::loadFinished);
        m_view->Navigate(QUrl(m_server.Url(ShopServer::LinksPath())));
        QVERIFY(loaded.wait(30000));
        // The first argument of loadFinished is the engine's ok flag, so this also fails when the
        // page loaded with an error.
        QCOMPARE(loaded.first().first().toBool(), true);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.Start());
        QVERIFY(m_dir.isValid());
        // The fake browser: a desktop entry with a wrapper, a variable and an
        // option, named the default for http in a private XDG tree; an
        // xdg-settings that knows nothing, so that the tree decides.
        const QString root = m_dir.path();
        m_out = root + u"/received.txt"_qs;
        // The script's path contains a space, so the desktop entry's Exec must quote it and the
        // quoting must survive the launch.
        const QString script = root + u"/bin/fake browser"_qs;
        // The script writes to a .tmp file and then renames it into place. When m_out exists, it
        // is complete, and the polling tests never read a half-written argument list.
        QVERIFY(WriteFile(script,
                          "#!/bin/sh\nprintf '%s\\n' \"VAR=$FAKE_VAR\" \"$@\" > \"" +
                              m_out.toLocal8Bit() + ".tmp\"\nmv \"" + m_out.toLocal8Bit() +
                              ".tmp\" \"" + m_out.toLocal8Bit() + "\"\n",
                          true));
        // This xdg-settings sits in root/bin, which PATH puts first further down, so it is found
        // before any installed one.
        QVERIFY(WriteFile(root + u"/bin/xdg-settings"_qs, "#!/bin/sh\nexit 1\n", true));
        // Exec wraps the script in env, which sets FAKE_VAR=1, and passes --new-window and then
        // the address in place of %u. The tests therefore expect exactly "VAR=1", "--new-window"
        // and the address, in that order.
        QVERIFY(WriteFile(root + u"/share/applications/fakebrowser.desktop"_qs,
                          "[Desktop Entry]\nType=Application\nName=Fake\nExec=env FAKE_VAR=1 \"" +
                              script.toLocal8Bit() + "\" --new-window %u\n"));
        // Both http and https are mapped, so an address of either scheme reaches the same fake
        // browser.
        QVERIFY(WriteFile(root + u"/config/mimeapps.list"_qs,
                          "[Default Applications]\nx-scheme-handler/http=fakebrowser.desktop\n"
                          "x-scheme-handler/https=fakebrowser.desktop\n"));
        // Config home and config dirs both point at root/config, and data dirs points at
        // root/share, where the desktop entry lives. The lookup then reads mimeapps.list and the
        // entry from this tree.
        qputenv("XDG_CONFIG_HOME", (root + u"/config"_qs).toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", (root + u"/config"_qs).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (root + u"/data"_qs).toLocal8Bit());
        qputenv("XDG_DATA_DIRS", (root + u"/share"_qs).toLocal8Bit());
        // root/bin is put in front of the inherited PATH, so the fake xdg-settings takes
        // precedence.
        qputenv("PATH", (root + u"/bin:"_qs).toLocal8Bit() + qgetenv("PATH"));
        qunsetenv("BROWSER");

        // The view below is built without being handed this profile; the comparison that follows
        // checks that it still uses it.
        m_profile = new CShopProfile(root + u"/webprofile"_qs);
        m_window = new QWidget;
        m_window->resize(850, 527);
        m_view = new CWebView(m_window);
        // The placement matches the window's 850x527, so the click points used by the tests fall
        // inside the page.
        m_view->SetPlacement(QRect(0, 0, 850, 527));
        QCOMPARE(m_view->page()->profile(), m_profile->Profile());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        ShowLinks();
    }

    void cleanupTestCase()
    {
        // Deleting the window also deletes the view, which is its child.
        delete m_window; // the pages go before their profile
        delete m_profile;
    }

    void newWindowsOpenInTheDefaultBrowser()
    {
        // The old output is removed, so that the existence checks below only see what this case
        // produces.
        QFile::remove(m_out);
        // This snapshot lets the test check later that no top-level window of the program's own
        // was added.
        const QList<QWidget *> before = QApplication::topLevelWidgets();
        // target="_blank"; the first click may come before the page takes input.
        for (int i = 0; i < 5 && !QFile::exists(m_out); ++i) {
            // Going by the comment above, (100, 50) is where the links page has its
            // target="_blank" link. The loop clicks at most five times, waits up to 3 s after each
            // click and stops as soon as the file exists.
            Click(QPoint(100, 50));
            (void)QTest::qWaitFor([&] { return QFile::exists(m_out); }, 3000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_out), 15000);
        // The query keeps both parameters and its percent-encoded non-ASCII value exactly as the
        // page had them.
        const QString expected =
            m_server.Url(u"/cartsoft/test/blank-target.htm?a=1&b=%E4%B8%AD"_qs);
        QCOMPARE(Received(), (QStringList{u"VAR=1"_qs, u"--new-window"_qs, expected}));
        // Cartwyn's page stays where it was and opens no window of its own.
        QCOMPARE(m_view->url().path(), ShopServer::LinksPath());
        // The list of top-level widgets is the same size as before, so the link opened nothing
        // inside the program.
        QCOMPARE(QApplication::topLevelWidgets().size(), before.size());

        QFile::remove(m_out);
        const QString popup = m_server.Url(u"/cartsoft/test/popup.htm?x=1"_qs);
        // runJavaScript is not awaited here; the check below waits for the file instead.
        m_view->page()->runJavaScript(u"window.open('%1')"_qs.arg(popup));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_out), 15000);
        QCOMPARE(Received(), (QStringList{u"VAR=1"_qs, u"--new-window"_qs, popup}));

        // A window opened empty and sent to an address afterwards.
        QFile::remove(m_out);
        const QString later = m_server.Url(u"/cartsoft/test/popup.htm?later=1"_qs);
        // The browser must receive the address that was set later, not the empty one the window
        // was opened with.
        m_view->page()->runJavaScript(
            u"var w = window.open(''); w.location.href = '%1';"_qs.arg(later));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_out), 15000);
        QCOMPARE(Received(), (QStringList{u"VAR=1"_qs, u"--new-window"_qs, later}));
        QCOMPARE(m_view->url().path(), ShopServer::LinksPath());
        QCOMPARE(QApplication::topLevelWidgets().size(), before.size());
    }

    // The rows show what AddressForBrowser returns. http and https addresses pass on, and a
    // non-ASCII host and path are encoded, for example 例子.cn becomes xn--fsqu00a.cn. about:,
    // javascript:, file: and an empty URL all give an empty string.
    void onlyWebAddressesLeave_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("address");
        QTest::newRow("https") << u"https://shop.example/a?b=c"_qs
                               << u"https://shop.example/a?b=c"_qs;
        QTest::newRow("unicode") << u"http://例子.cn/路"_qs
                                 << u"http://xn--fsqu00a.cn/%E8%B7%AF"_qs;
        QTest::newRow("blank") << u"about:blank"_qs << QString();
        QTest::newRow("script") << u"javascript:alert(1)"_qs << QString();
        QTest::newRow("file") << u"file:///etc/passwd"_qs << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void onlyWebAddressesLeave()
    {
        QFETCH(QString, url);
        QFETCH(QString, address);
        QCOMPARE(CWebView::AddressForBrowser(QUrl(url)), address);
    }

    void downloadIsSavedWhereTheUserChooses()
    {
        // The chosen name differs from the one the server suggests. The checks below can therefore
        // tell that the chooser's answer, not the suggestion, decides where the file lands.
        const QString target = m_dir.filePath(u"chosen/我的清单.bin"_qs);
        QVERIFY(QDir().mkpath(m_dir.filePath(u"chosen"_qs)));
        QString suggested;
        WhenShown<QFileDialog>(u"SaveDownload"_qs, [&](QFileDialog *dialog) {
            suggested = dialog->selectedFiles().value(0);
            testdialogs::ChooseFile(dialog, target);
        });
        bool progressShown = false;
        // The progress dialog may come and go between two checks made after the download. Sampling
        // every 10 ms while the download runs records whether it was ever visible.
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == u"DownloadProgress"_qs && w->isVisible())
                    progressShown = true;
        });
        watch.start(10);
        // DownloadEnded carries the saved path and a success flag. Both are checked below.
        QSignalSpy ended(m_profile, &CShopProfile::DownloadEnded);
        // This click is expected to land on the download link of the links page.
        Click(QPoint(100, 170));
        QVERIFY(ended.wait(30000));
        watch.stop();
        // The suggested name comes from the server's file name, which is distinct from the name
        // the user chose.
        QCOMPARE(QFileInfo(suggested).fileName(), u"商品清单.bin"_qs);
        QCOMPARE(ended.first().at(0).toString(), target);
        QCOMPARE(ended.first().at(1).toBool(), true);
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), ShopServer::DownloadBytes());
        QVERIFY(progressShown);
        // Once the download has ended, the progress dialog no longer exists as a child of the
        // window.
        QTRY_VERIFY(!m_window->findChild<QProgressDialog *>(u"DownloadProgress"_qs));

        // It says so, beside the page, with a way to the file and its folder.
        QMessageBox *done = nullptr;
        // done is assigned inside the retried condition, so it holds the box once the box is found
        // and visible.
        QTRY_VERIFY((done = m_window->findChild<QMessageBox *>(u"DownloadDone"_qs)) &&
                    done->isVisible());
        QVERIFY(!done->isModal());
        QVERIFY2(done->text().contains(u"“我的清单.bin”已下载完成"_qs), qPrintable(done->text()));
        // The text names the folder with the platform's own separators.
        QVERIFY2(done->text().contains(QDir::toNativeSeparators(m_dir.filePath(u"chosen"_qs))),
                 qPrintable(done->text()));
        QStringList buttons;
        for (QAbstractButton *b : done->buttons())
            buttons << b->text();
        QVERIFY2(buttons.contains(u"打开"_qs) && buttons.contains(u"打开所在文件夹"_qs),
                 qPrintable(buttons.join(u',')));
        // After close, findChild no longer finds the box, which shows that closing removes it.
        done->close();
        QTRY_VERIFY(!m_window->findChild<QMessageBox *>(u"DownloadDone"_qs));
    }

    void dottedNameIsOfferedWithoutTheDot()
    {
        QString suggested;
        WhenShown<QFileDialog>(u"SaveDownload"_qs, [&](QFileDialog *dialog) {
            suggested = dialog->selectedFiles().value(0);
            // The dialog is rejected as soon as the suggestion has been read, so this case saves
            // nothing.
            dialog->reject();
        });
        Click(QPoint(100, 410));
        QTRY_VERIFY_WITH_TIMEOUT(!suggested.isEmpty(), 30000);
        QCOMPARE(QFileInfo(suggested).fileName(), u"隐藏清单.bin"_qs);
    }

    void offeredNames_data()
    {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("offered");
        // The stem is 100 characters of 清, each 3 bytes in UTF-8, so the suggested name is 300 + 4
        // = 304 bytes. The offered name keeps 83 characters: 249 + 4 = 253 bytes fit in 255, while
        // 84 characters would give 256.
        const QString longStem = QString(100, QChar(0x6E05)); // 300 bytes of 清
        QTest::newRow("plain") << u"清单.xls"_qs << u"清单.xls"_qs;
        QTest::newRow("leading dot") << u".bashrc"_qs << u"bashrc"_qs;
        QTest::newRow("dots and blanks") << u" ..  .a.txt"_qs << u"a.txt"_qs;
        // A name made only of dots has nothing left after stripping, so the fallback "download" is
        // offered.
        QTest::newRow("only dots") << u"..."_qs << u"download"_qs;
        QTest::newRow("too long") << longStem + u".pdf"_qs
                                  << QString(83, QChar(0x6E05)) + u".pdf"_qs;
    }
    void offeredNames()
    {
        QFETCH(QString, suggested);
        QFETCH(QString, offered);
        QCOMPARE(CShopProfile::OfferedName(suggested), offered);
        // Every row, including the trimmed one, must fit in 255 UTF-8 bytes.
        QVERIFY(CShopProfile::OfferedName(suggested).toUtf8().size() <= 255);
    }

    void chooserSaysWhyALongNameCannotBeSaved()
    {
        QString problem, shortProblem;
        bool labelShown = false;
        WhenShown<QFileDialog>(u"SaveDownload"_qs, [&](QFileDialog *dialog) {
            auto *why = dialog->findChild<QLabel *>(u"NameProblem"_qs);
            auto *field = dialog->findChild<QLineEdit *>(u"fileNameEdit"_qs);
            if (why && field) {
                // 90 characters of 3 bytes each plus ".bin" make 274 bytes, the number the message
                // must contain.
                field->setText(QString(90, QChar(0x6E05)) + u".bin"_qs);
                problem = why->text();
                labelShown = why->isVisible();
                field->setText(u"短.bin"_qs);
                // If the label has hidden itself, shortProblem stays empty whatever old text the
                // label still holds.
                shortProblem = why->isVisible() ? why->text() : QString();
            }
            dialog->reject();
        });
        Click(QPoint(100, 170));
        QTRY_VERIFY_WITH_TIMEOUT(!problem.isEmpty(), 30000);
        QVERIFY(labelShown);
        QVERIFY2(problem.startsWith(u"文件名太长"_qs), qPrintable(problem));
        QVERIFY2(problem.contains(u"274"_qs), qPrintable(problem));
        QCOMPARE(shortProblem, QString());
    }

    void refusingTheChooserDownloadsNothing()
    {
        // The chooser is refused at once. The case then checks that nothing was saved and that no
        // modal window is left.
        WhenShown<QFileDialog>(u"SaveDownload"_qs, [](QFileDialog *dialog) { dialog->reject(); });
        QSignalSpy ended(m_profile, &CShopProfile::DownloadEnded);
        const QStringList before = QDir(m_dir.filePath(u"chosen"_qs)).entryList(QDir::Files);
        Click(QPoint(100, 170));
        // wait returns false when DownloadEnded does not arrive within 3 s, which is what is
        // required here.
        QVERIFY(!ended.wait(3000));
        QCOMPARE(QDir(m_dir.filePath(u"chosen"_qs)).entryList(QDir::Files), before);
        // No modal widget stays open after the refusal.
        QVERIFY(!QApplication::activeModalWidget());
    }

    void brokenDownloadSaysSoInChinese()
    {
        const QString target = m_dir.filePath(u"chosen/broken.bin"_qs);
        WhenShown<QFileDialog>(u"SaveDownload"_qs, [&](QFileDialog *dialog) {
            testdialogs::ChooseFile(dialog, target);
        });
        QString message;
        // The failure box is accepted as soon as its text has been read, so it does not block the
        // rest of the run.
        WhenShown<QMessageBox>(u"DownloadFailed"_qs, [&](QMessageBox *box) {
            message = box->text();
            box->accept();
        });
        QSignalSpy ended(m_profile, &CShopProfile::DownloadEnded);
        Click(QPoint(100, 290));
        QVERIFY(ended.wait(60000));
        // The second argument of DownloadEnded is false for a download that broke off.
        QCOMPARE(ended.first().at(1).toBool(), false);
        QTRY_VERIFY_WITH_TIMEOUT(!message.isEmpty(), 10000);
        QVERIFY2(message.startsWith(u"文件“broken.bin”下载失败："_qs), qPrintable(message));
        QVERIFY2(message.contains(u"没有下载完整"_qs), qPrintable(message));
    }

    void lastingCookiesReachTheDiskAtOnce()
    {
        // A shop page sets a cookie for a year; the copy on disk has it
        // within seconds, a session cookie never.
        QSignalSpy loaded(m_view, &QWebEngineView::loadFinished);
        m_view->Navigate(QUrl(m_server.Url(ShopPaths().first())));
        QVERIFY(loaded.wait(30000));
        m_view->page()->runJavaScript(u"document.cookie = 'session=1; path=/';"_qs);
        // A missing or unreadable cookie file reads as empty, so the polling keeps trying instead
        // of failing.
        const auto kept = [this] {
            QFile f(m_profile->KeptCookiesFile());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QTRY_VERIFY_WITH_TIMEOUT(kept().contains("kept="), 5000);
        // The extra 1.5 s gives a session cookie the time to be written if it ever were, before
        // its absence is checked.
        QTest::qWait(1500);
        QVERIFY(!kept().contains("session="));
        // The mask 0077 covers all group and other permission bits, so the cookie file must be
        // readable and writable by its owner only.
        QCOMPARE(QFile::permissions(m_profile->KeptCookiesFile()) & 0x0077, QFile::Permissions());
        // The links page is loaded again, because the cases that follow click on it.
        ShowLinks();
    }

    void errorPageIsChinese()
    {
        // Nothing listens on port 1.
        QSignalSpy loaded(m_view, &QWebEngineView::loadFinished);
        m_view->Navigate(QUrl(u"http://127.0.0.1:1/"_qs));
        QVERIFY(loaded.wait(30000));
        QString text;
        // text is assigned inside the retried condition, so the page is read again on each try
        // until the error text appears.
        QTRY_VERIFY_WITH_TIMEOUT((text = PageText()).contains(u"无法访问"_qs), 10000);
        ShowLinks();
    }
};

int main(int argc, char **argv)
{
    // QApplication keeps a reference to count, so count and args must both live as long as app. As
    // locals of main, they do.
    std::vector<char *> args = WithChineseWebEngine(argc, argv);
    int count = int(args.size()) - 1;
    QApplication app(count, args.data());
    TestShopBrowsing test;
    // The original argc and argv go to qExec, so the test runner never sees the extra arguments
    // given to the application.
    return QTest::qExec(&test, argc, argv); // the engine's flag is not the test's
}
#include "tst_shop_browsing.moc"
