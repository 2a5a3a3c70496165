// The organiser pages in the real X session: a clicked address reaches the
// user's (fake) browser unchanged, the navigation page loads the maker's
// page from a local server, and Enter in the pages' fields closes nothing.
#include "RunFromCopy.h"
#include "common/TestFiles.h"
#include "data/logic/Database.h"
#include "data/logic/SchemaUpgrade.h"
#include "organiser/logic/RecordStore.h"
#include "organiser/ui/CategoryList.h"
#include "organiser/ui/DlgAddressBook.h"
#include "organiser/ui/DlgAddressBookAdd.h"
#include "organiser/ui/DlgMemo.h"
#include "organiser/ui/DlgMemoAdd.h"
#include "organiser/ui/DlgNavigation.h"
#include "organiser/ui/DlgWebsite.h"
#include "organiser/ui/DlgWebsiteAdd.h"
#include "organiser/ui/DlgWebsiteChange.h"
#include "organiser/ui/DlgWebsiteImport.h"
#include "organiser/ui/UGWebsite.h"
#include "platform/MakerSettings.h"
#include "skin/ui/EditWithButton.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#ifdef KESTROVA_HAVE_WEBENGINE
#include <QWebEngineView>

#include <optional>
#endif

using namespace Qt::StringLiterals;
using testfiles::WriteFile;

// Runs in the real X session and shares one temporary folder, one database and one fake-browser
// output file across all test slots, so initTestCase must succeed before any other slot can work.
class TestOrganiserX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void clickedAddressReachesBrowser_data();
    void clickedAddressReachesBrowser();
    void navigationPageLoadsMakerPage();
    void navigationNewWindowsReachBrowser();
    void enterInFieldsClosesNothing();
    void dialogsOnScreen_data();
    void dialogsOnScreen();

private:
    // Holds the database, the fake browser with its XDG files, the browser's output and the served
    // pages; all of it is removed when the test object goes.
    QTemporaryDir m_dir;
    // Optional because the database can only be opened once the temporary path is known in
    // initTestCase; every later slot dereferences it.
    std::optional<Database> m_database;
    // Path of the file the fake browser writes; tests remove it before acting and then wait for it
    // to reappear.
    QString m_browserOut;
};

void TestOrganiserX11::initTestCase()
{
    // Without DISPLAY no window can ever be exposed, so the whole suite fails here rather than
    // timing out later.
    QVERIFY(qEnvironmentVariableIsSet("DISPLAY"));
    m_database.emplace(m_dir.filePath(u"Kestrova.db3"_s));
    // The fresh file needs its tables before any InsertRecord below.
    QVERIFY(UpgradeSchema(*m_database));
    // A fake browser, the default for http in a private XDG setup. It writes
    // each argument followed by a NUL byte.
    m_browserOut = m_dir.filePath(u"browser.out"_s);
    const QString program = m_dir.filePath(u"fakebrowser"_s);
    // The script writes to a .tmp file and renames it. The output therefore appears only when
    // complete, so a test that polls QFile::exists never reads half an argument list.
    QVERIFY(WriteFile(program,
                      "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"" + m_browserOut.toUtf8() +
                          ".tmp\"\nmv \"" + m_browserOut.toUtf8() + ".tmp\" \"" +
                          m_browserOut.toUtf8() + "\"\n",
                      true));
    // The %u field code passes the clicked address as one argument. The entry lies under the
    // folder that XDG_DATA_HOME is pointed at below.
    QVERIFY(WriteFile(m_dir.filePath(u"data/applications/fakebrowser.desktop"_s),
                      "[Desktop Entry]\nType=Application\nName=Fake\nExec=" + program.toUtf8() +
                          " %u\n"));
    // Both the http scheme handler and text/html map to the fake entry, so either lookup ends at
    // the script.
    QVERIFY(WriteFile(m_dir.filePath(u"config/mimeapps.list"_s),
                      "[Default Applications]\nx-scheme-handler/http=fakebrowser.desktop\n"
                      "text/html=fakebrowser.desktop\n"));
    qputenv("XDG_DATA_HOME", m_dir.filePath(u"data"_s).toUtf8());
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(u"config"_s).toUtf8());
    // The data and config dirs point at a folder that does not exist, so no system-wide default
    // can outrank the private files.
    qputenv("XDG_DATA_DIRS", m_dir.filePath(u"none"_s).toUtf8());
    qputenv("XDG_CONFIG_DIRS", m_dir.filePath(u"none"_s).toUtf8());
    qunsetenv("BROWSER");
}

void TestOrganiserX11::clickedAddressReachesBrowser_data()
{
    QTest::addColumn<QString>("address");
    // Each row must arrive byte for byte as stored. The rows cover no scheme at all, characters a
    // shell would act on, and a non-ASCII host and path.
    QTest::newRow("www without scheme") << u"www.example.com"_s;
    QTest::newRow("quotes, blanks, shell marks") << u"http://x/a b?q='1'&r=\"2\";$(id)|`x`"_s;
    QTest::newRow("no scheme, chinese") << u"例子.中国/路径"_s;
}

void TestOrganiserX11::clickedAddressReachesBrowser()
{
    QFETCH(QString, address);
    // The second value is the address, which the grid shows in column 2 and which the row search
    // below looks for.
    InsertRecord(GridDef(RecordKind::Website), {u"site"_s, address, u"r"_s, u"默认"_s},
                 *m_database);
    // Removed so that output from the previous data row cannot satisfy this row's wait.
    QFile::remove(m_browserOut);
    CDlgWebsite page(*m_database);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    CUGWebsite *grid = page.WebsiteGrid();
    // Records from earlier rows stay in the database, so the matching row is searched for,
    // starting at row 1, instead of being assumed.
    int row = 1;
    while (grid->Text(row, 2) != address)
        ++row;
    // CellRect is in grid coordinates, but mouse events go to the viewport, so the cell centre is
    // mapped into the viewport.
    const QPoint p = grid->viewport()->mapFrom(grid, grid->CellRect(row, 2).center());
    QTest::mouseMove(grid->viewport(), p);
    // The hover mark may be set only after the move is processed, hence the retrying compare
    // before the click.
    QTRY_COMPARE(grid->MarkedLinkRow(), row);
    QCOMPARE(grid->viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, p);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_browserOut), 10000);
    QFile f(m_browserOut);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Splitting one NUL-terminated argument gives two parts, e.g. "a\0" gives "a" and an empty
    // part. Two arguments would give three parts, so a size of 2 proves exactly one.
    const QList<QByteArray> args = f.readAll().split('\0');
    QCOMPARE(args.size(), 2); // one argument, then the end
    QCOMPARE(QString::fromUtf8(args.at(0)), address);
}

void TestOrganiserX11::navigationPageLoadsMakerPage()
{
#ifndef KESTROVA_HAVE_WEBENGINE
    QSKIP("built without Qt WebEngine");
#else
    // The file path under root mirrors the path the page asks for, which is checked against
    // StartAddress below.
    const QString root = m_dir.filePath(u"www"_s);
    QVERIFY(WriteFile(root + u"/kestrovasoft/tallysoft/website/index.htm"_s,
                      "<html><head><title>Kestrova links</title></head><body>links</body></html>"));
    quint16 port = 0;
    {
        // Listening on port 0 lets the system pick a free port. The probe closes at the end of the
        // block so the server can bind that port.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    QProcess server;
    server.setWorkingDirectory(root);
    // http.server serves its working directory and is bound to loopback only.
    server.start(u"python3"_s,
                 {u"-m"_s, u"http.server"_s, QString::number(port), u"--bind"_s, u"127.0.0.1"_s});
    QVERIFY(server.waitForStarted());
    // The guard stops the server on every way out of the test, including a failed QVERIFY that
    // returns early.
    auto stop = qScopeGuard([&] {
        server.kill();
        server.waitForFinished();
    });
    // waitForStarted only means the process exists, so the test polls until the port actually
    // accepts connections.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            return s.waitForConnected(200);
        }(),
        10000);
    // The maker's host comes from config.ini in the program's data folder.
    QVERIFY(WriteFile(ConfigIniPath(),
                      "[Maker]\r\nWebHost=127.0.0.1:" + QByteArray::number(port) + "\r\n"));

    QWidget host;
    host.resize(920, 683);
    // The page is a child of host, whose 920x683 size the geometry checks below depend on.
    auto *page = new CDlgNavigation(&host);
    auto *view = qobject_cast<QWebEngineView *>(page->Browser());
    QVERIFY(view);
    // The spy is attached before show, so a load started on show is not missed.
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QCOMPARE(page->objectName(), u"3160"_s);
    QCOMPARE(view->objectName(), u"1103"_s);
    QCOMPARE(page->geometry(), QRect(1, 1, 918, 680));
    // The view starts at (-2,-2) and is 920x682, so its right and bottom edges land at 918 and
    // 680, matching the page. It covers the page fully, and its top and left two pixels are
    // clipped.
    QCOMPARE(view->geometry(), QRect(-2, -2, 920, 682));
    QCOMPARE(view->contextMenuPolicy(), Qt::NoContextMenu);
    // The host comes from the WebHost line just written, and the path is fixed.
    QCOMPARE(page->StartAddress().toString(),
             u"http://127.0.0.1:%1/kestrovasoft/tallysoft/website/index.htm"_s.arg(port));
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 30000);
    QCOMPARE(loaded.first().first().toBool(), true);
    // This title exists only in the served file, so a match proves the page came from the local
    // server.
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), u"Kestrova links"_s, 10000);
    // Screenshots are taken only when KESTROVA_SHOTS names a folder.
    if (const QByteArray shot = qgetenv("KESTROVA_SHOTS"); !shot.isEmpty())
        host.grab().save(QString::fromUtf8(shot) + u"/navigation.png"_s);
#endif
}

// The navigation page's links that want a window of their own reach the
// user's (fake) browser: a target="_blank" link clicked, window.open(url),
// and a window opened empty and then sent to an address. The page stays
// where it was and no window of the program's own appears.
void TestOrganiserX11::navigationNewWindowsReachBrowser()
{
#ifndef KESTROVA_HAVE_WEBENGINE
    QSKIP("built without Qt WebEngine");
#else
    QWidget host;
    host.resize(920, 683);
    auto *page = new CDlgNavigation(&host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    auto *view = qobject_cast<QWebEngineView *>(page->Browser());
    QVERIFY(view);
    // Nothing needs to answer at these addresses: they go to the browser
    // before anything is fetched.
    const QString base = u"http://127.0.0.1:1/kestrovasoft/"_s;
    // With the body margin at 0, the 400x80 link fills the top-left corner, so the click at
    // (100,40) lands on it. The base URL becomes the view's address, which is checked at the end.
    view->setHtml(u"<html><head><title>links</title></head><body style='margin:0'>"
                  u"<a href='%1blank?a=1&amp;b=中' target='_blank' style='display:block;"
                  u"width:400px;height:80px'>new window</a></body></html>"_s.arg(base),
                  QUrl(base + u"index.htm"_s));
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), u"links"_s, 30000);
    // Counted after the page loads, so any window a link opens would show up as a difference at
    // the end.
    const int windows = int(QApplication::topLevelWidgets().size());
    // Returns an empty string when the browser wrote nothing, "?" when it got anything but exactly
    // one argument, and otherwise that argument.
    const auto received = [&]() -> QString {
        QFile f(m_browserOut);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        const QList<QByteArray> args = f.readAll().split('\0');
        return args.size() == 2 ? QString::fromUtf8(args.at(0)) : u"?"_s;
    };

    QFile::remove(m_browserOut);
    // The first click may come before the page takes input.
    for (int i = 0; i < 5 && !QFile::exists(m_browserOut); ++i) {
        // Input for a QWebEngineView goes to its focus proxy, not to the view itself.
        QWidget *surface = view->focusProxy();
        QVERIFY(surface);
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(100, 40));
        (void)QTest::qWaitFor([&] { return QFile::exists(m_browserOut); }, 3000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_browserOut), 15000);
    // The HTML's &amp; arrives as a plain &, and the character after b= arrives UTF-8
    // percent-encoded as %E4%B8%AD.
    QCOMPARE(received(), base + u"blank?a=1&b=%E4%B8%AD"_s);

    QFile::remove(m_browserOut);
    view->page()->runJavaScript(u"window.open('%1popup?x=1')"_s.arg(base));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_browserOut), 15000);
    QCOMPARE(received(), base + u"popup?x=1"_s);

    QFile::remove(m_browserOut);
    // Here the address is known only after the window exists, which is the case a plain
    // window.open check would not reach.
    view->page()->runJavaScript(
        u"var w = window.open(''); w.location.href = '%1later?y=2';"_s.arg(base));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_browserOut), 15000);
    QCOMPARE(received(), base + u"later?y=2"_s);

    // None of the three actions navigated the page itself.
    QCOMPARE(view->url().toString(), base + u"index.htm"_s);
    QCOMPARE(int(QApplication::topLevelWidgets().size()), windows);
#endif
}

void TestOrganiserX11::enterInFieldsClosesNothing()
{
    // The records give the grids rows, so Enter reaches a grid that has content.
    InsertRecord(GridDef(RecordKind::Memo),
                 {u"2011-05-03 09:05"_s, u"title"_s, u"body"_s, u"默认"_s}, *m_database);
    InsertRecord(GridDef(RecordKind::AddressBook),
                 {u"张三"_s, u"13800001111"_s, u"北京"_s, u"同学"_s, u"默认"_s}, *m_database);
    QWidget window;
    window.resize(920, 680);
    auto *memo = new CDlgMemo(*m_database, &window);
    auto *contacts = new CDlgAddressBook(*m_database, &window);
    auto *sites = new CDlgWebsite(*m_database, &window);
    sites->move(1, 96);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QByteArray shots = qgetenv("KESTROVA_SHOTS");
    // The three page types are cast to RecordPage so one loop can reach each page's search box,
    // search kind and grid.
    for (RecordPage *page : {static_cast<RecordPage *>(memo), static_cast<RecordPage *>(contacts),
                             static_cast<RecordPage *>(sites)}) {
        memo->setVisible(page == memo);
        contacts->setVisible(page == contacts);
        sites->setVisible(page == sites);
        // Lets the visibility changes take effect before focus is given to the shown page's
        // fields.
        QApplication::processEvents();
        for (QWidget *field :
             {static_cast<QWidget *>(page->SearchBox()), static_cast<QWidget *>(page->SearchKind()),
              static_cast<QWidget *>(page->Grid())}) {
            field->setFocus();
            // Return and keypad Enter arrive as different key codes, so both are sent.
            QTest::keyClick(field, Qt::Key_Return);
            QTest::keyClick(field, Qt::Key_Enter);
            QVERIFY(window.isVisible());
            QVERIFY(page->isVisible());
        }
        if (!shots.isEmpty())
            window.grab().save(QString::fromUtf8(shots) + u"/page%1.png"_s.arg(page->objectName()));
    }
}

void TestOrganiserX11::dialogsOnScreen_data()
{
    // which selects the constructor in the switch. The title and the exact pixel size are what the
    // dialog must show.
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("size");
    QTest::newRow("new note") << 0 << u"新增记事"_s << QSize(600, 402);
    QTest::newRow("new contact") << 1 << u"新增联系人"_s << QSize(501, 245);
    QTest::newRow("new site") << 2 << u"新增网址"_s << QSize(501, 245);
    QTest::newRow("change site") << 3 << u"修改网址"_s << QSize(501, 245);
    QTest::newRow("import") << 4 << u"导入网址"_s << QSize(784, 396);
}

void TestOrganiserX11::dialogsOnScreen()
{
    QFETCH(int, which);
    QFETCH(QString, title);
    QFETCH(QSize, size);
    std::unique_ptr<QDialog> dialog;
    switch (which) {
    case 0:
        dialog = std::make_unique<CDlgMemoAdd>(*m_database);
        break;
    case 1:
        dialog = std::make_unique<CDlgAddressBookAdd>(*m_database);
        break;
    case 2:
        dialog = std::make_unique<CDlgWebsiteAdd>(*m_database);
        break;
    case 3:
        dialog = std::make_unique<CDlgWebsiteChange>(*m_database, u"1"_s);
        break;
    // Builds a folder of .url files, one of them in a subfolder, for the import dialog to read.
    default: {
        const QString fav = m_dir.filePath(u"fav"_s);
        QVERIFY(WriteFile(fav + u"/Qt.url"_s, "[InternetShortcut]\r\nURL=https://www.qt.io/\r\n"));
        QVERIFY(WriteFile(fav + u"/dev/SQLite.url"_s,
                          "[InternetShortcut]\r\nURL=https://sqlite.org/\r\n"));
        dialog = std::make_unique<CDlgWebsiteImport>(*m_database, nullptr, fav);
        break;
    }
    }
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCOMPARE(dialog->windowTitle(), title);
    QCOMPARE(dialog->size(), size);
    // Every child lies inside the dialog.
    for (QWidget *child : dialog->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            QVERIFY2(dialog->rect().contains(child->geometry()), qPrintable(child->objectName()));
    if (const QByteArray shot = qgetenv("KESTROVA_SHOTS"); !shot.isEmpty())
        dialog->grab().save(QString::fromUtf8(shot) + u"/dialog%1.png"_s.arg(dialog->objectName()));
}

KESTROVA_TEST_MAIN_FROM_COPY(TestOrganiserX11)
#include "tst_organiser_x11.moc"
