/*
 * Tests the box that reports database failures and the batch that gathers them at start-up.
 * ShowDbError shows DbErrorText in a box with one OK button; busy and read-only failures get plain
 * words ahead of SQLite's own text. While a DbErrorBatch lives, ShowDbError shows nothing. Its
 * Show gives one box with each distinct message once, held back until every DbErrorBatchWait made
 * before it is gone. Schema upgrade results are added to the same batch. BoxesDuring answers each
 * box and keeps its text, since every box here is modal and would otherwise block the test.
 */
#include "common/LockHolder.h"
#include "common/ReadOnlyFile.h"
#include "data/logic/CppSQLite3.h"
#include "data/logic/SchemaUpgrade.h"
#include "data/ui/DbErrorBox.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include <sqlite3.h>

namespace {

// Answers every box that opens while `run` goes on and keeps its text.
QStringList BoxesDuring(const std::function<void()> &run)
{
    // The text of each box answered, in the order the boxes opened.
    QStringList texts;
    // The timer still fires while run() sits inside a modal box's own event loop, which is how a
    // box that blocks its caller gets answered.
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&texts] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            // The text is read before accept, while the box is surely still whole.
            texts << box->text();
            box->accept();
        }
    });
    watch.start();
    run();
    // A box opened at the very end of run() is still caught by the ticks during this wait.
    QTest::qWait(100);
    return texts;
}

// The lead words for a held database; the SQLite text follows them, as busySaveSaysTheFileIsInUse
// checks.
const QString kBusyText =
    QStringLiteral("数据库正被其他程序使用，暂时无法读写。请关闭该程序后重试。");
// Followed by a blank line and the failure's own message, as readOnlySaveSaysNothingWasSaved
// compares exactly.
const QString kReadOnlyText = QStringLiteral("数据库只能读取，不能写入，本次修改没有保存。");

} // namespace

class TestDbErrorBox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void showsMessageWithOnlyOk()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Kestrova"));
        QString text, title;
        QMessageBox::Icon icon = QMessageBox::Warning;
        QList<QAbstractButton *> buttons;
        // A zero-time shot runs only once the box's event loop turns, so the box is already the
        // active modal widget.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            buttons = box->buttons();
            QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
            box->accept();
        });
        ShowDbError(nullptr, CppSQLite3Exception(1, QStringLiteral("no such table: Memo")));
        // Code 1 is shown by its name, its number in brackets, then the message.
        QCOMPARE(text, QStringLiteral("SQLITE_ERROR[1]: no such table: Memo"));
        // The expected title is not the application name set above.
        QCOMPARE(title, QStringLiteral("Tallymoor"));
        QCOMPARE(icon, QMessageBox::NoIcon);
        QCOMPARE(buttons.size(), 1);
    }

    // A save while another program holds the file: with the short wait the
    // window uses, the write fails soon and the user reads what is going on.
    void busySaveSaysTheFileIsInUse()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Kestrova"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Kestrova.db3"));
        {
            CppSQLite3DB db;
            db.Open(path);
            db.Execute(QStringLiteral("CREATE TABLE Memo (Title TEXT);"));
        }
        // The holder keeps its exclusive transaction until it goes at the end of the test, so the
        // insert below meets a held file.
        LockHolder other;
        QVERIFY(other.Hold(path));
        const QStringList texts = BoxesDuring([&path] {
            try {
                // The argument 100 is the short wait, so the insert gives up with SQLITE_BUSY
                // rather than blocking behind the holder.
                CppSQLite3DB db(100);
                db.Open(path);
                const int rc = db.Execute(QStringLiteral("INSERT INTO Memo VALUES (?);"),
                                          {QStringLiteral("note")});
                // This Execute reports failure by its return code, so the code is turned into an
                // exception for ShowDbError here.
                if (rc != SQLITE_OK)
                    throw CppSQLite3Exception(rc, QString::fromUtf8(sqlite3_errstr(rc)));
            } catch (const CppSQLite3Exception &e) {
                ShowDbError(nullptr, e);
            }
        });
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts[0].startsWith(kBusyText), qPrintable(texts[0]));
        QVERIFY2(texts[0].contains(QStringLiteral("SQLITE_BUSY[5]")), qPrintable(texts[0]));
    }

    // A save to a database that can only be read: every way a write reaches
    // the file, on a file without write permission and on a connection
    // opened for reading, says so in plain words before SQLite's own text.
    void readOnlySaveSaysNothingWasSaved_data()
    {
        QTest::addColumn<bool>("permission");
        QTest::addColumn<int>("write");
        const char *const writes[] = {"Execute", "ExecuteChecked", "transaction"};
        // Three ways of writing, each with two ways of being read-only, give six rows; write 0, 1
        // and 2 index `writes`.
        for (int w = 0; w < 3; ++w) {
            QTest::newRow(qPrintable(QStringLiteral("file read-only, %1").arg(writes[w])))
                << true << w;
            QTest::newRow(qPrintable(QStringLiteral("opened for reading, %1").arg(writes[w])))
                << false << w;
        }
    }
    void readOnlySaveSaysNothingWasSaved()
    {
        QFETCH(bool, permission);
        QFETCH(int, write);
        QCoreApplication::setApplicationName(QStringLiteral("Kestrova"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Kestrova.db3"));
        {
            CppSQLite3DB db;
            db.Open(path);
            db.Execute(QStringLiteral("CREATE TABLE Memo (Title TEXT);"));
            db.Execute(QStringLiteral("INSERT INTO Memo VALUES ('kept');"));
        }
        // Made only for the permission rows, and reset before the file is reopened below so its
        // permissions come back.
        std::optional<ReadOnlyFile> readOnly;
        if (permission) {
            readOnly.emplace(path);
            QVERIFY(readOnly->Ok());
        }
        std::optional<CppSQLite3Exception> failure;
        const QStringList texts = BoxesDuring([&] {
            try {
                CppSQLite3DB db(100);
                // The ordinary open is used on purpose: on the file without write permission it
                // falls back to reading, as for a user.
                if (permission)
                    db.Open(path);
                else
                    db.OpenReadOnly(path);
                const QString sql = QStringLiteral("UPDATE Memo SET Title = ?;");
                if (write == 0) {
                    db.Execute(sql, {QStringLiteral("changed")});
                } else if (write == 1) {
                    db.ExecuteChecked(sql, {QStringLiteral("changed")});
                } else {
                    // The transaction path writes inside SqlTransaction and fails at the write or
                    // the commit.
                    SqlTransaction transaction(db);
                    db.ExecuteChecked(sql, {QStringLiteral("changed")});
                    transaction.Commit();
                }
            } catch (const CppSQLite3Exception &e) {
                failure = e;
                ShowDbError(nullptr, e);
            }
        });
        QVERIFY(failure);
        // Read-only must not be taken for busy, or the box would give the wrong lead words.
        QVERIFY(failure->IsReadOnly());
        QVERIFY(!failure->IsBusy());
        // The message keeps the layer's form; the plain words come first.
        QVERIFY2(failure->Message().contains(QStringLiteral("readonly")),
                 qPrintable(failure->Message()));
        // Exactly one box: the plain words, a blank line, then the message unchanged.
        QCOMPARE(texts, QStringList{kReadOnlyText + QStringLiteral("\n\n") + failure->Message()});
        readOnly.reset();
        CppSQLite3DB db;
        db.Open(path);
        CppSQLite3Query q = db.Query(QStringLiteral("SELECT Title FROM Memo;"));
        // The row still reading "kept" shows that no write reached the file.
        QCOMPARE(q.ColumnText(0), QStringLiteral("kept"));
    }

    // Other failures stay as SQLite says them.
    void otherFailuresAreNotReadOnly_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("sqliteCode");
        QTest::addColumn<bool>("readOnly");
        // The first code is the one thrown, the second the SQLite code beneath it; either may
        // carry the read-only family.
        QTest::newRow("SQLITE_READONLY") << SQLITE_READONLY << SQLITE_READONLY << true;
        QTest::newRow("SQLITE_READONLY_DBMOVED")
            << SQLITE_READONLY_DBMOVED << SQLITE_READONLY_DBMOVED << true;
        // The step fails with a plain error, yet the read-only code below it is enough for
        // IsReadOnly.
        QTest::newRow("step failure, read-only below")
            << SQLITE_ERROR << SQLITE_READONLY_DIRECTORY << true;
        QTest::newRow("constraint") << SQLITE_ERROR << SQLITE_CONSTRAINT_UNIQUE << false;
        QTest::newRow("no such table") << SQLITE_ERROR << SQLITE_ERROR << false;
        // The layer's own error code is never read-only.
        QTest::newRow("the layer's own") << CPPSQLITE_ERROR << CPPSQLITE_ERROR << false;
    }
    void otherFailuresAreNotReadOnly()
    {
        QFETCH(int, code);
        QFETCH(int, sqliteCode);
        QFETCH(bool, readOnly);
        const CppSQLite3Exception e(code, QStringLiteral("detail"), sqliteCode);
        QCOMPARE(e.IsReadOnly(), readOnly);
        QCOMPARE(DbErrorText(e).startsWith(kReadOnlyText), readOnly);
        // Whatever the lead, the text always ends with the message itself.
        QVERIFY(DbErrorText(e).endsWith(e.Message()));
    }

    // Start-up: every page fails the same way before the window is up; the
    // user gets one box after it, each distinct message once.
    void batchGivesOneBox_data()
    {
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QString>("expected");
        // The expected text names code 26 UNKNOWN_ERROR.
        const QString notADb = QStringLiteral("UNKNOWN_ERROR[26]: file is not a database");
        // Eight identical failures become one line.
        QTest::newRow("damaged file, eight pages") << QList<int>(8, SQLITE_NOTADB) << notADb;
        // BUSY and LOCKED both get the busy lead once; the two BUSY failures merge, LOCKED keeps
        // its own line.
        QTest::newRow("held file")
            << QList<int>{SQLITE_BUSY, SQLITE_BUSY, SQLITE_LOCKED}
            << kBusyText + QStringLiteral("\n\nSQLITE_BUSY[5]: file is not a database\n"
                                          "SQLITE_LOCKED[6]: file is not a database");
        // With no failures Show opens no box at all.
        QTest::newRow("nothing failed") << QList<int>{} << QString();
    }
    void batchGivesOneBox()
    {
        QFETCH(QList<int>, codes);
        QFETCH(QString, expected);
        QStringList texts;
        {
            // While the batch lives the failures are only gathered, so the first BoxesDuring sees
            // none.
            DbErrorBatch batch;
            texts = BoxesDuring([&codes] {
                for (int code : codes)
                    ShowDbError(nullptr, CppSQLite3Exception(
                                             code, QStringLiteral("file is not a database")));
            });
            QVERIFY(texts.isEmpty());
            texts = BoxesDuring([&batch] { batch.Show(nullptr); });
        }
        QCOMPARE(texts, expected.isEmpty() ? QStringList() : QStringList{expected});
        // Once shown, failures are told as they happen again.
        texts = BoxesDuring(
            [] { ShowDbError(nullptr, CppSQLite3Exception(1, QStringLiteral("after"))); });
        QCOMPARE(texts, QStringList{QStringLiteral("SQLITE_ERROR[1]: after")});
    }

    // A page's first load reports after the window is up: the one box waits
    // for it and says its failure too, once.
    void batchWaitsForReadsStartedBeforeIt()
    {
        const CppSQLite3Exception probe(SQLITE_NOTADB, QStringLiteral("file is not a database"));
        QStringList texts;
        {
            DbErrorBatch batch;
            // Two waits made before Show; the box is held until both are gone.
            auto first = std::make_unique<DbErrorBatchWait>();
            auto second = std::make_unique<DbErrorBatchWait>();
            ShowDbError(nullptr, probe);
            // Show with waits outstanding shows nothing yet.
            texts = BoxesDuring([&batch] { batch.Show(nullptr); });
            QVERIFY(texts.isEmpty());
            ShowDbError(nullptr, probe); // the first load fails alike
            // One wait remains, so still no box, and the repeated probe is not added again.
            texts = BoxesDuring([&first] { first.reset(); });
            QVERIFY(texts.isEmpty());
            ShowDbError(nullptr, QStringLiteral("no such table: Memo"));
            // Releasing the last wait opens the one box with both distinct messages.
            texts = BoxesDuring([&second] { second.reset(); });
            // Waits made after the box was shown wait for nothing.
            DbErrorBatchWait late;
        }
        QCOMPARE(texts, QStringList{QStringLiteral("UNKNOWN_ERROR[26]: file is not a database\n"
                                                   "no such table: Memo")});
    }

    // What start-up says of the schema upgrade, once however often it is
    // added; a newer program's file is then only read, and a save says so.
    void schemaUpgradeIsSaidOnce_data()
    {
        // The %1 is filled with the failure's message below.
        const QString unchanged = QStringLiteral("数据库升级失败，数据库文件没有改动：\n%1");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected"); // %1: the failure's message
        // Kind 0: no file yet, so the upgrade makes a current one and nothing is said.
        QTest::newRow("current") << 0 << QString();
        QTest::newRow("newer program's file")
            << 1 << QStringLiteral("数据库文件由较新版本的程序创建，本程序只能读取，不能修改。");
        QTest::newRow("first step fails") << 2 << unchanged;
        QTest::newRow("file can only be read")
            << 3 << kReadOnlyText + QStringLiteral("\n\n") + unchanged;
    }
    void schemaUpgradeIsSaidOnce()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        QCoreApplication::setApplicationName(QStringLiteral("Kestrova"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Kestrova.db3"));
        std::optional<ReadOnlyFile> readOnly;
        // The upgraded file's user_version is raised one past the program's, so it looks made by a
        // newer program.
        if (kind == 1) {
            QVERIFY(UpgradeSchema(path));
            CppSQLite3DB db;
            db.Open(path);
            db.ExecuteChecked(
                QStringLiteral("PRAGMA user_version = %1;").arg(ProgramSchemaVersion() + 1));
        } else if (kind >= 2) {
            CppSQLite3DB db;
            db.Open(path);
            // Kind 2 puts a table named CategoryAddressBook there before the upgrade, so its first
            // step fails; kind 3 gives an older file that the upgrade cannot write.
            db.ExecuteChecked(kind == 2 ? QStringLiteral("CREATE TABLE CategoryAddressBook (x);")
                                        : QStringLiteral("CREATE TABLE Memo (Title TEXT);"));
        }
        if (kind == 3) {
            readOnly.emplace(path);
            QVERIFY(readOnly->Ok());
        }
        const auto bytes = [&path] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // Kept to show that a failing upgrade leaves every byte as it was.
        const QByteArray before = bytes();

        std::optional<SchemaUpgradeResult> result;
        QStringList texts;
        {
            DbErrorBatch batch;
            result = UpgradeSchema(path);
            batch.Add(*result);
            // Added twice on purpose; the box must say it once.
            batch.Add(*result);
            texts = BoxesDuring([&batch] { batch.Show(nullptr); });
        }
        const QString said = result->failure ? expected.arg(result->failure->Message()) : expected;
        QCOMPARE(texts, said.isEmpty() ? QStringList() : QStringList{said});
        // Only an upgrade that needs no words counts as ok; a newer program's file is not ok.
        QCOMPARE(result->ok(), said.isEmpty());
        QVERIFY(said.endsWith(SchemaUpgradeText(*result)));
        // Kind 0 has no earlier file to compare with, since `before` was read before the file
        // existed.
        if (kind == 0)
            return;
        QCOMPARE(bytes(), before);
        if (kind != 1)
            return;
        try {
            CppSQLite3DB db(100);
            // The file has full permissions here, yet the write below must be refused.
            db.Open(path);
            db.ExecuteChecked(QStringLiteral("INSERT INTO Memo(Title) VALUES ('new');"));
            QFAIL("a newer program's file was written");
        } catch (const CppSQLite3Exception &e) {
            QVERIFY2(DbErrorText(e).startsWith(kReadOnlyText), qPrintable(DbErrorText(e)));
        }
        QCOMPARE(bytes(), before);
    }
};

QTEST_MAIN(TestDbErrorBox)
#include "tst_db_error_box.moc"
