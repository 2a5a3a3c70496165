// The notes page as a widget under the offscreen platform: buttons, the list
// following the title, the "Cartwyn" message boxes and questions, notes
// written and read back, edits never dropped unasked, deletes of the shown
// note only, a folder that cannot be changed, keys and colours.
#include "shopping/ui/DlgMemo.h"
#include "skin/ui/GdipButton.h"
#include "skin/ui/ListCtrlCl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QTextCursor>
#include <QTimer>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace cartwyn;

namespace {

// Answers every message box and remembers what each said. Answers queued in
// `answers` are used in turn: a button's text ("保存", "不保存", "取消"; "确定"
// also finds the OK button, "取消" the Cancel one) or "Esc", pressed as a key;
// with none queued the box's default button is pressed.
struct BoxCatcher
{
    QString caption;
    QString text;
    QStringList texts;
    QStringList buttons; // of the last box
    QStringList answers;
    int count = 0;
    QTimer timer;

    explicit BoxCatcher(QStringList queued = {}) : answers(std::move(queued))
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            caption = box->windowTitle();
            text = box->text();
            texts << text;
            buttons.clear();
            for (QAbstractButton *b : box->buttons())
                buttons << b->text();
            ++count;
            Answer(box, answers.isEmpty() ? QString() : answers.takeFirst());
        });
        timer.start();
    }

    static void Answer(QMessageBox *box, const QString &answer)
    {
        if (answer == u"Esc"_qs) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        QAbstractButton *button = box->defaultButton();
        if (!answer.isEmpty()) {
            button = nullptr;
            for (QAbstractButton *b : box->buttons())
                if (b->text() == answer)
                    button = b;
            if (!button && answer == u"确定"_qs)
                button = box->button(QMessageBox::Ok);
            if (!button && answer == u"取消"_qs)
                button = box->button(QMessageBox::Cancel);
        }
        if (button)
            button->click();
        else if (answer.isEmpty())
            box->accept(); // a notice
        else
            box->reject(); // no such button: the test's checks will say so
    }
};

// Makes the notes folder one that cannot be changed. Permissions do not
// bind root, so a test run as root does its file work as "nobody" meanwhile
// (the file-system user is this thread's own, and the page's file work runs
// on it).
class ReadOnlyFolder
{
public:
    ReadOnlyFolder(const QString &top, const QString &folder) : m_folder(folder)
    {
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(top).constData(), 0755);
        ::chmod(QFile::encodeName(folder).constData(), 0555);
        if (::geteuid() == 0) {
            ::setfsuid(65534);
            m_asNobody = true;
        }
    }
    ~ReadOnlyFolder()
    {
        if (m_asNobody)
            ::setfsuid(0);
        ::chmod(QFile::encodeName(m_folder).constData(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // Whether a file really cannot be made there.
    bool Holds() const
    {
        QFile probe(m_folder + u"probe"_qs);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        probe.remove();
        return false;
    }

private:
    QString m_folder;
    bool m_asNobody = false;
};

QByteArray Gb18030(const QString &text)
{
    return QTextCodec::codecForName("GB18030")->fromUnicode(text);
}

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
            TypeText(Title(), title);
    }
    // Types text as a user does: Latin-1 by keys, anything else as an input
    // method commits it.
    static void TypeText(QWidget *w, const QString &text)
    {
        bool latin1 = true;
        for (const QChar c : text)
            latin1 = latin1 && c.unicode() < 0x80;
        if (latin1) {
            QTest::keyClicks(w, text);
            return;
        }
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(w, &commit);
    }
    // Types at the end of the content, a new line for each "\n".
    void TypeContent(const QString &text)
    {
        Content()->setFocus();
        Content()->moveCursor(QTextCursor::End);
        const QStringList lines = text.split(u'\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(Content(), Qt::Key_Return);
            TypeText(Content(), lines[i]);
        }
    }
    // Presses 清空 and answers its question; gives what the question said.
    QString ClearAndAnswer(const QString &answer)
    {
        BoxCatcher box({answer});
        QTest::mouseClick(Button(1009), Qt::LeftButton);
        [&] { QTRY_COMPARE(box.count, 1); }();
        return box.texts.value(0);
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
        // The file comes with the first save.
        QVERIFY(!QFile::exists(List()->GetItemText(0, 1)));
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
        // The list shows each note once, under its saved name; the field
        // keeps what was typed, to be put right.
        QCOMPARE(Titles(), (QStringList{u"a"_qs, u"b"_qs}));
        QCOMPARE(Title()->text(), title);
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
        ClearAndAnswer(u"确定"_qs);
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
        {
            BoxCatcher box({u"不保存"_qs});
            ClickRow(1);
            QCOMPARE(box.texts, QStringList{u"备忘“a”已修改，是否保存？"_qs});
        }
        // Leaving a without saving drops the typed title.
        QCOMPARE(Titles(), (QStringList{u"a"_qs, u"b"_qs}));
        QCOMPARE(Title()->text(), u"b"_qs);
        TypeTitle(title);
        QCOMPARE(SaveAndAnswer(), message);
        QCOMPARE(Titles(), (QStringList{u"a"_qs, u"b"_qs}));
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

    // A note file in another encoding is shown, said so, and never rewritten
    // or deleted.
    void noteInAnotherEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("utf-8") << u"牛奶和鸡蛋\n面包"_qs.toUtf8() << u"牛奶和鸡蛋\n面包\n"_qs;
        QTest::newRow("utf-8, one character") << u"中"_qs.toUtf8() << u"中\n"_qs;
        QTest::newRow("utf-8 with BOM")
            << QByteArray("\xEF\xBB\xBF") + u"购物"_qs.toUtf8() << u"购物\n"_qs;
        QTest::newRow("neither") << QByteArray("tea\xFF\r\n") << QString();
    }
    void noteInAnotherEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        // The fixture is what it claims: these bytes are not GB18030 as the
        // page writes it.
        QVERIFY(Gb18030(QTextCodec::codecForName("GB18030")->toUnicode(bytes)) != bytes);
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
        // Nor is it deleted: 清空 is off, and the page's own clear does nothing.
        QVERIFY(Button(1009)->IsDisabled());
        {
            BoxCatcher box;
            m_page->OnClear();
            QTest::qWait(50);
            QCOMPARE(box.count, 0);
        }
        QCOMPARE(Bytes(u"copied.txt"_qs), bytes);
        QCOMPARE(Titles(), (QStringList{u"copied"_qs, u"own"_qs}));

        // The notes' own encoding opens without a word and can be edited.
        {
            BoxCatcher box;
            ClickRow(1);
            QCOMPARE(Content()->toPlainText(), u"备忘\n"_qs);
            QVERIFY(!Content()->isReadOnly());
            QVERIFY(!Title()->isReadOnly());
            QTest::qWait(50);
            QCOMPARE(box.count, 0);
        }
        QVERIFY(!Button(1009)->IsDisabled());
        // After a clear the fields take a new note again.
        QCOMPARE(ClearAndAnswer(u"确定"_qs), u"确定要删除备忘“own”吗？"_qs);
        QVERIFY(!Content()->isReadOnly());
        QCOMPARE(Bytes(u"copied.txt"_qs), bytes);
    }

    // Notes the page writes come back as written and stay editable, those
    // whose GB18030 bytes are also valid UTF-8 included.
    void chineseNotesComeBackAsWritten_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("bytesAreUtf8Too");
        QTest::newRow("去医院") << u"去医院"_qs << true;
        QTest::newRow("一千元") << u"一千元"_qs << true;
        QTest::newRow("停水") << u"停水"_qs << true;
        QTest::newRow("猫药") << u"猫药"_qs << true;
        QTest::newRow("十一") << u"十一"_qs << true;
        QTest::newRow("ordinary") << u"买牛奶和鸡蛋"_qs << false;
        QTest::newRow("lines") << u"去医院\n一千元\n停水"_qs << true;
        QTest::newRow("with ascii") << u"十一 猫药 x2"_qs << true;
        QTest::newRow("ordinary lines") << u"周六上午去医院\n带一千元"_qs << false;
    }
    void chineseNotesComeBackAsWritten()
    {
        QFETCH(QString, content);
        QFETCH(bool, bytesAreUtf8Too);
        {
            QStringDecoder utf8(QStringDecoder::Utf8);
            const QString decoded = utf8.decode(Gb18030(content));
            QCOMPARE(!utf8.hasError(), bytesAreUtf8Too);
        }
        WriteNote(u"zz other.txt"_qs, "other");
        MakePage();
        QTest::mouseClick(Button(1005), Qt::LeftButton);
        const QString title = Title()->text();
        TypeContent(content);
        QCOMPARE(SaveAndAnswer(), u"保存成功！"_qs);
        QCOMPARE(Bytes(title + u".txt"_qs), Gb18030(QString(content).replace(u'\n', u"\r\n"_qs)));

        // Another note, then this one again: as written, without a word.
        {
            BoxCatcher box;
            ClickRow(1);
            QCOMPARE(Title()->text(), u"zz other"_qs);
            ClickRow(0);
            QCOMPARE(Title()->text(), title);
            QCOMPARE(Content()->toPlainText(), content + u'\n');
            QVERIFY(!Content()->isReadOnly());
            QVERIFY(!Title()->isReadOnly());
            QVERIFY(!Button(1009)->IsDisabled());
            QTest::qWait(50);
            QCOMPARE(box.count, 0);
        }

        // It is saved again with an edit, and a new page reads that back.
        TypeContent(u"已办"_qs);
        const QString edited = Content()->toPlainText();
        QCOMPARE(SaveAndAnswer(), u"保存成功！"_qs);
        QCOMPARE(Bytes(title + u".txt"_qs), Gb18030(QString(edited).replace(u'\n', u"\r\n"_qs)));
        MakePage();
        BoxCatcher again;
        ClickRow(int(Titles().indexOf(title)));
        QCOMPARE(Title()->text(), title);
        QCOMPARE(Content()->toPlainText(), edited + u'\n');
        QVERIFY(!Content()->isReadOnly());
        QTest::qWait(50);
        QCOMPARE(again.count, 0);
    }

    // Edits the fields hold are never dropped without a question: opening
    // another note or making a new one asks 保存 / 不保存 / 取消.
    void leavingEditsAsks_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("answer");
        for (const QString &edit : {u"content"_qs, u"title"_qs})
            for (const QString &action : {u"open"_qs, u"new"_qs})
                for (const QString &answer : {u"保存"_qs, u"不保存"_qs, u"取消"_qs, u"Esc"_qs})
                    QTest::newRow(qPrintable(edit + u", "_qs + action + u", "_qs + answer))
                        << edit << action << answer;
    }
    void leavingEditsAsks()
    {
        QFETCH(QString, edit);
        QFETCH(QString, action);
        QFETCH(QString, answer);
        WriteNote(u"a.txt"_qs, "text of a");
        WriteNote(u"b.txt"_qs, "text of b");
        MakePage();
        ClickRow(0);
        if (edit == u"title"_qs)
            TypeTitle(u"a2"_qs);
        else
            TypeContent(u"更多"_qs);
        const QString editedTitle = Title()->text();
        const QString editedContent = Content()->toPlainText();
        const QString savedAs = editedTitle + u".txt"_qs;
        const QByteArray editedBytes = Gb18030(QString(editedContent).replace(u'\n', u"\r\n"_qs));

        BoxCatcher box({answer});
        if (action == u"open"_qs)
            ClickRow(1);
        else
            QTest::mouseClick(Button(1005), Qt::LeftButton);
        QCOMPARE(box.texts, QStringList{u"备忘“a”已修改，是否保存？"_qs});
        QCOMPARE(box.caption, u"Cartwyn"_qs);
        box.buttons.sort();
        QCOMPARE(box.buttons, (QStringList{u"不保存"_qs, u"保存"_qs, u"取消"_qs}));

        if (answer == u"取消"_qs || answer == u"Esc"_qs) {
            // Still on a, with the edit, and nothing written.
            QCOMPARE(Title()->text(), editedTitle);
            QCOMPARE(Content()->toPlainText(), editedContent);
            QCOMPARE(List()->GetSelectedRow(), 0);
            QCOMPARE(Titles(), (QStringList{editedTitle, u"b"_qs}));
            QCOMPARE(QDir(m_folder).entryList(QDir::Files),
                     (QStringList{u"a.txt"_qs, u"b.txt"_qs}));
            QCOMPARE(Bytes(u"a.txt"_qs), QByteArray("text of a"));
            box.timer.stop();
            QCOMPARE(SaveAndAnswer(), u"保存成功！"_qs);
            QCOMPARE(Bytes(savedAs), editedBytes);
            return;
        }
        const bool saved = answer == u"保存"_qs;
        const QString aTitle = saved ? editedTitle : u"a"_qs;
        if (saved) {
            QCOMPARE(Bytes(savedAs), editedBytes);
        } else {
            QCOMPARE(Bytes(u"a.txt"_qs), QByteArray("text of a"));
        }
        QCOMPARE(QFile::exists(m_folder + u"a.txt"_qs), !saved || edit == u"content"_qs);
        if (action == u"open"_qs) {
            QCOMPARE(Title()->text(), u"b"_qs);
            QCOMPARE(Content()->toPlainText(), u"text of b\n"_qs);
            QCOMPARE(List()->GetSelectedRow(), 1);
            QCOMPARE(Titles(), (QStringList{aTitle, u"b"_qs}));
        } else {
            QVERIFY(Title()->text().startsWith(u"备忘"_qs));
            QVERIFY(Content()->toPlainText().isEmpty());
            QCOMPARE(List()->GetSelectedRow(), 0);
            QCOMPARE(Titles(), (QStringList{Title()->text(), aTitle, u"b"_qs}));
        }
        // One question and no other box on the way.
        QTest::qWait(50);
        QCOMPARE(box.count, 1);
    }

    // Fields that equal the note on disk ask nothing, however they got so.
    void leavingWithoutEditsAsksNothing()
    {
        WriteNote(u"a.txt"_qs, "text of a");
        WriteNote(u"b.txt"_qs, "text of b");
        MakePage();
        BoxCatcher box;
        ClickRow(0);
        TypeContent(u"x"_qs);
        QTest::keyClick(Content(), Qt::Key_Backspace);
        TypeTitle(u"a"_qs);
        ClickRow(1);
        QCOMPARE(Title()->text(), u"b"_qs);
        QTest::mouseClick(Button(1005), Qt::LeftButton);
        QCOMPARE(List()->GetItemCount(), 3);
        List()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(List(), Qt::Key_End);
        QCOMPARE(Title()->text(), u"b"_qs);
        QTest::qWait(50);
        QCOMPARE(box.count, 0);
    }

    // A save refused from the question keeps the user on the note; so does
    // Esc when the arrow keys leave it.
    void refusedSaveFromTheQuestionStays()
    {
        WriteNote(u"a.txt"_qs, "text of a");
        WriteNote(u"b.txt"_qs, "text of b");
        MakePage();
        ClickRow(0);
        TypeTitle(u"b"_qs);
        {
            BoxCatcher box({u"保存"_qs});
            ClickRow(1);
            QCOMPARE(box.texts,
                     (QStringList{u"备忘“a”已修改，是否保存？"_qs, u"备忘标题不能重复！"_qs}));
        }
        QCOMPARE(Title()->text(), u"b"_qs);
        QCOMPARE(Content()->toPlainText(), u"text of a\n"_qs);
        QCOMPARE(List()->GetSelectedRow(), 0);
        QCOMPARE(Titles(), (QStringList{u"a"_qs, u"b"_qs}));
        QCOMPARE(Bytes(u"b.txt"_qs), QByteArray("text of b"));

        List()->setFocus(Qt::TabFocusReason);
        {
            BoxCatcher box({u"Esc"_qs});
            QTest::keyClick(List(), Qt::Key_Down);
            QCOMPARE(box.texts, QStringList{u"备忘“a”已修改，是否保存？"_qs});
        }
        QCOMPARE(Title()->text(), u"b"_qs);
        QCOMPARE(List()->GetSelectedRow(), 0);
        QCOMPARE(List()->currentRow(), 0);
        QCOMPARE(QDir(m_folder).entryList(QDir::Files), (QStringList{u"a.txt"_qs, u"b.txt"_qs}));
    }

    // 清空 asks first, naming the note, and deletes only the note the fields
    // show: a second press never deletes the neighbour selected after it.
    void clearAsksAndDeletesOnlyTheShownNote()
    {
        for (const char *n : {"a", "b", "c"})
            WriteNote(QString::fromLatin1(n) + u".txt"_qs, n);
        MakePage();
        ClickRow(1);
        QCOMPARE(ClearAndAnswer(u"取消"_qs), u"确定要删除备忘“b”吗？"_qs);
        QCOMPARE(Titles(), (QStringList{u"a"_qs, u"b"_qs, u"c"_qs}));
        QCOMPARE(Title()->text(), u"b"_qs);
        QCOMPARE(Bytes(u"b.txt"_qs), QByteArray("b"));

        QCOMPARE(ClearAndAnswer(u"确定"_qs), u"确定要删除备忘“b”吗？"_qs);
        QCOMPARE(Titles(), (QStringList{u"a"_qs, u"c"_qs}));
        QCOMPARE(List()->GetSelectedRow(), 1);
        QVERIFY(Title()->text().isEmpty());
        QVERIFY(Button(1009)->IsDisabled());
        {
            BoxCatcher box;
            QTest::mouseClick(Button(1009), Qt::LeftButton);
            m_page->OnClear();
            QTest::qWait(50);
            QCOMPARE(box.count, 0);
        }
        QCOMPARE(QDir(m_folder).entryList(QDir::Files), (QStringList{u"a.txt"_qs, u"c.txt"_qs}));

        // Opened, c can go; the question names its file even with a new
        // title typed.
        ClickRow(1);
        QVERIFY(!Button(1009)->IsDisabled());
        TypeTitle(u"c2"_qs);
        QCOMPARE(ClearAndAnswer(u"确定"_qs), u"确定要删除备忘“c”吗？"_qs);
        QCOMPARE(Titles(), QStringList{u"a"_qs});
        QCOMPARE(QDir(m_folder).entryList(QDir::Files), QStringList{u"a.txt"_qs});
    }

    // In a notes folder that cannot be changed, 清空 and 新建 say they failed
    // and the list shows only the notes on disk.
    void readOnlyFolderSaysWhatFailed()
    {
        WriteNote(u"a.txt"_qs, "text of a");
        ReadOnlyFolder readOnly(m_dir->path(), m_folder);
        QVERIFY(readOnly.Holds());
        MakePage();
        ClickRow(0);
        {
            BoxCatcher box({u"确定"_qs});
            QTest::mouseClick(Button(1009), Qt::LeftButton);
            QCOMPARE(box.count, 2);
            QCOMPARE(box.texts.first(), u"确定要删除备忘“a”吗？"_qs);
            QVERIFY2(box.texts.last().startsWith(u"删除备忘失败："_qs) &&
                         box.texts.last().size() > 7,
                     qPrintable(box.texts.last()));
        }
        QCOMPARE(Titles(), QStringList{u"a"_qs});
        QCOMPARE(Title()->text(), u"a"_qs);
        QCOMPARE(Content()->toPlainText(), u"text of a\n"_qs);
        QVERIFY(!Button(1009)->IsDisabled());
        {
            BoxCatcher box;
            QTest::mouseClick(Button(1005), Qt::LeftButton);
            QCOMPARE(box.count, 1);
            QVERIFY2(box.text.startsWith(u"新建备忘失败："_qs) && box.text.size() > 7,
                     qPrintable(box.text));
        }
        QCOMPARE(Titles(), QStringList{u"a"_qs});
        QCOMPARE(Title()->text(), u"a"_qs);
        // A refused write shows the note once, as saved.
        TypeTitle(u"a2"_qs);
        QVERIFY(SaveAndAnswer().startsWith(u"备忘"_qs));
        QCOMPARE(Titles(), QStringList{u"a"_qs});
        QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"a.txt"_qs});
        QCOMPARE(Bytes(u"a.txt"_qs), QByteArray("text of a"));
    }

    // 新建 clicked again and again, or left for another note, leaves no
    // empty files behind; only a saved one stays.
    void newNotesLeaveNoFilesUntilSaved()
    {
        WriteNote(u"a.txt"_qs, "text of a");
        MakePage();
        {
            BoxCatcher box;
            for (int i = 0; i < 20; ++i)
                QTest::mouseClick(Button(1005), Qt::LeftButton);
            QCOMPARE(box.count, 0);
            QCOMPARE(List()->GetItemCount(), 2);
            QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden),
                     QStringList{u"a.txt"_qs});
            // Another note opened: the new one's row goes, without a question.
            ClickRow(1);
            QCOMPARE(Title()->text(), u"a"_qs);
            QCOMPARE(Titles(), QStringList{u"a"_qs});
            QCOMPARE(box.count, 0);
            QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden),
                     QStringList{u"a.txt"_qs});
        }
        // A new note saved is there to stay.
        QTest::mouseClick(Button(1005), Qt::LeftButton);
        const QString title = Title()->text();
        QCOMPARE(SaveAndAnswer(), u"保存成功！"_qs);
        QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{u"a.txt"_qs, title + u".txt"_qs}));
        QCOMPARE(Bytes(title + u".txt"_qs), QByteArray());
    }

    // Saving a note as it was read writes nothing: the file gains no line
    // break.
    void savingAnUnchangedNoteKeepsItsBytes()
    {
        WriteNote(u"a.txt"_qs, "text of a");
        MakePage();
        ClickRow(0);
        QCOMPARE(SaveAndAnswer(), u"保存成功！"_qs);
        QCOMPARE(SaveAndAnswer(), u"保存成功！"_qs);
        QCOMPARE(Bytes(u"a.txt"_qs), QByteArray("text of a"));
    }

    void clearingTheLastNoteDisablesSaveAndClear()
    {
        MakePage();
        QTest::mouseClick(Button(1005), Qt::LeftButton);
        const QString path = List()->GetItemText(0, 1);
        ClearAndAnswer(u"确定"_qs);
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
