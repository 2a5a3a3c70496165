// Kestrova's main window offscreen: its pages and containers, page
// switching, the caption buttons hiding it, Esc/Enter (and the category
// editor that takes them), no edge sizing, the
// tray icon's menu and clicks, and the outside desktop library's call order.
#include "DataFolderFixture.h"
#include "app/DesktopHookLibrary.h"
#include "app/DlgAbout.h"
#include "app/DlgJiZhang.h"
#include "app/DlgTool.h"
#include "app/DlgWeb.h"
#include "app/KestrovaDlg.h"
#include "app/TrayIcon.h"
#include "bookkeeping/ui/DlgProject.h"
#include "bookkeeping/ui/UGProjectEdit.h"
#include "common/GridTexts.h"
#include "data/logic/CppSQLite3.h"
#include "organiser/logic/CategoryStore.h"
#include "organiser/ui/CategoryList.h"
#include "organiser/ui/DlgAddressBook.h"
#include "organiser/ui/DlgMemo.h"
#include "organiser/ui/DlgWebsite.h"
#include "organiser/ui/RecordGrid.h"
#include "resources/KestrovaIds.h"
#include "settings/ui/DlgSet.h"
#include "skin/ui/DlgBase.h"
#include "skin/ui/GdipButton.h"
#include "skin/ui/TabContainer.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Subclass used only to reach the protected NcHitTest from the test; it takes CKestrovaDlg's
// constructors unchanged.
class Probe : public CKestrovaDlg
{
public:
    using CKestrovaDlg::CKestrovaDlg;
    using CKestrovaDlg::NcHitTest;
};

// Delivers a button-less move straight to the widget, bypassing the event queue, with the local
// position and its global mapping both filled in.
void Move(QWidget *w, QPoint pos)
{
    QMouseEvent me(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(w, &me);
}

// The element's m_rect is in the frame's own coordinates, so its centre is used as a local
// position directly. The pointer is moved there first, so the frame sees it arrive over the
// element before the press and release, as with a real mouse.
void ClickElement(CDlgBase *frame, int id)
{
    const QPoint c = frame->Control(id)->m_rect.center();
    Move(frame, c);
    QTest::mouseClick(frame, Qt::LeftButton, {}, c);
}

// An unreadable or missing file gives an empty list, which then fails any comparison against an
// expected call list. SkipEmptyParts drops the empty entry that a trailing newline would otherwise
// add.
QStringList ReadLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Runs `action`, answering every message box it opens with OK; their texts.
QStringList AnsweringOk(const std::function<void()> &action)
{
    // The timer fires from whatever event loop is turning, including the nested loop of a modal
    // box opened inside action, so each box is seen while action is still blocked. A box's text is
    // recorded before OK is clicked, and the timer stops when it goes out of scope on return.
    QStringList texts;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        texts << box->text();
        box->button(QMessageBox::Ok)->click();
    });
    timer.start();
    action();
    return texts;
}

} // namespace

class KestrovaWindowTest : public QObject
{
    Q_OBJECT
public:
    // QTest calls initMain before the application object exists, so process setup here precedes
    // every window.
    static void initMain() { PrepareProcessForPages(); }

private Q_SLOTS:
    void initTestCase();
    void pagesAndContainers();
    void navigationSwitchesPagesInOrder();
    void captionButtonsHide();
    void escAndEnterAreSwallowed();
    void categoryEditorTakesEnterAndEsc();
    void edgesDoNotResize();
    void trayMenuAndClicks();
    void exitEndsAndRemovesIcon();
    void desktopLibrary_data();
    void desktopLibrary();
    void missingDesktopLibraryIsSilent();
    void restoreReloadsEveryPage();

private:
    DataFolderFixture m_data;
};

void KestrovaWindowTest::initTestCase()
{
    // Every test builds its windows from m_data.Context(), so a failed preparation ends the whole
    // run here.
    QVERIFY(m_data.Prepare());
}

void KestrovaWindowTest::pagesAndContainers()
{
    CKestrovaDlg w(m_data.Context());
    QCOMPARE(w.objectName(), QStringLiteral("102"));
    QCOMPARE(w.size(), QSize(920, 680));
    QCOMPARE(w.Config().caption, QStringLiteral("Tallymoor 2.0"));
    // numbers[i] is the expected object name of pages[i]; both lists run in the same order.
    const QStringList numbers{"136", "137", "3156", "3157", "153", "3139", "3158"};
    const QList<QWidget *> pages{
        static_cast<QWidget *>(w.Memo()),     static_cast<QWidget *>(w.AddressBook()),
        static_cast<QWidget *>(w.JiZhang()),  static_cast<QWidget *>(w.Web()),
        static_cast<QWidget *>(w.Settings()), static_cast<QWidget *>(w.About()),
        static_cast<QWidget *>(w.Tool())};
    for (int i = 0; i < pages.size(); ++i) {
        QVERIFY(pages[i]);
        QCOMPARE(pages[i]->objectName(), numbers[i]);
        QCOMPARE(pages[i]->parentWidget(), &w);
        // Before any navigation only the first entry, the notes page, is visible; the other six
        // are hidden.
        QCOMPARE(pages[i]->isHidden(), i != 0); // notes shown first
    }
    // Each row gives a container's object name, then its tab texts and tab page names by index.
    const struct
    {
        const char *number;
        QStringList tabs;
        QStringList pages;
    } containers[] = {
        {"3156", {"记账", "收支项目", "统计图"}, {"317", "319", "3161"}},
        {"3157", {"网址导航", "自定义网址"}, {"3160", "3145"}},
        {"3158", {"多桌面", "里程表", "回收站"}, {"3142", "3159", "3400"}},
    };
    for (const auto &c : containers) {
        auto *container = w.findChild<CTabContainer *>(QString::fromLatin1(c.number));
        QVERIFY(container);
        // All three containers fill the same rectangle, and the About page at the end takes the
        // same one.
        QCOMPARE(container->geometry(), QRect(1, 96, 918, 583));
        QCOMPARE(container->Placeholder()->objectName(), QStringLiteral("1066"));
        QTabWidget *tab = container->TabControl();
        QCOMPARE(tab->objectName(), QStringLiteral("3001"));
        QCOMPARE(tab->count(), c.tabs.size());
        QCOMPARE(tab->currentIndex(), 0);
        for (int i = 0; i < c.tabs.size(); ++i) {
            QCOMPARE(tab->tabText(i), c.tabs[i]);
            QCOMPARE(tab->widget(i)->objectName(), c.pages[i]);
        }
        // Control ids: the first tab's page is 3011 only in the bookkeeping container.
        const int firstId = CTabContainer::PageId(tab->widget(0));
        // For example, container 3156 must report 3011 for its first page, while 3157 and 3158
        // report 3010.
        QCOMPARE(firstId, QByteArray(c.number) == "3156" ? 3011 : 3010);
    }
    QCOMPARE(w.About()->geometry(), QRect(1, 96, 918, 583));
    QCOMPARE(w.About()->palette().color(QPalette::Window), QColor(218, 225, 230));
}

void KestrovaWindowTest::navigationSwitchesPagesInOrder()
{
    CKestrovaDlg w(m_data.Context());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const struct
    {
        int nav;
        const char *page;
    } steps[] = {{12, "3156"}, {14, "3157"}, {15, "3158"}, {16, "153"},
                 {17, "3139"}, {11, "137"},  {10, "136"}};
    for (const auto &s : steps) {
        ClickElement(&w, s.nav);
        QWidget *current = w.CurrentPage();
        QVERIFY(current);
        QCOMPARE(current->objectName(), QString::fromLatin1(s.page));
        // Counts the pages that are not hidden; after every switch exactly one may be left.
        int visible = 0;
        for (QWidget *p :
             {static_cast<QWidget *>(w.Memo()), static_cast<QWidget *>(w.AddressBook()),
              static_cast<QWidget *>(w.JiZhang()), static_cast<QWidget *>(w.Web()),
              static_cast<QWidget *>(w.Settings()), static_cast<QWidget *>(w.About()),
              static_cast<QWidget *>(w.Tool())})
            visible += !p->isHidden();
        QCOMPARE(visible, 1);
    }
    // Switching away and back keeps a container's active tab.
    ClickElement(&w, 12);
    // With the bookkeeping container showing, its second tab is selected, then notes and
    // bookkeeping are clicked in turn; the tab index must still be 1.
    auto *jz = w.findChild<CTabContainer *>(QStringLiteral("3156"));
    jz->TabControl()->setCurrentIndex(1);
    ClickElement(&w, 10);
    ClickElement(&w, 12);
    QCOMPARE(jz->TabControl()->currentIndex(), 1);
}

void KestrovaWindowTest::captionButtonsHide()
{
    // Element 1 closes and element 4 minimises; each gets a fresh window, so the first click's
    // result cannot affect the second.
    for (int id : {1, 4}) {
        CKestrovaDlg w(m_data.Context());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QSignalSpy ended(&w, &CDlgBase::DialogEnded);
        // Read before the click, because whether an icon can bring the window back decides which
        // outcome is expected.
        const bool tray = w.TrayIcon()->CanBringBack();
        ClickElement(&w, id);
        // Hidden to the tray where one takes the icon, else iconified (the
        // real sessions of both kinds: tst_kestrova_x11, tst_kestrova_notray).
        if (tray)
            QVERIFY(w.isHidden());
        else
            QVERIFY(w.isMinimized() && !w.isHidden());
        QCOMPARE(ended.count(), 0); // hidden, not ended
        // The icon stays up in both cases; it is removed only by the exit action.
        QVERIFY(w.TrayIcon()->IsShown());
    }
}

void KestrovaWindowTest::escAndEnterAreSwallowed()
{
    CKestrovaDlg w(m_data.Context());
    // The edit is a child of the About page, so keys sent to it pass through the window's own
    // handling of Esc and Enter.
    auto *edit = new QLineEdit(w.About());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy returned(edit, &QLineEdit::returnPressed);
    QSignalSpy ended(&w, &CDlgBase::DialogEnded);
    // Each key goes to both the focused edit and the window itself; neither may end the dialog or
    // fire returnPressed.
    for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(edit, Qt::Key(key));
        QTest::keyClick(&w, Qt::Key(key));
    }
    QCOMPARE(returned.count(), 0);
    QCOMPARE(ended.count(), 0);
    QVERIFY(w.isVisible());
    // Plain typing must still reach the edit, so only the three keys are held back.
    QTest::keyClicks(edit, QStringLiteral("ok"));
    QCOMPARE(edit->text(), QStringLiteral("ok"));
}

void KestrovaWindowTest::categoryEditorTakesEnterAndEsc()
{
    CKestrovaDlg w(m_data.Context());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy ended(&w, &CDlgBase::DialogEnded);
    CategoryList *list = w.Memo()->Categories();
    const QString old = list->GetItemText(0, 0);
    // Reads the memo categories back from the database, so each check sees what was stored and not
    // just what the list shows.
    const auto stored = [this] {
        QStringList names;
        for (const CategoryEntry &e : FillCategories(RecordKind::Memo, m_data.Context().database))
            names.append(e.name);
        return names;
    };
    const QStringList before = stored();
    // Types a new name into the entry's editor and ends with the key.
    const auto edit = [&](const QString &text, Qt::Key key) {
        list->selectRow(0);
        list->BeginEdit();
        QVERIFY(list->Editor());
        list->Editor()->setText(text);
        QTest::keyClick(list->Editor(), key);
        QTRY_VERIFY(!list->Editor());
    };
    // Escape discards the typed name: neither the list nor the stored categories change.
    edit(QStringLiteral("改了"), Qt::Key_Escape);
    QCOMPARE(list->GetItemText(0, 0), old);
    QCOMPARE(stored(), before);
    // Return and Enter both commit: row 0 and the first stored category both take the new name.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        const QString name =
            key == Qt::Key_Return ? QStringLiteral("工作") : QStringLiteral("生活");
        edit(name, key);
        QCOMPARE(list->GetItemText(0, 0), name);
        QCOMPARE(stored().first(), name);
    }
    // The original name is put back, so the stored categories match the snapshot taken before
    // editing.
    edit(old, Qt::Key_Return);
    QCOMPARE(stored(), before);
    QCOMPARE(ended.count(), 0);
    QVERIFY(w.isVisible());
}

void KestrovaWindowTest::edgesDoNotResize()
{
    Probe w(m_data.Context());
    // Points at the top-left corner, left edge, right edge, bottom edge and bottom-right corner of
    // the 920 by 680 window; each must count as client area, so no edge offers sizing.
    for (QPoint p :
         {QPoint(0, 0), QPoint(1, 300), QPoint(919, 300), QPoint(400, 679), QPoint(919, 679)})
        QCOMPARE(w.NcHitTest(p), skin::HitArea::Client);
}

void KestrovaWindowTest::trayMenuAndClicks()
{
    CKestrovaDlg w(m_data.Context());
    CTrayIcon *tray = w.TrayIcon();
    QVERIFY(tray->IsShown());
    QCOMPARE(tray->Icon()->toolTip(), QStringLiteral("Tallymoor"));
    QCOMPARE(tray->Menu()->objectName(), QStringLiteral("166"));
    QCOMPARE(tray->Icon()->contextMenu(), tray->Menu());
    const QList<QAction *> actions = tray->Menu()->actions();
    const QStringList texts{"显示", "主桌面       ( Ctrl + Shift + 1 )",
                            "Kestrova桌面 ( Ctrl + Shift + 2 )", "升级", "退出"};
    const QStringList ids{"32796", "32799", "32800", "32802", "32792"};
    QCOMPARE(actions.size(), 5);
    // Only the first action, "显示", is bold, and it is also the menu's default action.
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(actions[i]->text(), texts[i]);
        QCOMPARE(actions[i]->objectName(), ids[i]);
        QCOMPARE(actions[i]->font().bold(), i == 0);
    }
    QCOMPARE(tray->Menu()->defaultAction(), actions[0]);

    // The window was never shown, so it starts hidden and both tray reasons are tried from that
    // state.
    QVERIFY(w.isHidden());
    QCOMPARE(tray->OnTrayMessage(QSystemTrayIcon::Trigger), 1);
    // A single click does nothing on an XEmbed tray; a StatusNotifierItem
    // host sends the same reason for its only click (tst_kestrova_sni).
    QCOMPARE(w.isHidden(), !tray->OnStatusNotifierHost());
    // Hidden again, so the double click and the menu action are each shown to bring the window
    // back from hidden.
    w.hide();
    QCOMPARE(tray->OnTrayMessage(QSystemTrayIcon::DoubleClick), 1);
    QVERIFY(w.isVisible());
    w.hide();
    actions[0]->trigger(); // "显示"
    QVERIFY(w.isVisible());
}

void KestrovaWindowTest::exitEndsAndRemovesIcon()
{
    CKestrovaDlg w(m_data.Context());
    w.show();
    QSignalSpy ended(&w, &CDlgBase::DialogEnded);
    // "退出" is the menu's last action; it ends the dialog once and hides the icon both through the
    // wrapper and on the QSystemTrayIcon itself.
    w.TrayIcon()->Menu()->actions().last()->trigger(); // "退出"
    QCOMPARE(ended.count(), 1);
    QVERIFY(!w.TrayIcon()->IsShown());
    QVERIFY(!w.TrayIcon()->Icon()->isVisible());
}

void KestrovaWindowTest::desktopLibrary_data()
{
    // failing names the entry point told to report failure; calls is the exact order expected in
    // the log.
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QStringList>("calls");
    const QString all = QStringLiteral(
        "InstallWinProcHook,InstallMessageHook,UnInstallMsgHook,UnInstallWinProcHook");
    QTest::newRow("all succeed") << QString() << all.split(u',');
    QTest::newRow("winproc hook fails: no message hook")
        << "InstallWinProcHook"
        << QStringList{"InstallWinProcHook", "UnInstallMsgHook", "UnInstallWinProcHook"};
    // When the message unhook fails, UnInstallWinProcHook is not called, so the winproc hook is
    // left installed.
    QTest::newRow("message unhook fails: winproc stays")
        << "UnInstallMsgHook"
        << QStringList{"InstallWinProcHook", "InstallMessageHook", "UnInstallMsgHook"};
}

void KestrovaWindowTest::desktopLibrary()
{
    QFETCH(QString, failing);
    QFETCH(QStringList, calls);
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("calls.txt"));
    // Both variables are set before loading, and the log is read only after the block closes, once
    // the destructor has made the uninstall calls.
    qputenv("KESTROVA_FAKE_DESKTOP_LOG", log.toLocal8Bit());
    qputenv("KESTROVA_FAKE_DESKTOP_FAIL", failing.toLocal8Bit());
    {
        DesktopHookLibrary lib;
        lib.Install(QStringLiteral(FAKE_DESKTOP_DIR));
        QVERIFY(lib.Loaded());
    } // teardown in the destructor
    QCOMPARE(ReadLines(log), calls);
    // Cleared so no later row or test inherits a failure setting.
    qunsetenv("KESTROVA_FAKE_DESKTOP_LOG");
    qunsetenv("KESTROVA_FAKE_DESKTOP_FAIL");
}

void KestrovaWindowTest::missingDesktopLibraryIsSilent()
{
    QTemporaryDir empty;
    DesktopHookLibrary lib;
    // The empty directory holds no library, so Install loads nothing, and the following Uninstall
    // must still return quietly.
    lib.Install(empty.path());
    QVERIFY(!lib.Loaded());
    lib.Uninstall();
}

// After a restore the pages list the restored records at once, and nothing
// that is gone.
void KestrovaWindowTest::restoreReloadsEveryPage()
{
    const QString backup = m_data.Folder() + QStringLiteral("/reload backup.data");
    // The backup is built in the data folder with the current schema, then given one new row for
    // each page's table plus one new memo category.
    QVERIFY(UpgradeSchema(backup));
    {
        CppSQLite3DB db;
        db.Open(backup);
        const QString category = QStringLiteral("默认");
        db.Execute(QStringLiteral("INSERT INTO Memo(Title, CategoryName) VALUES(?, ?)"),
                   {QStringLiteral("restored note"), category});
        db.Execute(QStringLiteral("INSERT INTO AddressBook(Name, CategoryName) VALUES(?, ?)"),
                   {QStringLiteral("restored contact"), category});
        db.Execute(
            QStringLiteral("INSERT INTO Website(Name, Address, CategoryName) "
                           "VALUES(?, ?, ?)"),
            {QStringLiteral("restored site"), QStringLiteral("http://example.org/"), category});
        db.Execute(QStringLiteral("INSERT INTO Project(ProjectName, AccountType, ShuoMing) "
                                  "VALUES(?, ?, ?)"),
                   {QStringLiteral("restored item"), QStringLiteral("收入"), QString()});
        db.Execute(QStringLiteral("INSERT INTO CategoryMemo(CategoryName) VALUES(?)"),
                   {QStringLiteral("restored category")});
    }
    {
        CppSQLite3DB db;
        db.Open(m_data.Context().database);
        // "gone note" exists only in the live database, so after the restore its absence shows the
        // notes grid was reloaded from the restored file.
        db.Execute(QStringLiteral("INSERT INTO Memo(Title, CategoryName) VALUES(?, ?)"),
                   {QStringLiteral("gone note"), QStringLiteral("默认")});
    }

    CKestrovaDlg w(m_data.Context());
    // The grids read on threads of their own; their rows arrive soon after.
    QTRY_VERIFY(GridTexts(w.Memo()->Grid()).contains(QStringLiteral("gone note")));
    w.Settings()
        ->findChild<QLineEdit *>(QString::number(kid::IDC_SET_EDIT_RESTORE_FILE))
        ->setText(backup);
    const QStringList shown = AnsweringOk([&] {
        QTest::mouseClick(
            w.Settings()->findChild<CGdipButton *>(QString::number(kid::IDC_SET_BUTTON_RESTORE)),
            Qt::LeftButton);
    });
    // The restore click must open exactly two message boxes, and the last must report success.
    QCOMPARE(shown.size(), 2);
    QVERIFY2(shown.last().startsWith(QStringLiteral("还原成功")), qPrintable(shown.last()));

    // Absence cannot be polled on its own, since a grid that is still loading would pass; the
    // check waits for loading to end first.
    QTRY_VERIFY(!w.Memo()->Grid()->Loading());
    const QStringList notes = GridTexts(w.Memo()->Grid());
    QVERIFY(!notes.contains(QStringLiteral("gone note")));
    QVERIFY(notes.contains(QStringLiteral("restored note")));
    QTRY_VERIFY(GridTexts(w.AddressBook()->Grid()).contains(QStringLiteral("restored contact")));
    QTRY_VERIFY(GridTexts(w.Web()->Website()->Grid()).contains(QStringLiteral("restored site")));
    QTRY_VERIFY(
        GridTexts(w.JiZhang()->Project()->Grid()).contains(QStringLiteral("restored item")));
    // The new category is compared as a whole entry, second field included, not by name alone.
    QVERIFY(w.Memo()->Categories()->Entries().contains(
        CategoryEntry{QStringLiteral("restored category"), QStringLiteral("2")}));
}

QTEST_MAIN(KestrovaWindowTest)
#include "tst_kestrova_window.moc"
