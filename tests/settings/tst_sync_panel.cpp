// The settings page's 同步 section: a computer in a sync group reads a note
// another computer made when asked (立即同步), off the window's thread, and
// tells the pages to read again; the page keeps its layout.
#include "data/logic/CppSQLite3.h"
#include "data/logic/SchemaUpgrade.h"
#include "settings/ui/DlgSet.h"
#include "settings/ui/SyncPanel.h"
#include "sync/logic/SyncEngine.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSyncPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAnotherComputersNote()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(u"Sync"_s);
        QDir().mkpath(folder);
        const QString desk = dir.filePath(u"desk.db3"_s);
        const QString laptop = dir.filePath(u"laptop.db3"_s);
        for (const QString &path : {desk, laptop})
            QCOMPARE(UpgradeSchema(Database(path)).state, SchemaState::Current);
        JoinSyncGroup(Database(desk), folder, u"台式机"_s);
        JoinSyncGroup(Database(laptop), folder, u"笔记本"_s);
        {
            CppSQLite3DB db;
            db.Open(desk);
            db.ExecuteChecked(u"insert into Memo (MemoTime, Title, Content, CategoryName) values "
                              u"('2026-12-16', '来自台式机', '内容', '默认')"_s);
            db.Close();
        }
        SyncNow(Database(desk)); // the desk computer writes its changes

        Database database(laptop);
        QWidget frame;
        frame.resize(920, 680);
        auto *page = new CDlgSet(database, &frame);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        CSyncPanel *panel = page->SyncPanel();
        QSignalSpy reload(page, &CDlgSet::SyncChangedRecords);
        QSignalSpy done(panel, &CSyncPanel::synced);
        panel->SyncNowClicked();
        QVERIFY(done.wait(10000));
        QCOMPARE(reload.size(), 1);
        QVERIFY2(panel->StatusLabel()->text().contains(u"1 台其他计算机"_s),
                 qPrintable(panel->StatusLabel()->text()));
        QVERIFY(panel->SyncButton()->isEnabled());
        CppSQLite3DB db;
        db.Open(laptop);
        QCOMPARE(db.QueryInt(u"select count(*) from Memo where Title='来自台式机'"_s), 1);
        db.Close();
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
};

QTEST_MAIN(TestSyncPanel)
#include "tst_sync_panel.moc"
