/*
 * Checks the settings page CDlgSet in-process: its controls and look, backing up into a folder,
 * restoring from a chosen file or from an automatic backup, the autostart box and the browse
 * buttons. Controls are found by object names made from their resource ids. Every message box or
 * file chooser the page opens is answered by a 5 ms timer in Answering or Choosing, which keeps
 * running inside the modal dialog's own event loop. One Database, on a path in a folder whose name
 * holds Chinese and a space, is opened in initTestCase and shared by all cases, while init
 * rebuilds that file and removes the autostart entry before each case. XDG_CONFIG_HOME is pointed
 * at the temporary folder first, so autostart entries are written only there.
 */
#include "SettingsFixture.h"
#include "common/FileDialogs.h"
#include "data/logic/Database.h"
#include "platform/PrivateProfile.h"
#include "resources/KestrovaIds.h"
#include "settings/logic/AutoBackup.h"
#include "settings/logic/Autostart.h"
#include "settings/logic/BackupRestore.h"
#include "settings/ui/DlgSet.h"
#include "skin/ui/GdipButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <optional>

using fixture::Entries;
using fixture::ReadAll;

namespace {

// Records what one message box showed, captured before its button is clicked.
struct Shown
{
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon;
};

// Runs `action` and answers each message box it opens, in turn, with the
// given buttons (OK once they run out). Reports what every box showed.
QList<Shown> Answering(const std::function<void()> &action,
                       QList<QMessageBox::StandardButton> answers = {})
{
    QList<Shown> shown;
    QTimer timer;
    // Polls every 5 ms; a modal box runs its own event loop, which still delivers this timer's
    // events, so the lambda can find and answer the box while action() is blocked inside it.
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Ticks that find no modal box, or one not yet visible, do nothing, so the timer simply
        // waits for each box in turn.
        if (!box || !box->isVisible())
            return;
        shown.append({box->windowTitle(), box->text(), box->standardButtons(), box->icon()});
        // Answers are taken from the front, one per box; once none are left, Ok is clicked.
        const auto answer = answers.isEmpty() ? QMessageBox::Ok : answers.takeFirst();
        box->button(answer)->click();
    });
    // Started before action so that the first box is answered as soon as it appears; the timer
    // stops when this function returns.
    timer.start();
    action();
    return shown;
}

// Keeps just the texts, in the order the boxes appeared, for comparing whole lists.
QStringList Texts(const QList<Shown> &shown)
{
    QStringList texts;
    for (const Shown &s : shown)
        texts << s.text;
    return texts;
}

// Picks `path` in the file chooser that `action` opens.
void Choosing(const QString &path, const std::function<void()> &action)
{
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Uses the same polling as Answering, here for the file chooser, which is handed the path
        // through testdialogs::ChooseFile.
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        testdialogs::ChooseFile(dialog, path);
    });
    timer.start();
    action();
}

} // namespace

class TestDlgSet : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db;
    // One Database serves the whole run; it is made once its folder exists, and every page gets it
    // by reference.
    std::optional<Database> m_database;
    QString m_config;

    QString Path(const QString &name) const { return m_dir.filePath(name); }
    // Creates the folder, parents included, before returning its path; a folder that already
    // exists is kept.
    QString Folder(const QString &name) const
    {
        QDir().mkpath(Path(name));
        return Path(name);
    }
    template <typename T> static T *Find(QWidget *page, int id)
    {
        // Controls are named by their resource id in decimal, so the id alone finds them.
        return page->findChild<T *>(QString::number(id));
    }
    // Lies under the XDG_CONFIG_HOME set in initTestCase.
    QString Entry() const { return m_config + QStringLiteral("/autostart/Kestrova.desktop"); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_config = Path(QStringLiteral("config"));
        // Set before any page exists, so the autostart entry is read from and written to the
        // temporary config.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config));
        // The database folder's name holds Chinese and a space, covering paths that need quoting
        // or encoding.
        m_db = Path(QStringLiteral("程序 目录/Kestrova.db3"));
        QDir().mkpath(QFileInfo(m_db).absolutePath());
        m_database.emplace(m_db);
    }
    void init()
    {
        // Each case starts from a rebuilt database and no autostart entry, so earlier cases cannot
        // change what later ones see.
        fixture::MakeDatabase(m_db, QStringLiteral("current"));
        QFile::remove(Entry());
    }

    void controls_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("text");
        // Each row pairs a control id with its exact expected class and its text; the edits and
        // buttons have no text to check.
        QTest::newRow("1024") << kid::IDC_SET_CHECK_AUTOSTART << "QCheckBox"
                              << QStringLiteral("开机启动本软件");
        QTest::newRow("1075") << kid::IDC_SET_STATIC_BACKUP_PATH << "QLabel"
                              << QStringLiteral("请选择备份路径");
        QTest::newRow("1067") << kid::IDC_SET_EDIT_BACKUP_FOLDER << "BrowseEdit" << QString();
        QTest::newRow("1001") << kid::IDC_SET_BUTTON_BACKUP << "CGdipButton" << QString();
        QTest::newRow("1076")
            << kid::IDC_SET_STATIC_BACKUP_TIP << "QLabel"
            << QStringLiteral(
                   "提示：建议将数据备份到U盘或者其他移动存储设备，不要将数据备份到C盘。");
        QTest::newRow("1077") << kid::IDC_SET_STATIC_RESTORE_FILE << "QLabel"
                              << QStringLiteral("请选择备份数据");
        QTest::newRow("1068") << kid::IDC_SET_EDIT_RESTORE_FILE << "BrowseEdit" << QString();
        QTest::newRow("1005") << kid::IDC_SET_BUTTON_RESTORE << "CGdipButton" << QString();
        QTest::newRow("1078") << kid::IDC_SET_STATIC_RESTORE_WARN << "QLabel"
                              << QStringLiteral("注意：恢复数据将覆盖当前数据");
    }
    void controls()
    {
        QFETCH(int, id);
        QFETCH(QString, className);
        QFETCH(QString, text);
        QWidget frame;
        frame.resize(920, 680);
        auto *page = new CDlgSet(*m_database, &frame);
        QWidget *w = Find<QWidget>(page, id);
        QVERIFY(w);
        // The class name is compared exactly, so a subclass of QLabel or QLineEdit with a
        // different name would not pass.
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), className);
        // The control must have a width and lie wholly inside the page.
        QVERIFY(w->geometry().width() > 0 && page->rect().contains(w->geometry()));
        if (auto *label = qobject_cast<QLabel *>(w))
            QCOMPARE(label->text(), text);
        if (auto *box = qobject_cast<QCheckBox *>(w))
            QCOMPARE(box->text(), text);
        // A BrowseEdit is a QLineEdit here: it starts empty and carries a child tool button named
        // browse with an icon.
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            QVERIFY(edit->text().isEmpty());
            auto *browse = edit->findChild<QToolButton *>(QStringLiteral("browse"));
            QVERIFY(browse);
            QVERIFY(!browse->icon().isNull());
        }
        if (auto *button = qobject_cast<CGdipButton *>(w)) {
            QCOMPARE(button->size(), QSize(63, 24)); // the 62x23 picture plus one
            // The button's standard picture must already be prepared, not null.
            QVERIFY(!button->Prepared(CGdipButton::Picture::Standard).isNull());
        }
    }

    void pagePlacementAndLook()
    {
        QWidget frame;
        frame.resize(920, 680);
        auto *page = new CDlgSet(*m_database, &frame);
        // The page's name is its dialog id; inside a 920 by 680 frame it sits at (1, 96) and
        // measures 918 by 583.
        QCOMPARE(page->objectName(), QStringLiteral("153"));
        QCOMPARE(page->geometry(), QRect(1, 96, 918, 583));
        QStringList groups;
        // Group titles are listed in the order findChildren returns them.
        for (auto *g : page->findChildren<QGroupBox *>())
            groups << g->title();
        QCOMPARE(groups, (QStringList{QStringLiteral("设置"), QStringLiteral("数据备份"),
                                      QStringLiteral("数据恢复"),
                                      QStringLiteral("自动备份（每天第一次启动和退出时）")}));
        const QImage image = page->grab().toImage();
        // Two pixels of the grabbed page, near the top-left and near the bottom-right corners,
        // must have the background colour.
        QCOMPARE(image.pixelColor(5, 5), QColor(218, 225, 230));
        QCOMPARE(image.pixelColor(910, 575), QColor(218, 225, 230));
        QCOMPARE(page->font().family(), QStringLiteral("宋体"));
    }

    void backup_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("written");
        // A plain file given as the folder must get the same notice as a missing folder.
        const QString file = Path(QStringLiteral("a file"));
        fixture::WriteAll(file, "x");
        QTest::newRow("empty") << QString() << QStringLiteral("请选择路径") << false;
        QTest::newRow("missing") << Path(QStringLiteral("gone"))
                                 << QStringLiteral("老大，文件夹不存啊，点右边的那个图标选个吧！")
                                 << false;
        QTest::newRow("a file") << file
                                << QStringLiteral("老大，文件夹不存啊，点右边的那个图标选个吧！")
                                << false;
        QTest::newRow("folder") << Folder(QStringLiteral("backups")) << QStringLiteral("备份成功")
                                << true;
        // The trailing-slash row checks that the path in the notice still has a single separator
        // before the file name.
        QTest::newRow("chinese, spaces, trailing slash")
            << Folder(QStringLiteral("U盘 备份")) + u'/' << QStringLiteral("备份成功") << true;
    }
    void backup()
    {
        QFETCH(QString, folder);
        QFETCH(QString, message);
        QFETCH(bool, written);
        // Entries are read only for an existing folder; the empty, missing and file rows have
        // nothing to count.
        const QStringList before = QFileInfo(folder).isDir() ? Entries(folder) : QStringList();
        CDlgSet page(*m_database);
        Find<QLineEdit>(&page, kid::IDC_SET_EDIT_BACKUP_FOLDER)->setText(folder);
        const QList<Shown> shown = Answering([&] {
            QTest::mouseClick(Find<CGdipButton>(&page, kid::IDC_SET_BUTTON_BACKUP), Qt::LeftButton);
        });
        // Every row shows exactly one box, titled 提示 with only Ok; for the failing rows its text
        // is the whole check.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().title, QStringLiteral("提示"));
        QCOMPARE(shown.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        if (!written) {
            QCOMPARE(Texts(shown), QStringList{message});
            return;
        }
        const QStringList after = Entries(folder);
        // Exactly one new file appears, its name being fourteen digits plus .data, such as
        // 20260101000000.data.
        QCOMPARE(after.size(), before.size() + 1);
        // In the expected text, cleanPath collapses the doubled slash the trailing-slash row would
        // give, so the notice must show the path with single separators in native form.
        const QString name = after.last();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{14}\\.data$")).match(name).hasMatch(),
                 qPrintable(name));
        // The notice names the file it wrote, in full.
        QCOMPARE(Texts(shown), QStringList{message + u"\n备份文件："_qs +
                                           QDir::toNativeSeparators(
                                               QDir::cleanPath(QDir(folder).filePath(name)))});
        // The new file holds the same bytes as the live database.
        QCOMPARE(ReadAll(QDir(folder).filePath(name)), ReadAll(m_db));
    }

    // Every name the click can take is already there: the copy fails with a
    // clear notice and the earlier backups stay as they were.
    void backupSameSecondKeepsEarlier()
    {
        const QString folder = Folder(QStringLiteral("same second"));
        const QDateTime now = QDateTime::currentDateTime();
        // BackupFilePath gives the name for each second from one before now to nine after, eleven
        // files in all, each holding earlier.
        for (int s = -1; s < 10; ++s)
            fixture::WriteAll(BackupFilePath(folder, now.addSecs(s)), "earlier");
        const QStringList before = Entries(folder);
        CDlgSet page(*m_database);
        Find<QLineEdit>(&page, kid::IDC_SET_EDIT_BACKUP_FOLDER)->setText(folder);
        const QList<Shown> shown = Answering([&] {
            QTest::mouseClick(Find<CGdipButton>(&page, kid::IDC_SET_BUTTON_BACKUP), Qt::LeftButton);
        });
        // The notice is the text the page builds for a copy that failed because its target exists,
        // with EEXIST.
        QCOMPARE(Texts(shown), QStringList{BackupFailureText({CopyError::TargetExists, EEXIST})});
        QCOMPARE(shown.first().title, QStringLiteral("提示"));
        // The folder lists the same names and every file still holds earlier, so no backup was
        // overwritten.
        QCOMPARE(Entries(folder), before);
        for (const QString &name : before)
            QCOMPARE(ReadAll(QDir(folder).filePath(name)), QByteArray("earlier"));
    }

    void restore_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("restored");
        // A text file, a database with only Memo and one with only AddressBook must all be refused
        // as backups.
        const QString text = Path(QStringLiteral("文本 notes.data"));
        fixture::WriteAll(text, "just some text\n");
        const QString noAddressBook = Path(QStringLiteral("no addressbook.data"));
        fixture::MakeDatabaseWith(noAddressBook, {QStringLiteral("CREATE TABLE Memo(ID INTEGER)")});
        // Another program's database with a contacts table is no backup.
        const QString onlyAddressBook = Path(QStringLiteral("只有 通讯录.data"));
        fixture::MakeDatabaseWith(
            onlyAddressBook, {QStringLiteral("CREATE TABLE AddressBook(ID INTEGER, Name TEXT)"),
                              QStringLiteral("INSERT INTO AddressBook VALUES(7, 'foreign')")});
        const QString backup = Path(QStringLiteral("备份 文件.data"));
        // A proper backup made by the fixture, used for the cancel and ok rows.
        fixture::MakeDatabase(backup, QStringLiteral("restored"));
        const QString confirm = QStringLiteral("您确定要还原吗？");
        using Answers = QList<QMessageBox::StandardButton>;

        QTest::newRow("empty") << QString() << Answers{}
                               << QStringList{QStringLiteral("请选择路径")} << false;
        QTest::newRow("missing") << Path(QStringLiteral("gone.data")) << Answers{}
                                 << QStringList{QStringLiteral(
                                        "老大，文件不存啊，点右边的那个图标选个吧！")}
                                 << false;
        QTest::newRow("text file")
            << text << Answers{}
            << QStringList{QStringLiteral("不是备份文件，点右边的那个图标重新选个吧！")} << false;
        QTest::newRow("no AddressBook")
            << noAddressBook << Answers{}
            << QStringList{QStringLiteral("不是备份文件，点右边的那个图标重新选个吧！")} << false;
        QTest::newRow("only AddressBook")
            << onlyAddressBook << Answers{}
            << QStringList{QStringLiteral("不是备份文件，点右边的那个图标重新选个吧！")} << false;
        QTest::newRow("cancel") << backup << Answers{QMessageBox::Cancel} << QStringList{confirm}
                                << false;
        // The success text names the safety copy after "还原成功".
        QTest::newRow("ok") << backup << Answers{QMessageBox::Ok}
                            << QStringList{confirm, QStringLiteral("还原成功")} << true;
    }
    void restore()
    {
        QFETCH(QString, file);
        QFETCH(QList<QMessageBox::StandardButton>, answers);
        QFETCH(QStringList, messages);
        QFETCH(bool, restored);
        // The bytes and a dump of the live database, and the bytes of the chosen file, are kept to
        // check afterwards what changed.
        const QByteArray old = ReadAll(m_db);
        const QString oldDump = fixture::Dump(m_db);
        const QByteArray chosen = QFileInfo(file).isFile() ? ReadAll(file) : QByteArray();
        const QString folder = QFileInfo(m_db).absolutePath();
        CDlgSet page(*m_database);
        QSignalSpy restoredSignal(&page, &CDlgSet::DatabaseRestored);
        Find<QLineEdit>(&page, kid::IDC_SET_EDIT_RESTORE_FILE)->setText(file);
        const QList<Shown> shown = Answering(
            [&] {
                QTest::mouseClick(Find<CGdipButton>(&page, kid::IDC_SET_BUTTON_RESTORE),
                                  Qt::LeftButton);
            },
            answers);
        QStringList expected = messages;
        QString kept;
        // On success the old database is kept beside the new one as Kestrova.db3.还原前-<suffix>.bak;
        // exactly one such file must exist, and its full path is appended to the success text
        // after a newline.
        if (restored) {
            const QStringList copies =
                QDir(folder).entryList({QStringLiteral("Kestrova.db3.还原前-*.bak")}, QDir::Files);
            QCOMPARE(copies.size(), 1);
            kept = QDir(folder).filePath(copies.first());
            expected.last() += QStringLiteral("\n原来的数据已另存为：") + kept;
        }
        QCOMPARE(Texts(shown), expected);
        QCOMPARE(restoredSignal.size(), restored ? 1 : 0);
        // Every box is titled 提示 and has no icon; only the confirmation offers both Ok and Cancel.
        for (const Shown &s : shown) {
            QCOMPARE(s.title, QStringLiteral("提示"));
            QCOMPARE(s.icon, QMessageBox::NoIcon);
            const bool isConfirm = s.text == QStringLiteral("您确定要还原吗？");
            QCOMPARE(s.buttons, isConfirm ? QMessageBox::Ok | QMessageBox::Cancel
                                          : QMessageBox::StandardButtons(QMessageBox::Ok));
        }
        if (restored) {
            // After a restore, the live database dumps like the chosen file and the safety copy
            // dumps like the old database; the copy is then removed, so the folder check below and
            // the later rows find only Kestrova.db3.
            QCOMPARE(fixture::Dump(m_db), fixture::Dump(file));
            QCOMPARE(fixture::Dump(kept), oldDump);
            QVERIFY(QFile::remove(kept));
        } else {
            // Any refusal or cancel leaves the live file unchanged, byte for byte.
            QCOMPARE(ReadAll(m_db), old);
        }
        if (!chosen.isEmpty())
            QCOMPARE(ReadAll(file), chosen); // the check only reads
        // No safety copy or other file is left in the database folder.
        QCOMPARE(Entries(folder), QStringList{QStringLiteral("Kestrova.db3")});
    }

    // Another program in the middle of a write: the page says so, nothing
    // changes, and no page is told to reload.
    void restoreWhileAnotherProgramWrites()
    {
        const QString backup = Path(QStringLiteral("while writing.data"));
        fixture::MakeDatabase(backup, QStringLiteral("backup while writing"));
        CppSQLite3DB writer;
        writer.Open(m_db);
        // BEGIN IMMEDIATE takes SQLite's write lock on the live file and holds it, with an
        // uncommitted row, while the page tries to restore.
        QCOMPARE(writer.Execute(QStringLiteral("BEGIN IMMEDIATE")), 0);
        QCOMPARE(writer.Execute(QStringLiteral("INSERT INTO AddressBook(Name) VALUES('writer')")),
                 0);

        CDlgSet page(*m_database);
        QSignalSpy restoredSignal(&page, &CDlgSet::DatabaseRestored);
        Find<QLineEdit>(&page, kid::IDC_SET_EDIT_RESTORE_FILE)->setText(backup);
        const QList<Shown> shown = Answering([&] {
            QTest::mouseClick(Find<CGdipButton>(&page, kid::IDC_SET_BUTTON_RESTORE),
                              Qt::LeftButton);
        });
        // The restore is confirmed, then fails with the busy notice, and DatabaseRestored is not
        // emitted.
        QCOMPARE(Texts(shown),
                 (QStringList{QStringLiteral("您确定要还原吗？"),
                              QStringLiteral("还原失败：数据文件正被其他程序使用，请关闭它后再试。"
                                             "当前数据没有改动。")}));
        QCOMPARE(shown.last().title, QStringLiteral("提示"));
        QCOMPARE(restoredSignal.size(), 0);

        // Once the writer commits, its row is in the file and nothing from the backup is, so the
        // restore wrote nothing.
        QCOMPARE(writer.Execute(QStringLiteral("COMMIT")), 0);
        writer.Close();
        CppSQLite3DB check;
        check.Open(m_db);
        QCOMPARE(
            check.QueryInt(QStringLiteral("SELECT count(*) FROM AddressBook WHERE Name='writer'")),
            1);
        QCOMPARE(check.QueryInt(QStringLiteral("SELECT count(*) FROM AddressBook WHERE Name=?"),
                                {QStringLiteral("backup while writing")}),
                 0);
        // No safety copy is left after the failed attempt.
        QCOMPARE(Entries(QFileInfo(m_db).absolutePath()),
                 QStringList{QStringLiteral("Kestrova.db3")});
    }

    void autostartShownAtSetUp_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("checked");
        QTest::newRow("absent") << QByteArray() << false;
        // An entry file that is present and not hidden checks the box, whichever program it
        // starts; a hidden entry, or a file that is not a desktop entry, does not.
        QTest::newRow("ours") << AutostartEntry(QStringLiteral("/opt/k")) << true;
        QTest::newRow("another program")
            << QByteArray("[Desktop Entry]\nType=Application\nExec=/usr/bin/x\n") << true;
        QTest::newRow("hidden") << QByteArray(
                                       "[Desktop Entry]\nType=Application\nExec=k\nHidden=true\n")
                                << false;
        QTest::newRow("garbage") << QByteArray("garbage\n") << false;
    }
    void autostartShownAtSetUp()
    {
        QFETCH(QByteArray, entry);
        QFETCH(bool, checked);
        // No file is written for the absent row; init has already removed any entry.
        if (!entry.isEmpty()) {
            QDir().mkpath(QFileInfo(Entry()).absolutePath());
            fixture::WriteAll(Entry(), entry);
        }
        CDlgSet page(*m_database);
        QCOMPARE(Find<QCheckBox>(&page, kid::IDC_SET_CHECK_AUTOSTART)->isChecked(), checked);
    }

    void autostartClicks()
    {
        // An entry for another program is present at first, so the box starts checked.
        fixture::WriteAll(Entry(), "[Desktop Entry]\nType=Application\nExec=/usr/bin/other\n");
        CDlgSet page(*m_database);
        auto *box = Find<QCheckBox>(&page, kid::IDC_SET_CHECK_AUTOSTART);
        QVERIFY(box->isChecked());
        // Four clicks: the first, switching off, removes the entry, the second writes this
        // program's own entry, and the last two switch off and on again; no box is shown for any
        // of them.
        const QList<Shown> shown = Answering([&] {
            box->click(); // uncheck: the other program's entry goes
            QVERIFY(!QFileInfo::exists(Entry()));
            box->click(); // check: ours is written
            box->click();
            box->click();
        });
        QVERIFY(shown.isEmpty());
        QVERIFY(box->isChecked());
        // The autostart folder ends with just one entry, whose content is what AutostartEntry
        // gives for the running binary's folder.
        QCOMPARE(Entries(QFileInfo(Entry()).absolutePath()),
                 QStringList{QStringLiteral("Kestrova.desktop")});
        QCOMPARE(ReadAll(Entry()), AutostartEntry(QCoreApplication::applicationDirPath()));
    }

    void autostartFailureIsSilent()
    {
        const QString blocker = Path(QStringLiteral("blocker"));
        fixture::WriteAll(blocker, "x");
        // XDG_CONFIG_HOME now names a plain file, so no autostart folder can be made under it; it
        // is set back right after the click.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker));
        CDlgSet page(*m_database);
        auto *box = Find<QCheckBox>(&page, kid::IDC_SET_CHECK_AUTOSTART);
        const QList<Shown> shown = Answering([&] { box->click(); });
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config));
        QVERIFY(shown.isEmpty());
        QVERIFY(box->isChecked()); // the box keeps what the user chose
        // The file in the way is left untouched.
        QCOMPARE(ReadAll(blocker), QByteArray("x"));
    }

    // The automatic backups are listed newest first with date and size, in
    // the folder shown; 还原 takes the chosen one back through the restore,
    // which keeps a safety copy; the count kept goes to the settings file.
    void autoBackupsListedAndRestored()
    {
        // The folder is emptied first, so only the two backups made here are listed.
        const QString folder = AutoBackupFolder(m_db);
        QDir(folder).removeRecursively();
        // Backups for 2026-12-15 08:00 and 2026-12-16 09:05:07; the row named later is inserted
        // between them, so only the newer backup holds it.
        QVERIFY(MakeAutoBackup(m_db, folder, QDateTime(QDate(2026, 12, 15), QTime(8, 0)), 7).ok);
        {
            CppSQLite3DB db;
            db.Open(m_db);
            db.Execute(QStringLiteral("INSERT INTO AddressBook(Name) VALUES('later');"));
            db.Close();
        }
        QVERIFY(MakeAutoBackup(m_db, folder, QDateTime(QDate(2026, 12, 16), QTime(9, 5, 7)), 7).ok);
        // A file that is not a backup must not appear in the list.
        QVERIFY(fixture::WriteAll(folder + QStringLiteral("/notes.txt"), "not a backup"));

        QWidget frame;
        frame.resize(920, 680);
        auto *page = new CDlgSet(*m_database, &frame);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QVERIFY(page->AutoBackupFolderLabel()->text().endsWith(QDir::toNativeSeparators(folder)));
        QTreeWidget *list = page->AutoBackupList();
        // The list runs newest first, by the time in column 0; column 1, the size, starts with a
        // digit.
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("2026-12-16 09:05:07"));
        QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("2026-12-15 08:00:00"));
        QVERIFY2(list->topLevelItem(0)->text(1).front().isDigit(),
                 qPrintable(list->topLevelItem(0)->text(1)));
        QCOMPARE(page->AutoBackupKeepBox()->value(), kDefaultAutoBackupKeep);
        if (const QString shots = qEnvironmentVariable("KESTROVA_SHOT_DIR"); !shots.isEmpty())
            page->grab().save(shots + QStringLiteral("/settings-auto-backup.png"));

        // The older one, chosen and taken back.
        list->setCurrentItem(list->topLevelItem(1));
        // The first QPushButton child is taken as the restore button, and its text is checked so
        // that any other push button would fail the case.
        auto *restore = page->findChild<QPushButton *>();
        QVERIFY(restore);
        QCOMPARE(restore->text(), QStringLiteral("还原"));
        QSignalSpy restored(page, &CDlgSet::DatabaseRestored);
        // Ok to the confirmation, then the done notice, whose text begins with RestoreDone and
        // goes on from there.
        const QList<Shown> shown = Answering([&] { restore->click(); }, {QMessageBox::Ok});
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].text, settings_text::ConfirmRestore());
        QVERIFY2(shown[1].text.startsWith(settings_text::RestoreDone()), qPrintable(shown[1].text));
        QCOMPARE(restored.count(), 1);
        {
            CppSQLite3DB db;
            db.Open(m_db);
            // The older backup predates the later row, so after restoring it the row is gone.
            QCOMPARE(db.QueryInt(QStringLiteral("select count(*) from AddressBook where "
                                                "Name='later';")),
                     0);
            db.Close();
        }
        // The restore kept one safety copy beside the database.
        const QStringList safety = QFileInfo(m_db).dir().entryList(
            {QStringLiteral("Kestrova.db3.还原前-*.bak")}, QDir::Files);
        QCOMPARE(safety.size(), 1);

        // Cancelled: nothing changes.
        const QByteArray before = ReadAll(m_db);
        // The newer backup is chosen and the restore cancelled, so the file keeps its bytes.
        list->setCurrentItem(list->topLevelItem(0));
        QCOMPARE(Texts(Answering([&] { restore->click(); }, {QMessageBox::Cancel})),
                 QStringList{settings_text::ConfirmRestore()});
        QCOMPARE(ReadAll(m_db), before);

        // The new count is written to the settings file at once and read back here, with 0 as the
        // default.
        page->AutoBackupKeepBox()->setValue(3);
        QCOMPARE(PrivateProfile::GetInt(AutoBackupSection(), AutoBackupKeepKey(), 0,
                                        AutoBackupSettingsFile(m_db)),
                 3);
        // The settings file and the safety copies are removed so that later cases start without
        // them.
        QFile::remove(AutoBackupSettingsFile(m_db));
        for (const QString &s : safety)
            QFile::remove(QFileInfo(m_db).dir().filePath(s));
    }

    void browseFillsFields()
    {
        const QString folder = Folder(QStringLiteral("选 一个 folder"));
        const QString file = Path(QStringLiteral("选 一个 folder/20260101000000.data"));
        fixture::WriteAll(file, "x");
        CDlgSet page(*m_database);
        auto *folderEdit = Find<QLineEdit>(&page, kid::IDC_SET_EDIT_BACKUP_FOLDER);
        auto *fileEdit = Find<QLineEdit>(&page, kid::IDC_SET_EDIT_RESTORE_FILE);
        // Clicking a browse button opens a chooser; the chosen folder, and then the chosen file,
        // ends up in its field exactly as given.
        Choosing(folder, [&] {
            QTest::mouseClick(folderEdit->findChild<QToolButton *>(QStringLiteral("browse")),
                              Qt::LeftButton);
        });
        QCOMPARE(folderEdit->text(), folder);
        Choosing(file, [&] {
            QTest::mouseClick(fileEdit->findChild<QToolButton *>(QStringLiteral("browse")),
                              Qt::LeftButton);
        });
        QCOMPARE(fileEdit->text(), file);
    }
};

QTEST_MAIN(TestDlgSet)
#include "tst_settings_page.moc"
