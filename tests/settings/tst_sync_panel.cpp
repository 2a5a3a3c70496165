// The settings page's 同步 section with two real databases in one sync
// folder: a computer reads the other's notes when asked (立即同步), when the
// folder changes (no click) and writes its own changes out a moment after
// they were made, all off the window's thread; the notes page then reads
// again keeping the user's current record and the category being typed; the 同步冲突 list keeps the
// lost value and takes it back.
#include "data/logic/CppSQLite3.h"
#include "data/logic/SchemaUpgrade.h"
#include "organiser/ui/CategoryList.h"
#include "organiser/ui/DlgMemo.h"
#include "organiser/ui/RecordGrid.h"
#include "resources/KestrovaIds.h"
#include "settings/ui/DlgSet.h"
#include "settings/ui/SyncPanel.h"
#include "sync/logic/SyncEngine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

void Exec(const QString &path, const QString &sql)
{
    CppSQLite3DB db;
    db.Open(path);
    db.ExecuteChecked(sql);
    db.Close();
}

int Count(const QString &path, const QString &sql)
{
    CppSQLite3DB db;
    db.Open(path);
    const int n = db.QueryInt(sql);
    db.Close();
    return n;
}

void AddNote(const QString &path, const QString &title, const QString &category = u"默认"_s)
{
    CppSQLite3DB db;
    db.Open(path);
    db.Execute(u"insert into Memo (MemoTime, Title, Content, CategoryName) values "
               u"('2026-12-16', ?, '内容', ?)"_s,
               {title, category});
    db.Close();
}

} // namespace

class TestSyncPanel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_folder;
    QString m_desk;
    QString m_laptop;

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        static int round = 0;
        const QString here = m_dir.filePath(QString::number(++round));
        m_folder = here + u"/Sync"_s;
        QVERIFY(QDir().mkpath(m_folder));
        m_desk = here + u"/desk.db3"_s;
        m_laptop = here + u"/laptop.db3"_s;
        for (const QString &path : {m_desk, m_laptop})
            QCOMPARE(UpgradeSchema(Database(path)).state, SchemaState::Current);
        JoinSyncGroup(Database(m_desk), m_folder, u"台式机"_s);
        JoinSyncGroup(Database(m_laptop), m_folder, u"笔记本"_s);
    }

    void readsAnotherComputersNote()
    {
        AddNote(m_desk, u"来自台式机"_s);
        SyncNow(Database(m_desk)); // the desk computer writes its changes

        Database database(m_laptop);
        QWidget frame;
        frame.resize(920, 680);
        auto *page = new CDlgSet(database, &frame);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        CSyncPanel *panel = page->SyncPanel();
        QVERIFY(panel->isVisible());
        QSignalSpy reload(page, &CDlgSet::SyncChangedRecords);
        QSignalSpy done(panel, &CSyncPanel::synced);
        panel->SyncNowClicked();
        QVERIFY(done.wait(10000));
        QCOMPARE(reload.size(), 1);
        QVERIFY(reload.first().first().toStringList().contains(u"Memo"_s));
        QVERIFY2(panel->StatusLabel()->text().contains(u"1 台其他计算机"_s),
                 qPrintable(panel->StatusLabel()->text()));
        QVERIFY2(panel->StatusLabel()->toolTip().contains(u"台式机"_s),
                 qPrintable(panel->StatusLabel()->toolTip()));
        QVERIFY(panel->SyncButton()->isEnabled());
        QCOMPARE(Count(m_laptop, u"select count(*) from Memo where Title='来自台式机'"_s), 1);
        // Nothing new: no reload.
        panel->SyncNowClicked();
        QVERIFY(done.wait(10000));
        QCOMPARE(reload.size(), 1);
        // The section sits inside the 设置 group, right of the start-up box.
        QVERIFY(panel->geometry().left() >= 290);
        QVERIFY(panel->geometry().bottom() < 88);
        if (qEnvironmentVariableIsSet("SYNC_PANEL_SHOT"))
            frame.grab().save(qEnvironmentVariable("SYNC_PANEL_SHOT"));
    }

    // The desk computer writes into the folder while the laptop's page is
    // up: the laptop reads it with no click, once; and a note made on the
    // laptop goes into the folder by itself.
    void folderChangeAndLocalChangeRunWithoutAClick()
    {
        Database database(m_laptop);
        CDlgSet page(database);
        page.show();
        CSyncPanel *panel = page.SyncPanel();
        QSignalSpy reload(&page, &CDlgSet::SyncChangedRecords);
        QSignalSpy done(panel, &CSyncPanel::synced);
        panel->SyncNowClicked();
        QVERIFY(done.wait(10000));
        const QString self = ReadSyncSettings(database)->computer;
        const QString root = QDir(m_folder).filePath(u"Kestrova-sync"_s);
        QVERIFY2(panel->WatchedFolders().contains(root),
                 qPrintable(panel->WatchedFolders().join(u", "_s)));
        // Its own writes are no news.
        for (const QString &watched : panel->WatchedFolders())
            QVERIFY2(!watched.endsWith(u'/' + self), qPrintable(watched));

        const int runs = int(done.size());
        AddNote(m_desk, u"台式机写入"_s);
        SyncNow(Database(m_desk));
        QTRY_VERIFY_WITH_TIMEOUT(
            Count(m_laptop, u"select count(*) from Memo where Title='台式机写入'"_s) == 1, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(reload.size(), 1, 5000);
        // One run for the burst of files the desk wrote (its log, its state).
        QTest::qWait(CSyncPanel::kFolderSettleMs + 500);
        QVERIFY2(done.size() - runs <= 2, qPrintable(QString::number(done.size() - runs)));

        // A note made here: written into the folder a moment later.
        const QDir own(QDir(root).filePath(self));
        const auto logs = [&] { return own.entryList({u"*.kcs"_s}, QDir::Files).size(); };
        const qsizetype before = logs();
        AddNote(m_laptop, u"笔记本写入"_s);
        QTRY_VERIFY_WITH_TIMEOUT(logs() > before, 15000);
        SyncNow(Database(m_desk));
        QCOMPARE(Count(m_desk, u"select count(*) from Memo where Title='笔记本写入'"_s), 1);
    }

    // The notes page reads what came, the current note stays current and a
    // category being typed in place keeps its text.
    void notesPageKeepsTheUsersPlace()
    {
        for (int i = 0; i < 30; ++i)
            AddNote(m_laptop, u"笔记 %1"_s.arg(i), i % 2 ? u"工作"_s : u"默认"_s);
        Exec(m_laptop, u"insert into CategoryMemo (CategoryName) values ('工作')"_s);
        Database database(m_laptop);
        QWidget host;
        host.resize(920, 700);
        auto *memo = new CDlgMemo(database, &host);
        auto *settings = new CDlgSet(database, &host);
        settings->hide();
        connect(settings, &CDlgSet::SyncChangedRecords, memo, &RecordPage::OnRecordsSynced);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        RecordGrid *grid = memo->Grid();
        QTRY_VERIFY_WITH_TIMEOUT(!grid->Loading() && grid->RecordCount() == 30, 10000);
        QVERIFY(grid->MakeCurrent(12));
        const QString current = grid->RowId(12);
        CategoryList *list = memo->Categories();
        int work = -1;
        for (int row = 0; row < list->GetItemCount(); ++row)
            if (list->GetItemText(row, 0) == u"工作"_s)
                work = row;
        QVERIFY(work >= 0);
        // The user starts typing a new category on the add entry "+".
        list->selectRow(list->GetItemCount() - 1);
        list->BeginEdit();
        QVERIFY(list->Editor());
        list->Editor()->setText(u"旅行"_s);
        static_cast<void>(work);

        AddNote(m_desk, u"台式机的笔记"_s);
        Exec(m_desk, u"insert into CategoryMemo (CategoryName) values ('家庭')"_s);
        SyncNow(Database(m_desk));
        QSignalSpy reloaded(grid, &RecordGrid::loaded);
        settings->SyncPanel()->SyncNowClicked();
        QVERIFY(reloaded.wait(15000));
        QCOMPARE(grid->RecordCount(), 31);
        // A plain read would make the first row current.
        QCOMPARE(grid->RowId(grid->CurrentRow()), current);
        // The edit in place goes on; the list is read once it ends.
        QVERIFY(list->Editor());
        QCOMPARE(list->Editor()->text(), u"旅行"_s);
        list->EndEdit();
        QStringList names;
        for (int row = 0; row < list->GetItemCount(); ++row)
            names.append(list->GetItemText(row, 0));
        QVERIFY2(names.contains(u"旅行"_s) && names.contains(u"家庭"_s) &&
                     names.contains(u"工作"_s),
                 qPrintable(names.join(u", "_s)));
    }

    // A note's edit dialog is open while a sync brings a note and the page
    // reads again: what the user typed stays, and saving writes it to the
    // note the dialog was opened for.
    void editDialogKeepsItsInputThroughASync()
    {
        for (int i = 0; i < 5; ++i)
            AddNote(m_laptop, u"笔记 %1"_s.arg(i));
        Database database(m_laptop);
        QWidget host;
        host.resize(920, 700);
        auto *memo = new CDlgMemo(database, &host);
        auto *settings = new CDlgSet(database, &host);
        settings->hide();
        connect(settings, &CDlgSet::SyncChangedRecords, memo, &RecordPage::OnRecordsSynced);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        RecordGrid *grid = memo->Grid();
        QTRY_VERIFY_WITH_TIMEOUT(!grid->Loading() && grid->RecordCount() == 5, 10000);
        const QString id = grid->RowId(3);
        AddNote(m_desk, u"台式机的笔记"_s);
        SyncNow(Database(m_desk));

        bool checked = false;
        auto *poll = new QTimer(&host);
        poll->setInterval(20);
        connect(poll, &QTimer::timeout, &host, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll->stop();
            const auto close = qScopeGuard([dialog] {
                if (dialog->isVisible())
                    dialog->reject();
            });
            auto *title = dialog->findChild<QLineEdit *>(QString::number(kid::IDC_MEMO_TITLE));
            QVERIFY(title);
            title->setText(u"改过的标题"_s);
            QSignalSpy reloaded(grid, &RecordGrid::loaded);
            settings->SyncPanel()->SyncNowClicked();
            QVERIFY(reloaded.wait(15000));
            QCOMPARE(grid->RecordCount(), 6);
            QCOMPARE(title->text(), u"改过的标题"_s);
            QVERIFY(dialog->isVisible());
            auto *save = dialog->findChild<QAbstractButton *>(QString::number(kid::IDC_REC_SAVE));
            QVERIFY(save);
            save->click();
            checked = true;
        });
        poll->start();
        grid->EditRow(3);
        QVERIFY(checked);
        QCOMPARE(
            Count(m_laptop, u"select count(*) from Memo where Title='改过的标题' and ID="_s + id),
            1);
        QCOMPARE(Count(m_laptop, u"select count(*) from Memo where Title='台式机的笔记'"_s), 1);
    }

    // Both computers change one note apart: each ends with the same winner,
    // the lost value is listed under 同步冲突 on both, and 取回 writes it back.
    void conflictIsListedAndTakenBack()
    {
        AddNote(m_desk, u"原来"_s);
        SyncNow(Database(m_desk));
        SyncNow(Database(m_laptop));
        QCOMPARE(Count(m_laptop, u"select count(*) from Memo where Title='原来'"_s), 1);
        Exec(m_desk, u"update Memo set Title='台式机改的' where Title='原来'"_s);
        Exec(m_laptop, u"update Memo set Title='笔记本改的' where Title='原来'"_s);
        SyncNow(Database(m_desk));

        Database database(m_laptop);
        CDlgSet page(database);
        page.show();
        CSyncPanel *panel = page.SyncPanel();
        QSignalSpy done(panel, &CSyncPanel::synced);
        panel->SyncNowClicked();
        QVERIFY(done.wait(10000));
        SyncNow(Database(m_desk));
        const auto title = [](const QString &path) {
            CppSQLite3DB db;
            db.Open(path);
            CppSQLite3Query q = db.Query(u"select Title from Memo"_s);
            const QString t = q.ColumnText(0);
            q.Finalize();
            db.Close();
            return t;
        };
        const QString winner = title(m_laptop);
        QCOMPARE(title(m_desk), winner);
        const QString loser = winner == u"台式机改的"_s ? u"笔记本改的"_s : u"台式机改的"_s;

        // The dialog, opened from the section with the keyboard's click.
        QTimer::singleShot(0, panel, [&] {
            QWidget *dialog = panel->SettingsDialog();
            QVERIFY(dialog);
            // Closed whatever happens, so a failure ends the test.
            const auto close = qScopeGuard([dialog] { static_cast<QDialog *>(dialog)->reject(); });
            QTreeWidget *conflicts = panel->ConflictList();
            QTRY_VERIFY(conflicts->topLevelItemCount() >= 1);
            QTreeWidgetItem *row = nullptr;
            for (int i = 0; i < conflicts->topLevelItemCount(); ++i)
                if (conflicts->topLevelItem(i)->text(3) == loser)
                    row = conflicts->topLevelItem(i);
            QVERIFY2(row, qPrintable(loser));
            // The folder and name fields keep what the user typed through a run.
            QLineEdit *name = nullptr;
            for (QLineEdit *e : dialog->findChildren<QLineEdit *>())
                if (e->accessibleName() == u"本机名称"_s)
                    name = e;
            QVERIFY(name);
            name->setText(u"正在输入"_s);
            conflicts->setCurrentItem(row);
            QSignalSpy ran(panel, &CSyncPanel::synced);
            panel->SyncNowClicked();
            QVERIFY(ran.wait(10000));
            QCOMPARE(name->text(), u"正在输入"_s);
            QCOMPARE(conflicts->currentItem()->text(3), loser);
            QPushButton *takeBack = nullptr;
            for (QPushButton *b : dialog->findChildren<QPushButton *>())
                if (b->text() == u"取回所选的值"_s)
                    takeBack = b;
            QVERIFY(takeBack);
            QTest::mouseClick(takeBack, Qt::LeftButton);
            QVERIFY(ran.wait(10000));
        });
        panel->OpenSettings();
        QCOMPARE(title(m_laptop), loser);
        SyncNow(Database(m_desk));
        QCOMPARE(title(m_desk), loser);
    }
};

QTEST_MAIN(TestSyncPanel)
#include "tst_sync_panel.moc"
