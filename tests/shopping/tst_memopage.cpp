// The notes page as a widget under the offscreen platform: buttons, the list
// following the title, the "Cartwyn" message boxes, keys and colours.
#include "DlgMemo.h"
#include "GdipButton.h"
#include "ListCtrlCl.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace cartwyn;

namespace {

// Answers the next message box and remembers what it said.
struct BoxCatcher
{
    // Caption and text of the last box answered, and how many boxes were answered.
    QString caption;
    QString text;
    int count = 0;
    QTimer timer;

    BoxCatcher()
    {
        // Polling is needed because a modal box blocks the click that opened it. The timer keeps
        // firing inside the box's own event loop, so each tick can answer it.
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            // Only a QMessageBox is answered; any other modal widget is left alone.
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                caption = box->windowTitle();
                text = box->text();
                ++count;
                // Accepting closes the box, so the blocked mouseClick returns to the test.
                box->accept();
            }
        });
        timer.start();
    }
};

} // namespace

// The page's widgets are found through object names that are numeric ids; the page itself is named
// "136".
class TestMemoPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    std::unique_ptr<QDialog> m_host; // closes on a stray Esc, so a leak shows
    // Owned by m_host as its Qt parent, so it is destroyed when the host is reset.
    CDlgMemo *m_page = nullptr;

    // findChild returns null if no child has that object name.
    CListCtrlCl *List() { return m_page->findChild<CListCtrlCl *>(u"1004"_qs); }
    CGdipButton *Button(int id) { return m_page->findChild<CGdipButton *>(QString::number(id)); }
    QLineEdit *Title() { return m_page->findChild<QLineEdit *>(u"1007"_qs); }
    QPlainTextEdit *Content() { return m_page->findChild<QPlainTextEdit *>(u"1006"_qs); }

    // A second call replaces the host, which destroys the earlier page before a new one reads the
    // same folder.
    void MakePage()
    {
        m_host = std::make_unique<QDialog>();
        m_host->resize(850, 622);
        m_page = new CDlgMemo(m_folder, m_host.get());
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // The notes folder is not created here, so the page starts over a folder that does not
        // exist.
        m_folder = m_dir->path() + u"/memo/"_qs;
    }
    void cleanup() { m_host.reset(); }

    void layoutAndStartState()
    {
        MakePage();
        QCOMPARE(m_page->objectName(), u"136"_qs);
        QCOMPARE(m_page->geometry(), QRect(1, 96, 848, 525));
        QCOMPARE(List()->geometry(), QRect(1, 0, 200, 525));
        QCOMPARE(Button(1005)->geometry(), QRect(201, 1, 63, 24));
        QCOMPARE(Button(1008)->geometry(), QRect(722, 1, 63, 24));
        QCOMPARE(Button(1009)->geometry(), QRect(785, 1, 63, 24));
        QCOMPARE(Title()->geometry(), QRect(200, 25, 648, 25));
        QCOMPARE(Content()->geometry(), QRect(200, 51, 648, 475));
        QVERIFY(Button(1005)->isEnabled());
        QVERIFY(Button(1008)->IsDisabled());
        QVERIFY(Button(1009)->IsDisabled());
        QCOMPARE(List()->GetItemCount(), 0);

        const QImage img = m_page->grab().toImage();
        QCOMPARE(img.pixelColor(400, 10), QColor(0x69, 0xA1, 0xBF)); // page 0xBFA169
        QCOMPARE(img.pixelColor(100, 300), QColor(0x4C, 0x55, 0x59)); // list 0x59554C
    }

    void newTypeSaveReopen()
    {
        MakePage();
        QTest::mouseClick(Button(1005), Qt::LeftButton);
        QCOMPARE(List()->GetItemCount(), 1);
        QVERIFY(List()->GetItemText(0, 0).startsWith(u"备忘"_qs));
        QCOMPARE(Title()->text(), List()->GetItemText(0, 0));
        QVERIFY(QFile::exists(List()->GetItemText(0, 1)));
        QVERIFY(!Button(1008)->IsDisabled());
        QVERIFY(!Button(1009)->IsDisabled());

        Title()->selectAll();
        QTest::keyClicks(Title(), u"shopping"_qs);
        // The row's text follows each key typed into the title.
        QCOMPARE(List()->GetItemText(0, 0), u"shopping"_qs); // shows while typing
        QTest::keyClicks(Content(), u"milk"_qs);
        QTest::keyClick(Content(), Qt::Key_Return);
        QTest::keyClicks(Content(), u"eggs"_qs);

        BoxCatcher box;
        QTest::mouseClick(Button(1008), Qt::LeftButton);
        // QTRY_COMPARE waits, because the box is answered from the timer only after the save shows
        // it.
        QTRY_COMPARE(box.count, 1);
        QCOMPARE(box.caption, u"Cartwyn"_qs);
        QCOMPARE(box.text, u"保存成功！"_qs);
        QCOMPARE(QDir(m_folder).entryList(QDir::Files), QStringList{u"shopping.txt"_qs});
        QFile f(m_folder + u"shopping.txt"_qs);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The Return key becomes CRLF, and no final break is written.
        QCOMPARE(f.readAll(), QByteArray("milk\r\neggs"));

        // A new page over the same folder opens the note with its lines.
        MakePage();
        QCOMPARE(List()->GetItemCount(), 1);
        // Clicking the centre of row 0 opens the note. Its content gains the final "\n" on
        // reading.
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {},
                          List()->visualItemRect(List()->item(0, 0)).center());
        QCOMPARE(Title()->text(), u"shopping"_qs);
        QCOMPARE(Content()->toPlainText(), u"milk\neggs\n"_qs);
        QVERIFY(!Button(1008)->IsDisabled());
    }

    void refusedSaves_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString() << u"备忘标题不能为空！"_qs;
        QTest::newRow("duplicate") << u"b"_qs << u"备忘标题不能重复！"_qs;
        QTest::newRow("path") << u"../x"_qs << QString();
        QTest::newRow("dot dot") << u".."_qs << QString();
    }
    void refusedSaves()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QDir().mkpath(m_folder);
        for (const char *n : {"a.txt", "b.txt"}) {
            QFile f(m_folder + QString::fromLatin1(n));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        MakePage();
        // "a" sorts first, so the page opens "a" and "b" is a taken title.
        m_page->OnOpen(0);
        Title()->setText(title);
        BoxCatcher box;
        QTest::mouseClick(Button(1008), Qt::LeftButton);
        QTRY_COMPARE(box.count, 1);
        QCOMPARE(box.caption, u"Cartwyn"_qs);
        if (message.isEmpty())
            QVERIFY(!box.text.isEmpty() && box.text != u"保存成功！"_qs);
        else
            QCOMPARE(box.text, message);
        QCOMPARE(QDir(m_folder).entryList(QDir::Files), (QStringList{u"a.txt"_qs, u"b.txt"_qs}));
        // Nothing is written beside the notes folder, where "../x" would have gone.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
    }

    void clearingTheLastNoteDisablesSaveAndClear()
    {
        MakePage();
        QTest::mouseClick(Button(1005), Qt::LeftButton);
        const QString path = List()->GetItemText(0, 1);
        // The clear button deletes the note's file as well as its row.
        QTest::mouseClick(Button(1009), Qt::LeftButton);
        QCOMPARE(List()->GetItemCount(), 0);
        QVERIFY(!QFile::exists(path));
        QVERIFY(Title()->text().isEmpty());
        QVERIFY(Button(1008)->IsDisabled());
        QVERIFY(Button(1009)->IsDisabled());
        // Disabled buttons take no clicks: nothing happens, no message.
        BoxCatcher box;
        QTest::mouseClick(Button(1008), Qt::LeftButton);
        // Waiting 50 ms, five timer periods, gives any box time to appear before the count is
        // checked.
        QTest::qWait(50);
        QCOMPARE(box.count, 0);
    }

    void escNeverLeavesThePageAndEnterBreaksContentLines()
    {
        MakePage();
        QSignalSpy rejected(m_host.get(), &QDialog::rejected);
        QSignalSpy accepted(m_host.get(), &QDialog::accepted);
        QTest::mouseClick(Button(1005), Qt::LeftButton);
        for (QWidget *w : {static_cast<QWidget *>(Title()), static_cast<QWidget *>(Content()),
                           static_cast<QWidget *>(m_page)}) {
            w->setFocus();
            QTest::keyClick(w, Qt::Key_Escape);
        }
        // Return in the title does not accept the host dialog, and Esc on any of the three widgets
        // does not reject it.
        QTest::keyClick(Title(), Qt::Key_Return);
        QCOMPARE(rejected.count(), 0);
        QCOMPARE(accepted.count(), 0);
        QVERIFY(m_host->isVisible());
        Content()->setFocus();
        QTest::keyClicks(Content(), u"a"_qs);
        QTest::keyClick(Content(), Qt::Key_Return);
        QTest::keyClicks(Content(), u"b"_qs);
        // Return in the content inserts a line break, and the editor's text has no final break.
        QCOMPARE(Content()->toPlainText(), u"a\nb"_qs);
    }
};

QTEST_MAIN(TestMemoPage)
#include "tst_memopage.moc"
