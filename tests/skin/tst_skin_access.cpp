// What screen readers and keyboard users get from the skin: the frame's
// painted buttons as named, pressable accessible buttons with their keys,
// image buttons named by their pictures and reachable with Tab and Space,
// fields named by their labels, Tab in reading order, pictures for high-DPI
// screens, and Qt's own dialogs in Chinese.
#include "skin/ui/DlgBase.h"
#include "skin/ui/GdipButton.h"
#include "skin/ui/QtTranslations.h"
#include "skin/ui/SkinAccessible.h"
#include "skin/ui/SkinPaint.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A CDlgBase with eight pages, one for each navigation id from IdNavFirst to IdNavFirst + 7, so
// every navigation button of the frame has a page to switch to. All pages share one rectangle, so
// which one shows is left to ShowPage. SetSwitchOrder gets them in button order, and the first is
// shown so that each test starts from pages.first().
class PagedFrame : public CDlgBase
{
public:
    PagedFrame() : CDlgBase(FrameConfig{})
    {
        // k runs from 0 to 7, giving ids IdNavFirst to IdNavFirst + 7;
        // frameButtonsAreAccessibleButtons expects eight navigation names in that order.
        for (int k = 0; k < 8; ++k) {
            auto *page = new QWidget(this);
            page->setGeometry(1, 96, 918, 583);
            pages.append(page);
            SetNavigationPage(IdNavFirst + k, page);
        }
        SetSwitchOrder(pages);
        ShowPage(pages.first());
    }
    // Filled in button order, so pages.at(k) is the page of IdNavFirst + k; the frame owns the
    // widgets as their parent, and the list only points at them.
    QList<QWidget *> pages;
};

// Returns the object names of count widgets along the Tab chain, starting with first itself, which
// is taken without any check. After each name the inner loop steps past widgets that Tab would
// skip, that have no object name or that are hidden. The chain is circular, so it needs at least
// one such widget, and with fewer than count of them the names repeat.
QStringList ChainFrom(QWidget *first, int count)
{
    QStringList names;
    QWidget *w = first;
    for (int i = 0; i < count; ++i) {
        names.append(w->objectName());
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus) || w->objectName().isEmpty() || !w->isVisible());
    }
    return names;
}

} // namespace

class TestSkinAccess : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void frameButtonsAreAccessibleButtons();
    void frameButtonPressSwitchesPage();
    void navigationTooltipsNameTheirKeys();
    void imageButtonIsNamedFocusableAndPressedBySpace();
    void fieldsAreNamedByTheirLabels();
    void tabFollowsTheLayout();
    void highDpiPicturesMatchTheirStandardOnes_data();
    void highDpiPicturesMatchTheirStandardOnes();
    void qtDialogsSpeakChinese();
    void webEngineIsToldChinese_data();
    void webEngineIsToldChinese();
};

void TestSkinAccess::initTestCase()
{
    // Runs once, before any slot queries an interface, so every query below already sees what it
    // installs.
    skin::InstallAccessibility();
    // Interfaces are built only while accessibility is on.
    QAccessible::setActive(true);
}

// Walks every accessible child of the frame and checks that index and parent lead back to each
// other, since a reader moves through the tree both ways. Only Button-role children are collected.
// The list must match exactly and in order: the eight navigation labels, then minimize and close,
// ten in all.
void TestSkinAccess::frameButtonsAreAccessibleButtons()
{
    PagedFrame frame;
    frame.show();
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&frame);
    QVERIFY(iface);
    QStringList buttons;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        QVERIFY(child);
        QCOMPARE(iface->indexOfChild(child), i);
        QCOMPARE(child->parent(), iface);
        if (child->role() == QAccessible::Button)
            buttons.append(child->text(QAccessible::Name));
    }
    QCOMPARE(buttons, QStringList({u"记事"_s, u"人脉"_s, u"记账"_s, u"购物"_s, u"网址"_s, u"工具"_s,
                                   u"设置"_s, u"关于"_s, u"最小化"_s, u"关闭"_s}));
    // Where a reader points: the cell's rectangle on the screen.
    QAccessibleInterface *third = iface->child(2);
    // The element's m_rect is in frame coordinates while rect() is on the screen, so its top-left
    // is mapped with mapToGlobal and its size is kept. Control(12) is the element behind child 2,
    // the third navigation button, which the check below gives Alt+3.
    QCOMPARE(third->rect(), QRect(frame.mapToGlobal(frame.Control(12)->m_rect.topLeft()),
                                  frame.Control(12)->m_rect.size()));
    // childAt takes screen coordinates; the centre of the third cell must give back the very same
    // interface pointer, not just an equal one.
    QCOMPARE(iface->childAt(third->rect().center().x(), third->rect().center().y()), third);
    // Built with NativeText, so the expected text follows the platform's own key names.
    QCOMPARE(third->text(QAccessible::Accelerator),
             QKeySequence(Qt::ALT | Qt::Key_3).toString(QKeySequence::NativeText));
    // The pages are called what their buttons say.
    QCOMPARE(frame.pages.at(1)->accessibleName(), u"人脉"_s);
}

// Presses the fourth button through its accessible action, the path a screen reader takes.
// QTRY_COMPARE polls, so a switch queued on the event loop still passes.
void TestSkinAccess::frameButtonPressSwitchesPage()
{
    PagedFrame frame;
    frame.show();
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&frame);
    QAccessibleInterface *fourth = iface->child(3);
    QAccessibleActionInterface *action = fourth->actionInterface();
    QVERIFY(action);
    QCOMPARE(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    action->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(frame.CurrentPage(), frame.pages.at(3));
    // A hidden element is said to be invisible and does nothing.
    frame.Control(14)->m_bVisible = false;
    // The flag on element 14, which is child 4, is changed directly, and the state must follow it
    // at once. Pressing that child must then leave pages.at(3) current; the 20 ms wait gives any
    // queued switch time to happen, so the check cannot pass merely by coming too early.
    QVERIFY(iface->child(4)->state().invisible);
    iface->child(4)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTest::qWait(20);
    QCOMPARE(frame.CurrentPage(), frame.pages.at(3));
}

void TestSkinAccess::navigationTooltipsNameTheirKeys()
{
    PagedFrame frame;
    const QString alt1 = QKeySequence(Qt::ALT | Qt::Key_1).toString(QKeySequence::NativeText);
    // A navigation tooltip is its label, a space, and its shortcut in parentheses; Control(10) is
    // the first navigation element, on Alt+1.
    QCOMPARE(frame.ElementToolTip(frame.Control(10)), u"记事 (%1)"_s.arg(alt1));
    // The close element's tooltip is its bare label, with no key in parentheses.
    QCOMPARE(frame.ElementToolTip(frame.Control(CDlgBase::IdClose)), u"关闭"_s);
    // With Control(10) on Alt+1, id 17 gets Alt+8: the ids map one to one onto Alt+1 to Alt+8.
    QCOMPARE(CDlgBase::NavigationShortcut(17), QKeySequence(Qt::ALT | Qt::Key_8));
}

void TestSkinAccess::imageButtonIsNamedFocusableAndPressedBySpace()
{
    QWidget window;
    // The name comes from the picture number; highDpiPicturesMatchTheirStandardOnes pairs 228 with
    // 保存 through PngLabel as well.
    auto *save = new CGdipButton(&window, 228, 1010); // 保存
    QCOMPARE(save->text(), u"保存"_s);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(save);
    QCOMPARE(iface->text(QAccessible::Name), u"保存"_s);
    QCOMPARE(iface->role(), QAccessible::Button);
    QVERIFY(save->focusPolicy() & Qt::TabFocus);
    QVERIFY(!(save->focusPolicy() & Qt::ClickFocus)); // a click leaves the focus alone
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Focus is given only after the window is exposed, because a widget whose window is not yet
    // shown does not take it; TabFocusReason mirrors reaching the button by Tab.
    save->setFocus(Qt::TabFocusReason);
    QSignalSpy clicked(save, &QAbstractButton::clicked);
    QTest::keyClick(save, Qt::Key_Space);
    QCOMPARE(clicked.count(), 1);
    // The focus shows: the face differs from the same face without it.
    const QImage focused = save->grab().toImage();
    save->clearFocus();
    QVERIFY(save->grab().toImage() != focused);
    // A disabled button ignores Space.
    save->SetDisabled(true);
    // After SetDisabled(true) the same Space gives no new signal.
    QTest::keyClick(save, Qt::Key_Space);
    QCOMPARE(clicked.count(), 1);
}

void TestSkinAccess::fieldsAreNamedByTheirLabels()
{
    // Fields made before their labels, as the entry dialogs do; one page hidden
    // behind another must not lend its labels.
    QWidget window;
    // Layout: the item label ends at x 116, just left of the item field at 120 on the same row.
    // The amount label ends at 396, left of amount at 400 and one pixel lower. The remark label
    // sits above remark, and other sits left of named. The hidden page's label at (300, 120) lies
    // on remark's row and must not name it.
    window.resize(600, 300);
    auto *item = new QComboBox(&window);
    item->setEditable(true);
    item->setGeometry(120, 20, 150, 22);
    auto *amount = new QLineEdit(&window);
    amount->setGeometry(400, 20, 150, 22);
    auto *remark = new QLineEdit(&window);
    remark->setGeometry(20, 120, 500, 22);
    auto *named = new QLineEdit(&window);
    named->setAccessibleName(u"已命名"_s);
    named->setGeometry(120, 200, 150, 22);
    auto *itemLabel = new QLabel(u"收入项目："_s, &window);
    itemLabel->setGeometry(10, 20, 106, 22);
    new QLabel(u"收入金额:"_s, &window);
    // Made without a variable and picked up as the last QLabel child found, before the hidden
    // page's label exists.
    window.findChildren<QLabel *>().last()->setGeometry(300, 21, 96, 20);
    auto *above = new QLabel(u"备注"_s, &window);
    above->setGeometry(20, 96, 100, 20);
    auto *other = new QLabel(u"别的"_s, &window);
    other->setGeometry(10, 200, 100, 22);
    auto *hidden = new QWidget(&window);
    hidden->setGeometry(0, 0, 600, 300);
    hidden->hide();
    (new QLabel(u"隐藏页"_s, hidden))->setGeometry(300, 120, 80, 22);

    // Runs after every widget exists, so fields made before their labels are still matched. Names
    // drop the trailing colon, whether full-width "：" or ASCII ":", and a field that already has
    // an accessible name keeps it, even with a label beside it.
    skin::NameFieldsByLabels(&window);
    QCOMPARE(item->accessibleName(), u"收入项目"_s);
    // Besides naming the field, the label's buddy is set to it.
    QCOMPARE(itemLabel->buddy(), item);
    QCOMPARE(amount->accessibleName(), u"收入金额"_s);
    QCOMPARE(remark->accessibleName(), u"备注"_s);
    QCOMPARE(named->accessibleName(), u"已命名"_s);
    QCOMPARE(item->lineEdit()->accessibleName(), u"收入项目"_s); // it holds the focus
}

void TestSkinAccess::tabFollowsTheLayout()
{
    // Made in an order unlike the layout: save first, the fields right to left.
    QWidget window;
    // The expected Tab order is reading order: rows from top to bottom, left to right within a
    // row. company at y 52 and amount at y 50 count as one row, so company, further left, comes
    // first. The tab bar follows remark, then the field on its page, and the two buttons at y 200
    // come last.
    window.resize(500, 300);
    auto make = [&](QWidget *w, const QString &name, QRect r) {
        w->setObjectName(name);
        w->setGeometry(r);
        return w;
    };
    make(new CGdipButton(&window, 228), u"save"_s, QRect(90, 200, 63, 24));
    make(new CGdipButton(&window, 225), u"cancel"_s, QRect(190, 200, 63, 24));
    make(new QLineEdit(&window), u"amount"_s, QRect(300, 50, 120, 22));
    make(new QLineEdit(&window), u"company"_s, QRect(80, 52, 120, 20)); // same row, 2 px lower
    auto *combo = new QComboBox(&window);
    combo->setEditable(true);
    make(combo, u"item"_s, QRect(80, 10, 120, 24));
    make(new QLineEdit(&window), u"date"_s, QRect(300, 10, 120, 24));
    make(new QLineEdit(&window), u"remark"_s, QRect(80, 100, 340, 22));
    // A tab container: its bar, then the fields of its page.
    auto *tabs = new QTabWidget(&window);
    tabs->setGeometry(0, 130, 500, 60);
    tabs->tabBar()->setObjectName(u"tabs"_s);
    // Made without a parent; addTab reparents it into the container.
    auto *page = new QWidget;
    make(new QLineEdit(page), u"inTab"_s, QRect(10, 5, 100, 20));
    tabs->addTab(page, u"页"_s);
    // Shown before the chain is ordered and read, because ChainFrom skips widgets that are not
    // visible.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    skin::OrderTabChain(&window);
    // Nine names, one for each named Tab stop, so the walk does not wrap round to item.
    QCOMPARE(ChainFrom(combo, 9),
             QStringList({u"item"_s, u"date"_s, u"company"_s, u"amount"_s, u"remark"_s, u"tabs"_s,
                          u"inTab"_s, u"save"_s, u"cancel"_s}));
}

void TestSkinAccess::highDpiPicturesMatchTheirStandardOnes_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("label");
    QTest::newRow("保存") << 228 << u"保存"_s;
    QTest::newRow("记事") << 207 << u"记事"_s;
    QTest::newRow("关闭") << 217 << u"关闭"_s;
    QTest::newRow("最小化") << 220 << u"最小化"_s;
}

void TestSkinAccess::highDpiPicturesMatchTheirStandardOnes()
{
    QFETCH(int, number);
    QFETCH(QString, label);
    // The standard picture and its sharp twin come from resource paths that differ only by the @2x
    // suffix.
    const QImage standard(u":/png/%1.png"_s.arg(number));
    const QImage sharp(u":/png/%1@2x.png"_s.arg(number));
    QVERIFY(!standard.isNull());
    QVERIFY(!sharp.isNull());
    QCOMPARE(sharp.size(), standard.size() * 2);
    QCOMPARE(PngLabel(number), label);
    // The label also travels inside the @2x file, as a PNG text entry under the key "Label" that
    // QImage::text reads.
    QCOMPARE(sharp.text(u"Label"_s), label);
    // At ratio 1 the standard picture is used.
    QCOMPARE(SkinPictureRatio(), 1.0);
    QCOMPARE(LoadPngImage(number).size(), standard.size());
}

void TestSkinAccess::webEngineIsToldChinese_data()
{
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("expected");
    // --lang=zh-CN is added last, after every argument already given; when a --lang is already
    // present, nothing is added.
    QTest::newRow("none") << QStringList{u"Kestrova"_s}
                          << QStringList{u"Kestrova"_s, u"--lang=zh-CN"_s};
    QTest::newRow("others kept") << QStringList{u"Kestrova"_s, u"-platform"_s, u"xcb"_s}
                                 << QStringList{u"Kestrova"_s, u"-platform"_s, u"xcb"_s,
                                                u"--lang=zh-CN"_s};
    QTest::newRow("the user's language") << QStringList{u"Kestrova"_s, u"--lang=en-US"_s}
                                         << QStringList{u"Kestrova"_s, u"--lang=en-US"_s};
}

void TestSkinAccess::webEngineIsToldChinese()
{
    QFETCH(QStringList, given);
    QFETCH(QStringList, expected);
    // argv needs char pointers into buffers that outlive the call; storage holds those buffers and
    // is filled completely before the first pointer is taken, so later growth cannot disturb
    // pointers already in argv.
    std::vector<QByteArray> storage;
    std::vector<char *> argv;
    for (const QString &a : given)
        storage.push_back(a.toLocal8Bit());
    for (QByteArray &a : storage)
        argv.push_back(a.data());
    // The result is a C-style argument list: it ends in a null pointer, and size() counts that
    // pointer.
    const std::vector<char *> args = WithChineseWebEngine(int(argv.size()), argv.data());
    QVERIFY(!args.empty());
    QCOMPARE(args.back(), nullptr);
    QStringList got;
    // i + 1 < size stops before the null end.
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        got << QString::fromLocal8Bit(args[i]);
    QCOMPARE(got, expected);
}

void TestSkinAccess::qtDialogsSpeakChinese()
{
    // Must report success, since the Chinese texts below depend on Qt's own translations being
    // installed.
    QVERIFY(LoadQtTranslations());
    QMessageBox box(QMessageBox::NoIcon, u"提示"_s, u"?"_s, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), u"确定"_s);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), u"取消"_s);
    QMessageBox question(QMessageBox::Question, u"提示"_s, u"?"_s,
                         QMessageBox::Yes | QMessageBox::No);
    // Yes and No keep their mnemonic as a letter in parentheses after the Chinese word.
    QCOMPARE(question.button(QMessageBox::Yes)->text(), u"是(&Y)"_s);
    QCOMPARE(question.button(QMessageBox::No)->text(), u"否(&N)"_s);

    QFileDialog dialog;
    // The widget-based dialog is forced so that its labels and buttons are Qt widgets that
    // findChild can reach.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QCOMPARE(dialog.windowTitle(), u"另存为"_s);
    auto *lookIn = dialog.findChild<QLabel *>(u"lookInLabel"_s);
    QVERIFY(lookIn);
    QVERIFY2(!lookIn->text().contains(u"Look in"_s), qPrintable(lookIn->text()));
    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    // Two ASCII letters in a row count as untranslated; a single letter, as in a mnemonic such as
    // (&S), passes.
    for (QAbstractButton *b : buttons->buttons())
        QVERIFY2(!b->text().contains(QRegularExpression(u"[A-Za-z]{2}"_s)), qPrintable(b->text()));
    // The question before a file is overwritten.
    const QString overwrite = QCoreApplication::translate(
        "QFileDialog", "%1 already exists.\nDo you want to replace it?");
    // Looked up with the QFileDialog context and Qt's English source text. The translation must
    // keep the %1 placeholder for the file name and must drop the English wording.
    QVERIFY2(overwrite.contains(u"%1"_s) && !overwrite.contains(u"already"_s),
             qPrintable(overwrite));
}

// QTEST_MAIN creates a QApplication, which every widget here needs.
QTEST_MAIN(TestSkinAccess)
#include "tst_skin_access.moc"
