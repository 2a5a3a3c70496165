// The notes page's rules: titles, file names, encoding, line breaks and the
// list's button states, on a notes folder made in a temporary directory.
#include "shopping/logic/MemoBook.h"
#include "shopping/logic/MemoStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

using namespace cartwyn;

namespace {

// Gives an empty array when the file cannot be opened, so a comparison with an empty QByteArray
// cannot tell a missing file from an empty one.
QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the parent folders first, so a test can put a note into the notes folder before any
// MemoBook has made it. QVERIFY failing here only returns from this helper, and the calling test
// carries on.
void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Hidden is included so that dot-prefixed notes and leftover temporary save files are counted.
// Directories are left out, and sorting by name gives a fixed order for QStringList comparisons.
QStringList FilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Every row uses the same day, so only the hour, minute, second and millisecond differ between the
// titles built from these times.
QDateTime At(int h, int m, int s, int ms)
{
    return QDateTime(QDate(2012, 3, 5), QTime(h, m, s, ms));
}

} // namespace

// Each test function gets a fresh temporary directory from init. m_folder is only a path inside
// it, and several tests rely on that folder not existing yet.
class TestMemo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Replacing the pointer destroys the previous test's QTemporaryDir, which removes that
        // directory and everything in it.
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        // NotesFolderIn only forms the path and does not create anything (see
        // missingFolderListsNothingAndIsMadeByTheFirstNote). Its trailing slash lets the tests
        // append file names directly.
        m_folder = NotesFolderIn(m_dir->path());
    }

    // The milliseconds follow the seconds, padded to at least two digits: 5 ms ends the title in
    // 05, 45 ms in 45, and 123 ms in 123, so titles are 19 or 20 digits long after the prefix.
    void titleFormat_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("title");
        QTest::newRow("45 ms") << At(14, 7, 9, 45) << u"备忘2012030514070945"_qs;
        QTest::newRow("123 ms") << At(14, 7, 9, 123) << u"备忘20120305140709123"_qs;
        QTest::newRow("5 ms") << At(14, 7, 9, 5) << u"备忘2012030514070905"_qs;
        QTest::newRow("0 ms") << At(0, 0, 0, 0) << u"备忘2012030500000000"_qs;
        QTest::newRow("999 ms") << At(23, 59, 59, 999) << u"备忘20120305235959999"_qs;
    }
    void titleFormat()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, title);
        QCOMPARE(MemoTitleFor(when), title);
    }

    void notesFolderEndsInMemo()
    {
        QCOMPARE(NotesFolderIn(u"/opt/cartwyn"_qs), u"/opt/cartwyn/memo/"_qs);
    }

    // Only regular files ending in lowercase .txt become entries. c.TXT, d.txt.bak and the
    // directory dir.txt are skipped, and the hidden .dot.txt is listed as ".dot", sorted before
    // "a".
    void listIsSortedAndOnlyTxt()
    {
        WriteBytes(m_folder + u"b.txt"_qs, "");
        WriteBytes(m_folder + u"a.txt"_qs, "");
        WriteBytes(m_folder + u".dot.txt"_qs, "");
        WriteBytes(m_folder + u"c.TXT"_qs, "");
        WriteBytes(m_folder + u"d.txt.bak"_qs, "");
        QDir().mkpath(m_folder + u"dir.txt"_qs);
        QStringList titles;
        for (const MemoEntry &e : ListMemos(m_folder)) {
            titles << e.title;
            // The title is the file name without .txt, and the path is the folder joined with that
            // title and .txt.
            QCOMPARE(e.path, m_folder + e.title + u".txt"_qs);
        }
        QCOMPARE(titles, (QStringList{u".dot"_qs, u"a"_qs, u"b"_qs}));
    }

    // Loading a folder that does not exist gives no rows, creates nothing and leaves the buttons
    // disabled.
    void missingFolderListsNothingAndIsMadeByTheFirstNote()
    {
        MemoBook book(m_folder);
        book.Load();
        QVERIFY(book.Rows().isEmpty());
        QVERIFY(!QDir(m_folder).exists());
        QVERIFY(!book.ButtonsEnabled());

        // Create puts the new note in row 0, selects it and marks it unwritten. Its first Save
        // creates both the file and the notes folder, even when the content is empty.
        QVERIFY(book.Create(At(14, 7, 9, 45)));
        // The note's file waits for its first save.
        QVERIFY(!QFile::exists(m_folder + u"备忘2012030514070945.txt"_qs));
        QVERIFY(book.OpenIsUnwritten());
        QCOMPARE(book.Selected(), 0);
        QVERIFY(book.ButtonsEnabled());
        QCOMPARE(book.Title(), u"备忘2012030514070945"_qs);
        QVERIFY(book.Content().isEmpty());
        QVERIFY(!book.HasUnsavedEdits());
        QCOMPARE(book.Save(), MemoBook::SaveResult::Saved);
        QVERIFY(QFile::exists(m_folder + u"备忘2012030514070945.txt"_qs));
        QVERIFY(!book.OpenIsUnwritten());
    }

    void newNotesLeftUnsavedLeaveNothing()
    {
        WriteBytes(m_folder + u"a.txt"_qs, "a");
        MemoBook book(m_folder);
        book.Load();
        // s / 60 picks the second and s % 60 the millisecond, so all 100 titles differ. For
        // example, s = 61 gives 09:00:01.001.
        for (int s = 0; s < 100; ++s)
            QVERIFY(book.Create(At(9, 0, s / 60, s % 60)));
        // One new row at a time: each 新建 takes the place of the last.
        QCOMPARE(book.Rows().size(), 2);
        QCOMPARE(FilesIn(m_folder), QStringList{u"a.txt"_qs});
        // Opening another note drops the unsaved one's row.
        book.Open(1);
        QCOMPARE(book.Rows().size(), 1);
        QCOMPARE(book.Title(), u"a"_qs);
        QCOMPARE(book.OpenRow(), 0);
        QCOMPARE(FilesIn(m_folder), QStringList{u"a.txt"_qs});
    }

    // Another writer creates the note's file between Create and the first Save. The save returns
    // FileExists instead of overwriting that file.
    void unwrittenNoteNeverTakesAnotherFile()
    {
        MemoBook book(m_folder);
        book.Load();
        QVERIFY(book.Create(At(9, 0, 0, 1)));
        // A file of the same name appears before the first save.
        WriteBytes(book.Rows().first().path, "someone else's");
        QCOMPARE(book.Save(), MemoBook::SaveResult::FileExists);
        QCOMPARE(ReadBytes(book.Rows().first().path), QByteArray("someone else's"));
    }

    void unchangedSaveWritesNothing()
    {
        // The file has no final line break, but the opened content gains one.
        WriteBytes(m_folder + u"a.txt"_qs, "one line");
        MemoBook book(m_folder);
        book.Load();
        book.Open(0);
        QCOMPARE(book.Content(), u"one line\n"_qs);
        QCOMPARE(book.Save(), MemoBook::SaveResult::Saved);
        // The bytes still lack the final break, so a save with no edits did not rewrite the file.
        QCOMPARE(ReadBytes(m_folder + u"a.txt"_qs), QByteArray("one line"));
        // An edit is written, as shown.
        book.SetContent(u"two\nlines\n"_qs);
        QCOMPARE(book.Save(), MemoBook::SaveResult::Saved);
        // Each "\n" is written as "\r\n", including the last one.
        QCOMPARE(ReadBytes(m_folder + u"a.txt"_qs), QByteArray("two\r\nlines\r\n"));
    }

    // A notes folder kept in a synced folder: the sync engine's conflict
    // copies are notes of their own, and saving the note never touches them.
    void syncConflictCopiesAreNotesNeverOverwritten_data()
    {
        // Each copy's title begins with "a" followed by a suffix, so it is a separate note whose
        // name resembles the one being edited.
        QTest::addColumn<QString>("copy");
        QTest::newRow("syncthing") << u"a.sync-conflict-20261216-101500-ABCDEFG"_qs;
        QTest::newRow("dropbox") << u"a (conflicted copy 2026-12-16)"_qs;
        QTest::newRow("conflicted copy") << u"a (conflicted copy)"_qs;
        QTest::newRow("chinese copy") << u"a (台式机 的冲突副本)"_qs;
        QTest::newRow("chinese copy dated") << u"a (台式机 的冲突副本 2026-12-16)"_qs;
    }

    void syncConflictCopiesAreNotesNeverOverwritten()
    {
        QFETCH(QString, copy);
        WriteBytes(m_folder + u"a.txt"_qs, "here");
        WriteBytes(m_folder + copy + u".txt"_qs, "there");
        MemoBook book(m_folder);
        book.Load();
        QCOMPARE(book.Rows().size(), 2);
        // Rather than assuming "a" sorts into row 0, the test finds the row of "a" by its title.
        const int mine = book.Rows()[0].title == u"a"_qs ? 0 : 1;
        QCOMPARE(book.Rows()[mine].title, u"a"_qs);
        QCOMPARE(book.Rows()[1 - mine].title, copy);
        book.Open(mine);
        book.SetContent(u"edited\n"_qs);
        QCOMPARE(book.Save(), MemoBook::SaveResult::Saved);
        // Saving "a" leaves the copy's bytes exactly as they were, and only a.txt gets the new
        // text with CRLF breaks.
        QCOMPARE(ReadBytes(m_folder + copy + u".txt"_qs), QByteArray("there"));
        QCOMPARE(ReadBytes(m_folder + u"a.txt"_qs), QByteArray("edited\r\n"));
        book.Open(1 - mine);
        QCOMPARE(book.Content(), u"there\n"_qs);
    }

    void newNoteGoesOnTopAndKeepsAnExistingFile()
    {
        WriteBytes(m_folder + u"备忘2012030514070945.txt"_qs, "kept");
        WriteBytes(m_folder + u"z.txt"_qs, "");
        MemoBook book(m_folder);
        book.Load();
        // Create is given a title whose file already exists. Three rows follow: the existing
        // file's row, z, and the new note on top with the same title. The old file keeps its bytes
        // because an unwritten note is not saved until asked.
        static_cast<void>(book.Create(At(14, 7, 9, 45)));
        QCOMPARE(book.Rows().size(), 3);
        QCOMPARE(book.Rows().first().title, u"备忘2012030514070945"_qs);
        QCOMPARE(ReadBytes(m_folder + u"备忘2012030514070945.txt"_qs), QByteArray("kept"));
    }

    void saveRefusals_data()
    {
        // The result is carried and compared as an int. An empty message column only requires that
        // some message is shown.
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        using R = MemoBook::SaveResult;
        QTest::newRow("empty") << QString() << int(R::EmptyTitle) << u"备忘标题不能为空！"_qs;
        QTest::newRow("duplicate")
            << u"other"_qs << int(R::DuplicateTitle) << u"备忘标题不能重复！"_qs;
        // Titles that would reach outside the folder, name the folder itself or its parent, or
        // hold control characters are all BadTitle, as is a 100-character title.
        QTest::newRow("slash") << u"../escape"_qs << int(R::BadTitle) << QString();
        QTest::newRow("inner slash") << u"a/b"_qs << int(R::BadTitle) << QString();
        QTest::newRow("backslash") << u"a\\b"_qs << int(R::BadTitle) << QString();
        QTest::newRow("dot") << u"."_qs << int(R::BadTitle) << QString();
        QTest::newRow("dot dot") << u".."_qs << int(R::BadTitle) << QString();
        QTest::newRow("nul") << QString(u"a\0b"_qs) << int(R::BadTitle) << QString();
        QTest::newRow("newline") << u"a\nb"_qs << int(R::BadTitle) << QString();
        QTest::newRow("tab") << u"\tx"_qs << int(R::BadTitle) << QString();
        QTest::newRow("too long") << QString(100, u'备') << int(R::BadTitle) << QString();
    }
    void saveRefusals()
    {
        QFETCH(QString, title);
        QFETCH(int, result);
        QFETCH(QString, message);
        // "mine" sorts before "other", so row 0 is "mine", and "other" is a valid title that is
        // already taken.
        WriteBytes(m_folder + u"other.txt"_qs, "o");
        WriteBytes(m_folder + u"mine.txt"_qs, "m");
        MemoBook book(m_folder);
        book.Load();
        book.Open(0); // "mine"
        QCOMPARE(book.Title(), u"mine"_qs);
        book.SetTitle(title);
        book.SetContent(u"changed"_qs);
        const auto r = book.Save();
        QCOMPARE(int(r), result);
        // For BadTitle the message is built from TitleProblem, so a refused title can say why.
        const QString shown = MemoBook::MessageFor(r, book.TitleProblem());
        if (!message.isEmpty())
            QCOMPARE(shown, message);
        else
            QVERIFY2(!shown.isEmpty(), "a refused title must say why");
        // Nothing is written, renamed or created anywhere.
        QCOMPARE(FilesIn(m_folder), (QStringList{u"mine.txt"_qs, u"other.txt"_qs}));
        QCOMPARE(ReadBytes(m_folder + u"mine.txt"_qs), QByteArray("m"));
        // The parent directory must stay empty. "../escape" would otherwise have landed there as
        // escape.txt.
        QCOMPARE(FilesIn(m_dir->path()), QStringList());
    }

    // The duplicate check follows the file system's case rules, not a case-folded comparison. Rows
    // sort "Note" before "x", so Open(1) is "x".
    void duplicateFollowsFileNameCase()
    {
        WriteBytes(m_folder + u"Note.txt"_qs, "");
        WriteBytes(m_folder + u"x.txt"_qs, "");
        MemoBook book(m_folder);
        book.Load();
        book.Open(1); // "x"
        book.SetTitle(u"note"_qs);
        // Linux file names differ in case, so this is a different note.
        QCOMPARE(book.Save(), MemoBook::SaveResult::Saved);
        QVERIFY(QFile::exists(m_folder + u"Note.txt"_qs));
        QVERIFY(QFile::exists(m_folder + u"note.txt"_qs));
        book.SetTitle(u"Note"_qs);
        // Renaming the note that is now "note" to "Note" clashes with the existing Note.txt.
        QCOMPARE(book.Save(), MemoBook::SaveResult::DuplicateTitle);
    }

    // Load selects nothing. Save then returns Nothing, even after SetTitle, and neither renames
    // nor creates a file.
    void saveWithoutSelectionDoesNothing()
    {
        MemoBook empty(m_folder);
        empty.Load();
        QCOMPARE(empty.Save(), MemoBook::SaveResult::Nothing);

        WriteBytes(m_folder + u"a.txt"_qs, "");
        MemoBook book(m_folder);
        book.Load();
        book.SetTitle(u"b"_qs);
        QCOMPARE(book.Save(), MemoBook::SaveResult::Nothing);
        QCOMPARE(FilesIn(m_folder), QStringList{u"a.txt"_qs});
    }

    // The bytes are what Save writes: LF becomes CRLF, and no final break is added. Reopening
    // appends one final "\n" unless the text already ends in a break, and empty content stays
    // empty rather than becoming "\n".
    void contentRoundTrip_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reopened");
        QTest::newRow("one line") << u"hello"_qs << QByteArray("hello") << u"hello\n"_qs;
        QTest::newRow("several lines")
            << u"a\nb\n\nc"_qs << QByteArray("a\r\nb\r\n\r\nc") << u"a\nb\n\nc\n"_qs;
        QTest::newRow("trailing break") << u"a\nb\n"_qs << QByteArray("a\r\nb\r\n") << u"a\nb\n"_qs;
        QTest::newRow("chinese") << u"备忘\n购物"_qs << QByteArray::fromHex("b1b8cdfc0d0ab9baceef")
                                 << u"备忘\n购物\n"_qs;
        QTest::newRow("outside GBK") << u"😀"_qs << QByteArray::fromHex("9439fc36") << u"😀\n"_qs;
        QTest::newRow("empty") << QString() << QByteArray() << QString();
        // GB18030 bytes that are valid UTF-8 as well.
        QTest::newRow("去医院") << u"去医院"_qs << QByteArray::fromHex("c8a5d2bdd4ba")
                                << u"去医院\n"_qs;
        QTest::newRow("一千元") << u"一千元"_qs << QByteArray::fromHex("d2bbc7a7d4aa")
                                << u"一千元\n"_qs;
        QTest::newRow("停水") << u"停水"_qs << QByteArray::fromHex("cda3cbae") << u"停水\n"_qs;
        QTest::newRow("猫药") << u"猫药"_qs << QByteArray::fromHex("c3a8d2a9") << u"猫药\n"_qs;
        QTest::newRow("十一") << u"十一"_qs << QByteArray::fromHex("caaed2bb") << u"十一\n"_qs;
    }
    void contentRoundTrip()
    {
        QFETCH(QString, content);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reopened);
        MemoBook book(m_folder);
        book.Load();
        // The note is created, retitled and filled before its first save, so only the final name
        // is ever written.
        static_cast<void>(book.Create(At(9, 0, 0, 1)));
        book.SetTitle(u"note"_qs);
        book.SetContent(content);
        QCOMPARE(book.Save(), MemoBook::SaveResult::Saved);
        QCOMPARE(MemoBook::MessageFor(MemoBook::SaveResult::Saved), u"保存成功！"_qs);
        // The note was renamed, not copied.
        QCOMPARE(FilesIn(m_folder), QStringList{u"note.txt"_qs});
        QCOMPARE(ReadBytes(m_folder + u"note.txt"_qs), bytes);

        MemoBook again(m_folder);
        again.Load();
        again.Open(0);
        QCOMPARE(again.Title(), u"note"_qs);
        QCOMPARE(again.Content(), reopened);
        // Every note the book wrote reads back as Gb18030, whether it holds ASCII, CJK text or
        // four-byte sequences.
        QCOMPARE(again.Encoding(), MemoEncoding::Gb18030);
        QVERIFY(!again.HasUnsavedEdits());
        // Saving what was read changes nothing on disk: no growing breaks.
        QCOMPARE(again.Save(), MemoBook::SaveResult::Saved);
        // Reopening after the unchanged save shows the content gained no extra break.
        again.Open(0);
        QCOMPARE(again.Content(), reopened);
    }

    void lineBreaksOnRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("content");
        // CRLF, a bare LF and CR CR LF each become a single "\n", and a final break is added if
        // missing. For example, "a\r\r\nb\r\r\n\r\r\nc" reads as "a\nb\n\nc\n".
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << u"a\nb\n"_qs;
        QTest::newRow("LF") << QByteArray("a\nb") << u"a\nb\n"_qs;
        QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb\r\r\n\r\r\nc") << u"a\nb\n\nc\n"_qs;
        QTest::newRow("mixed") << QByteArray("a\r\r\nb\r\nc\nd") << u"a\nb\nc\nd\n"_qs;
        QTest::newRow("gb18030") << QByteArray::fromHex("b1b8cdfc0d0d0a") << u"备忘\n"_qs;
    }
    void lineBreaksOnRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, content);
        WriteBytes(m_folder + u"n.txt"_qs, bytes);
        // ReadMemo works on a path directly, without a MemoBook.
        QCOMPARE(ReadMemo(m_folder + u"n.txt"_qs), content);
    }

    void unreadableFileOpensEmpty()
    {
        QDir().mkpath(m_folder + u"dir.txt"_qs);
        // Neither a directory nor a nonexistent path raises an error: both read as an empty
        // string.
        QVERIFY(ReadMemo(m_folder + u"dir.txt"_qs).isEmpty());
        QVERIFY(ReadMemo(m_folder + u"missing.txt"_qs).isEmpty());
    }

    void failedWriteIsNotReportedAsSaved()
    {
        MemoBook book(m_folder);
        book.Load();
        // The first save creates the note's file, so the path taken from the row exists and can be
        // replaced with a directory.
        static_cast<void>(book.Create(At(9, 0, 0, 1)));
        QCOMPARE(book.Save(), MemoBook::SaveResult::Saved);
        // A directory in the way of the note's own file: its text cannot be
        // put in place. (Another note's name is refused before any writing.)
        const QString own = book.Rows().first().path;
        QVERIFY(QFile::remove(own));
        QVERIFY(QDir().mkpath(own));
        book.SetContent(u"x"_qs);
        const auto r = book.Save();
        QCOMPARE(r, MemoBook::SaveResult::WriteFailed);
        QVERIFY(MemoBook::MessageFor(r, book.TitleProblem()) != u"保存成功！"_qs);
        // A failed save must not leave a temporary or backup file matching *.tmp or *~ in the
        // folder.
        QVERIFY(
            !QDir(m_folder).entryList({u"*.tmp"_qs, u"*~"_qs}, QDir::Files | QDir::Hidden).size());
    }

    void encodingOfNoteFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The encoding is carried as an int. Unknown rows use a null content, so their content is
        // not compared.
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("content");
        using E = MemoEncoding;
        QTest::newRow("ascii") << QByteArray("tea\r\n") << int(E::Gb18030) << u"tea\n"_qs;
        QTest::newRow("gb18030") << QByteArray::fromHex("b1b8cdfc0d0ab9baceef0d0a")
                                 << int(E::Gb18030) << u"备忘\n购物\n"_qs;
        QTest::newRow("gb18030 four bytes")
            << QByteArray::fromHex("9439fc360d0a") << int(E::Gb18030) << u"😀\n"_qs;
        // Valid UTF-8 too, as garbage: what the page itself writes for these.
        QTest::newRow("gb18030, valid utf-8 too")
            << QByteArray::fromHex("c8a5d2bdd4ba0d0a") << int(E::Gb18030) << u"去医院\n"_qs;
        // Breaks GB18030 at the line end.
        QTest::newRow("utf-8, one character") << u"中\n"_qs.toUtf8() << int(E::Utf8) << u"中\n"_qs;
        QTest::newRow("utf-8, odd run")
            << u"牛奶和鸡蛋\r\n"_qs.toUtf8() << int(E::Utf8) << u"牛奶和鸡蛋\n"_qs;
        // Bytes that are exact GB18030 as well count as GB18030: saving them
        // unchanged gives back the same bytes.
        QTest::newRow("utf-8 that reads back as gb18030")
            << u"中文\r\n"_qs.toUtf8() << int(E::Gb18030)
            << QTextCodec::codecForName("GB18030")->toUnicode(u"中文"_qs.toUtf8()) + u'\n';
        // A byte order mark marks the file as UTF-8 and is not part of the content.
        QTest::newRow("utf-8 with BOM")
            << QByteArray("\xEF\xBB\xBF") + u"购物"_qs.toUtf8() << int(E::Utf8) << u"购物\n"_qs;
        // Bytes accepted by neither decoding give Unknown.
        QTest::newRow("neither") << QByteArray("a\xFF\xFE"
                                               "b")
                                 << int(E::Unknown) << QString();
        // A file that ends partway through a multibyte sequence is Unknown, not a shortened
        // GB18030 text.
        QTest::newRow("gb18030 cut short")
            << QByteArray::fromHex("b1b8cd") << int(E::Unknown) << QString();
    }
    void encodingOfNoteFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        QFETCH(QString, content);
        WriteBytes(m_folder + u"n.txt"_qs, bytes);
        MemoBook book(m_folder);
        book.Load();
        book.Open(0);
        QCOMPARE(int(book.Encoding()), encoding);
        if (!content.isNull())
            QCOMPARE(book.Content(), content);
        // A save with no edits: GB18030 files save and keep their bytes apart from line breaks,
        // while every other encoding is refused with NotGb18030 and a message, leaving the file
        // untouched.
        const auto r = book.Save();
        if (encoding == int(MemoEncoding::Gb18030)) {
            QCOMPARE(r, MemoBook::SaveResult::Saved);
            // Our own files come back as they were (line breaks aside).
            QCOMPARE(ReadBytes(m_folder + u"n.txt"_qs).replace("\r\n", "\n"),
                     QByteArray(bytes).replace("\r\n", "\n"));
        } else {
            QCOMPARE(r, MemoBook::SaveResult::NotGb18030);
            QVERIFY(!MemoBook::MessageFor(r).isEmpty());
            QCOMPARE(ReadBytes(m_folder + u"n.txt"_qs), bytes);
        }
        // Whichever way the save goes, no temporary or backup file is left next to the note.
        QCOMPARE(FilesIn(m_folder), QStringList{u"n.txt"_qs});
    }

    // Load deletes leftover save files of one exact shape: a dot, the prefix, eight lowercase hex
    // digits, then .tmp. Uppercase digits, seven digits, a further .txt or a missing dot all keep
    // the file.
    void staleSaveFilesGoAtStart()
    {
        WriteBytes(m_folder + u".cartwyn-memo-0123abcd.tmp"_qs, "half a note");
        WriteBytes(m_folder + u".cartwyn-memo-ffffffff.tmp"_qs, "");
        // Look-alikes are the user's and stay.
        const QStringList kept{u".cartwyn-memo-0123ABCD.tmp"_qs,
                               u".cartwyn-memo-0123abc.tmp"_qs,
                               u".cartwyn-memo-0123abcd.tmp.txt"_qs,
                               u"a.txt"_qs,
                               u"a.txt.AbCdEf"_qs,
                               u"cartwyn-memo-0123abcd.tmp"_qs};
        for (const QString &name : kept)
            WriteBytes(m_folder + name, "mine");
        // A directory with a matching name is not removed (checked after Load).
        QVERIFY(QDir().mkpath(m_folder + u".cartwyn-memo-deadbeef.tmp"_qs));
        QVERIFY(IsMemoTempName(u".cartwyn-memo-0123abcd.tmp"_qs));

        MemoBook book(m_folder);
        book.Load();
        QStringList sorted = kept;
        sorted.sort();
        QCOMPARE(FilesIn(m_folder), sorted);
        QVERIFY(QFileInfo(m_folder + u".cartwyn-memo-deadbeef.tmp"_qs).isDir());
        // Sorted by title, the dot-prefixed look-alike comes before "a", so Open(1) is a.txt.
        QCOMPARE(book.Rows().size(), 2); // a.txt and the look-alike ending in .txt
        // Saving leaves no temporary file behind.
        book.Open(1);
        book.SetContent(u"x"_qs);
        QCOMPARE(book.Save(), MemoBook::SaveResult::Saved);
        // The save's own temporary file is gone afterwards, so the listing matches the one before
        // saving.
        QCOMPARE(FilesIn(m_folder), sorted);
    }

    // After row r is deleted, the row now at r is selected, or the new last row when r was last.
    // For example, deleting row 2 of three selects row 1.
    void clearSelectsTheNeighbour_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("first") << 0 << 0 << QStringList{u"b"_qs, u"c"_qs};
        QTest::newRow("middle") << 1 << 1 << QStringList{u"a"_qs, u"c"_qs};
        QTest::newRow("last") << 2 << 1 << QStringList{u"a"_qs, u"b"_qs};
    }
    void clearSelectsTheNeighbour()
    {
        QFETCH(int, row);
        QFETCH(int, selected);
        QFETCH(QStringList, left);
        for (const char *n : {"a", "b", "c"})
            WriteBytes(m_folder + QString::fromLatin1(n) + u".txt"_qs, n);
        MemoBook book(m_folder);
        book.Load();
        book.Open(row);
        QVERIFY(book.CanClear());
        QCOMPARE(book.Clear(), MemoBook::ClearResult::Deleted);
        QCOMPARE(book.Selected(), selected);
        QVERIFY(book.Title().isEmpty());
        QVERIFY(book.Content().isEmpty());
        QVERIFY(book.ButtonsEnabled());
        // The neighbour is selected, not open: a second clear leaves it.
        QVERIFY(!book.CanClear());
        QCOMPARE(book.Clear(), MemoBook::ClearResult::Nothing);
        QCOMPARE(book.Rows().size(), 2);
        QStringList titles;
        for (const MemoEntry &e : book.Rows())
            titles << e.title;
        QCOMPARE(titles, left);
        for (QString &t : left)
            t += u".txt"_qs;
        QCOMPARE(FilesIn(m_folder), left);
        // The fields are empty, so saving the neighbour is refused.
        QCOMPARE(book.Save(), MemoBook::SaveResult::EmptyTitle);
    }

    // Clearing the only note deletes its file, sets the selection to -1 and disables the buttons.
    // A further Clear on the empty list changes nothing.
    void clearingTheLastNoteDisablesTheButtons()
    {
        WriteBytes(m_folder + u"only.txt"_qs, "x");
        MemoBook book(m_folder);
        book.Load();
        book.Open(0);
        QVERIFY(book.ButtonsEnabled());
        book.Clear();
        QVERIFY(book.Rows().isEmpty());
        QCOMPARE(book.Selected(), -1);
        QVERIFY(!book.ButtonsEnabled());
        QVERIFY(FilesIn(m_folder).isEmpty());
        book.Clear(); // an empty list: still nothing, still disabled
        QVERIFY(!book.ButtonsEnabled());
    }

    // SetTitle renames the row at once but the file only on Save. The row's path then follows the
    // new file name.
    void titleChangeShowsInTheRowAndRenamesOnSave()
    {
        WriteBytes(m_folder + u"old.txt"_qs, "body");
        MemoBook book(m_folder);
        book.Load();
        book.Open(0);
        QCOMPARE(book.Content(), u"body\n"_qs);
        book.SetTitle(u"新标题"_qs);
        QCOMPARE(book.Rows().first().title, u"新标题"_qs);
        QCOMPARE(FilesIn(m_folder), QStringList{u"old.txt"_qs}); // not before save
        QCOMPARE(book.Save(), MemoBook::SaveResult::Saved);
        QCOMPARE(FilesIn(m_folder), QStringList{u"新标题.txt"_qs});
        QCOMPARE(book.Rows().first().path, m_folder + u"新标题.txt"_qs);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
};

QTEST_GUILESS_MAIN(TestMemo)
#include "tst_memo_store.moc"
