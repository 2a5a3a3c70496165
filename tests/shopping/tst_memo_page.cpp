// The notes page as a widget under the offscreen platform: buttons, the list
// following the title, the "Cartwyn" message boxes, keys and colours.
#include "shopping/ui/DlgMemo.h"
#include "skin/ui/GdipButton.h"
#include "skin/ui/ListCtrlCl.h"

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
    QString caption;
    QString text;
    QStringList texts;
    int count = 0;
    QTimer timer;

    BoxCatcher()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                caption = box->windowTitle();
                text = box->text();
                texts << text;
                ++count;
                box->accept();
            }
        });
        timer.start();
    }
};

} // namespace

class TestMemoPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    std::unique_ptr<QDialog> m_host; // closes on a stray Esc, so a leak shows
    CDlgMemo *m_page = nullptr;

    CListCtrlCl *List() { return m_page->findChild<CListCtrlCl *>(u"1004"_qs); }
    CGdipButton *Button(int id) { return m_page->findChild<CGdipButton *>(QString::number(id)); }
    QLineEdit *Title() { return m_page->findChild<QLineEdit *>(u"1007"_qs); }
    QPlainTextEdit *Content() { return m_page->findChild<QPlainTextEdit *>(u"1006"_qs); }

    void ClickRow(int row)
    {
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {},
                          List()->visualItemRect(List()->item(row, 0)).center());
    }
    QStringList Titles()
    {
        QStringList titles;
        for (int row = 0; row < List()->GetItemCount(); ++row)
            titles << List()->GetItemText(row, 0);
        return titles;
    }
    QByteArray Bytes(const QString &name)
    {
        QFile f(m_folder + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    void WriteNote(const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(m_folder);
        QFile f(m_folder + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Sets the title field as typing does: select all, then type.
    void TypeTitle(const QString &title)
    {
        Title()->setFocus();
        Title()->selectAll();
        if (title.isEmpty())
            QTest::keyClick(Title(), Qt::Key_Delete);
        else
            QTest::keyClicks(Title(), title);
    }
    QString SaveAndAnswer()
    {
        BoxCatcher box;
        QTest::mouseClick(Button(1008), Qt::LeftButton);
        [&] { QTRY_COMPARE(box.count, 1); }();
        return box.text;
    }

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
        QCOMPARE(img.pixelColor(400, 10), QColor(0x69, 0xA1, 0xBF));  // page 0xBFA169
        QCOMPARE(img.pixelColor(100, 300), QColor(0x4C, 0x55, 0x59)); // list 0x59554C
    }

    // Tab reaches the list, the arrow keys open the notes as clicks do, and
    // Tab goes on past the list's hidden path column.
    void keysOpenNotes()
    {
        QVERIFY(QDir().mkpath(m_folder));
        for (const QString &name : {u"a"_qs, u"b"_qs, u"c"_qs}) {
            QFile f(m_folder + name + u".txt"_qs);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(name.toLatin1());
        }
        MakePage();
        QCOMPARE(List()->GetItemCount(), 3);
        QCOMPARE(List()->focusPolicy(), Qt::TabFocus);
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {},
                          List()->visualItemRect(List()->item(0, 0)).center());
        const QString first = List()->GetItemText(0, 0);
        QCOMPARE(Title()->text(), first);
        List()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(List(), Qt::Key_Down);
        QCOMPARE(Title()->text(), List()->GetItemText(1, 0));
        QCOMPARE(Content()->toPlainText().trimmed(), List()->GetItemText(1, 0));
        QCOMPARE(List()->GetSelectedRow(), 1);
        QTest::keyClick(List(), Qt::Key_End);
        QCOMPARE(Title()->text(), List()->GetItemText(2, 0));
        QTest::keyClick(List(), Qt::Key_Home);
        QCOMPARE(Title()->text(), first);
        QTest::keyClick(List(), Qt::Key_Tab);
        QVERIFY(!List()->hasFocus());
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
        QCOMPARE(List()->GetItemText(0, 0), u"shopping"_qs); // shows while typing
        QTest::keyClicks(Content(), u"milk"_qs);
        QTest::keyClick(Content(), Qt::Key_Return);
        QTest::keyClicks(Content(), u"eggs"_qs);

        BoxCatcher box;
        QTest::mouseClick(Button(1008), Qt::LeftButton);
        QTRY_COMPARE(box.count, 1);
        QCOMPARE(box.caption, u"Cartwyn"_qs);
        QCOMPARE(box.text, u"保存成功！"_qs);
        QCOMPARE(QDir(m_folder).entryList(QDir::Files), QStringList{u"shopping.txt"_qs});
        QFile f(m_folder + u"shopping.txt"_qs);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("milk\r\neggs"));

        // A new page over the same folder opens the note with its lines.
        MakePage();
        QCOMPARE(List()->GetItemCount(), 1);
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
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
    }

    // After a clear the neighbour is selected but the fields are no note's:
    // what is typed there never reaches it.
    void saveAfterClear_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("new title")
            << u"d"_qs << u"保存成功！"_qs << QStringList{u"d"_qs, u"a"_qs, u"c"_qs};
        QTest::newRow("the neighbour's title")
            << u"c"_qs << u"备忘标题不能重复！"_qs << QStringList{u"a"_qs, u"c"_qs};
        QTest::newRow("no title") << QString() << u"备忘标题不能为空！"_qs
                                  << QStringList{u"a"_qs, u"c"_qs};
    }
    void saveAfterClear()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QStringList, titles);
        for (const char *n : {"a", "b", "c"})
            WriteNote(QString::fromLatin1(n) + u".txt"_qs, n);
        MakePage();
        ClickRow(1);
        QCOMPARE(Title()->text(), u"b"_qs);
        QTest::mouseClick(Button(1009), Qt::LeftButton);
        QCOMPARE(List()->GetSelectedRow(), 1);
        QCOMPARE(Titles(), (QStringList{u"a"_qs, u"c"_qs})); // c keeps its title
        QVERIFY(Title()->text().isEmpty());

        TypeTitle(title);
        QTest::keyClicks(Content(), u"new text"_qs);
        QCOMPARE(Titles(), (QStringList{u"a"_qs, u"c"_qs}));
        QCOMPARE(SaveAndAnswer(), message);
        QCOMPARE(Titles(), titles);
        QCOMPARE(Bytes(u"a.txt"_qs), QByteArray("a"));
        QCOMPARE(Bytes(u"c.txt"_qs), QByteArray("c"));
        QStringList files;
        for (const QString &t : titles)
            files << t + u".txt"_qs;
        files.sort();
        QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), files);
        if (message == u"保存成功！"_qs) {
            QCOMPARE(Bytes(title + u".txt"_qs), QByteArray("new text"));
            // The new note is the open one: a second save changes it only.
            QCOMPARE(List()->GetSelectedRow(), 0);
            QTest::keyClicks(Content(), u"!"_qs);
            QCOMPARE(SaveAndAnswer(), u"保存成功！"_qs);
            QCOMPARE(Bytes(title + u".txt"_qs), QByteArray("new text!"));
            QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), files);
        }
    }

    // Another note's file is never written over: not through a title typed
    // for a note and left unsaved, not through a file the list does not show.
    void saveUnderAnotherNotesName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("a's title, a retitled unsaved") << u"a"_qs << u"备忘标题不能重复！"_qs;
        QTest::newRow("a file made after start")
            << u"late"_qs << u"已有名为“late.txt”的文件，备忘不能保存在这个标题下！"_qs;
        QTest::newRow("a folder of that name")
            << u"dir"_qs << u"已有名为“dir.txt”的文件，备忘不能保存在这个标题下！"_qs;
    }
    void saveUnderAnotherNotesName()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        WriteNote(u"a.txt"_qs, "text of a");
        WriteNote(u"b.txt"_qs, "text of b");
        MakePage();
        WriteNote(u"late.txt"_qs, "made later");
        QVERIFY(QDir().mkpath(m_folder + u"dir.txt"_qs));

        ClickRow(0);
        TypeTitle(u"x"_qs);
        QCOMPARE(Titles(), (QStringList{u"x"_qs, u"b"_qs}));
        ClickRow(1);
        // Leaving a without saving drops the typed title.
        QCOMPARE(Titles(), (QStringList{u"a"_qs, u"b"_qs}));
        QCOMPARE(Title()->text(), u"b"_qs);
        TypeTitle(title);
        QCOMPARE(SaveAndAnswer(), message);
        QCOMPARE(Bytes(u"a.txt"_qs), QByteArray("text of a"));
        QCOMPARE(Bytes(u"b.txt"_qs), QByteArray("text of b"));
        QCOMPARE(Bytes(u"late.txt"_qs), QByteArray("made later"));
        QVERIFY(QFileInfo(m_folder + u"dir.txt"_qs).isDir());
        QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{u"a.txt"_qs, u"b.txt"_qs, u"late.txt"_qs}));

        // b saved under a free title is renamed, a untouched.
        TypeTitle(u"b2"_qs);
        QCOMPARE(SaveAndAnswer(), u"保存成功！"_qs);
        QCOMPARE(Titles(), (QStringList{u"a"_qs, u"b2"_qs}));
        QCOMPARE(Bytes(u"b2.txt"_qs), QByteArray("text of b\r\n")); // lines as read
        QCOMPARE(Bytes(u"a.txt"_qs), QByteArray("text of a"));
        QVERIFY(!QFile::exists(m_folder + u"b.txt"_qs));
    }

    // A note file in another encoding is shown, said so, and never rewritten.
    void noteInAnotherEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("utf-8") << u"牛奶\n鸡蛋\n面包"_qs.toUtf8() << u"牛奶\n鸡蛋\n面包\n"_qs;
        QTest::newRow("utf-8, valid gb18030 too") << u"中文"_qs.toUtf8() << u"中文\n"_qs;
        QTest::newRow("neither") << QByteArray("tea\xFF\r\n") << QString();
    }
    void noteInAnotherEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        WriteNote(u"copied.txt"_qs, bytes);
        WriteNote(u"own.txt"_qs, QByteArray::fromHex("b1b8cdfc"));
        MakePage();
        {
            BoxCatcher box;
            ClickRow(0);
            QTRY_COMPARE(box.count, 1);
            QCOMPARE(box.caption, u"Cartwyn"_qs);
            QCOMPARE(box.text, u"这条备忘不是 GB18030 编码的文件，只能查看，不能保存！"_qs);
        }
        if (!shown.isNull())
            QCOMPARE(Content()->toPlainText(), shown);
        QVERIFY(Content()->isReadOnly());
        QVERIFY(Title()->isReadOnly());
        QCOMPARE(SaveAndAnswer(), u"这条备忘不是 GB18030 编码的文件，只能查看，不能保存！"_qs);
        QCOMPARE(Bytes(u"copied.txt"_qs), bytes);
        QCOMPARE(Titles(), (QStringList{u"copied"_qs, u"own"_qs}));

        // The notes' own encoding opens without a word and can be edited.
        BoxCatcher box;
        ClickRow(1);
        QCOMPARE(Content()->toPlainText(), u"备忘\n"_qs);
        QVERIFY(!Content()->isReadOnly());
        QVERIFY(!Title()->isReadOnly());
        QTest::qWait(50);
        QCOMPARE(box.count, 0);
        // After a clear the fields take a new note again.
        QTest::mouseClick(Button(1009), Qt::LeftButton);
        QVERIFY(!Content()->isReadOnly());
        QCOMPARE(Bytes(u"copied.txt"_qs), bytes);
    }

    void clearingTheLastNoteDisablesSaveAndClear()
    {
        MakePage();
        QTest::mouseClick(Button(1005), Qt::LeftButton);
        const QString path = List()->GetItemText(0, 1);
        QTest::mouseClick(Button(1009), Qt::LeftButton);
        QCOMPARE(List()->GetItemCount(), 0);
        QVERIFY(!QFile::exists(path));
        QVERIFY(Title()->text().isEmpty());
        QVERIFY(Button(1008)->IsDisabled());
        QVERIFY(Button(1009)->IsDisabled());
        // Disabled buttons take no clicks: nothing happens, no message.
        BoxCatcher box;
        QTest::mouseClick(Button(1008), Qt::LeftButton);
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
        QTest::keyClick(Title(), Qt::Key_Return);
        QCOMPARE(rejected.count(), 0);
        QCOMPARE(accepted.count(), 0);
        QVERIFY(m_host->isVisible());
        Content()->setFocus();
        QTest::keyClicks(Content(), u"a"_qs);
        QTest::keyClick(Content(), Qt::Key_Return);
        QTest::keyClicks(Content(), u"b"_qs);
        QCOMPARE(Content()->toPlainText(), u"a\nb"_qs);
    }
};

QTEST_MAIN(TestMemoPage)
#include "tst_memo_page.moc"
