// 导入账单 on the journal page: the preview marks what the journal has,
// nothing is written before 导入, 导入 books the ticked rows with their items,
// items chosen in the preview are remembered, a bank CSV's columns too, and
// a bad file is refused with its message.
#include "BillFixtures.h"
#include "Fixture.h"
#include "Modal.h"

#include "bookkeeping/logic/BillImport.h"
#include "bookkeeping/ui/DlgBillImport.h"
#include "bookkeeping/ui/DlgZiJinLiuShui.h"
#include "data/logic/Database.h"
#include "resources/KestrovaIds.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// Returns the path of the written file, or an empty string when the file cannot be opened or fewer
// bytes than given were written. Callers pass the result straight on without checking it.
QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

// Looks a widget up by an objectName equal to the decimal id, searching all descendants of type T.
// It yields nullptr when none matches.
template <typename T> T *Child(QWidget *w, int id)
{
    return w->findChild<T *>(QString::number(id));
}

// Two income and two expense items. Every name later chosen in the default combo boxes or through
// ChooseItem comes from this set.
void AddItems(const Fixture &f)
{
    f.AddProject(u"工资"_qs, u"收入"_qs);
    f.AddProject(u"其他收入"_qs, u"收入"_qs);
    f.AddProject(u"餐饮"_qs, u"支出"_qs);
    f.AddProject(u"其他支出"_qs, u"支出"_qs);
}

// An Alipay bill of `rows` payments, each with its own trade number.
QByteArray LongAlipay(int rows)
{
    QByteArray out = "支付宝交易明细\n"
                     "交易时间,交易分类,交易对方,对方账号,商品说明,收/支,金额,收/付款方式,交易状态,"
                     "交易订单号,商家订单号,备注,\n";
    // Each row's fields are filled in order. Take i = 29: the day is 1 + 29 % 28 = 02, the
    // merchant is 示例商户29, and both %3 places become 0000000029, so the goods name and trade number
    // 20240000000029 stay unique. The amount is 30.50. Days repeat every 28 rows, merchants every
    // 40 and amounts every 300.
    for (int i = 0; i < rows; ++i)
        out += QStringLiteral("2024-03-%1 12:00:00,餐饮美食,示例商户%2,,商品%3,支出,%4.50,余额,"
                              "交易成功,2024%3,,,\n")
                   .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                   .arg(i % 40)
                   .arg(i, 10, 10, QLatin1Char('0'))
                   .arg(1 + i % 300)
                   .toUtf8();
    return out;
}

// Joins one column's display text over all rows with commas, so an empty cell shows as nothing
// between commas, as in ",1100.00,,,25.00".
QString Column(const BillPreviewModel *m, int column)
{
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, column).data().toString();
    return out.join(u',');
}

} // namespace

class TestBillImportDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls cleanup after each test function, even one that failed mid-way, so modal
    // handlers still pending are cancelled before the next test.
    void cleanup() { CancelPendingModals(); }

    void previewThenImport()
    {
        Fixture f;
        AddItems(f);
        Database database(f.Path());
        // The first payment was imported before.
        f.Exec(u"insert into ImportedTrade values ('no:2024033022001400001', 'SZ1', 'x');"_qs);
        QTemporaryDir dir;
        const QString path = WriteFile(dir, u"bill.csv"_qs, bills::Alipay().toUtf8());

        CDlgBillImport dlg(database);
        // No answer is queued for this box, so none.seen staying false shows that reading a valid
        // bill raises no message box.
        BoxSeen none;
        dlg.Load(path);
        QVERIFY(!none.seen);
        const BillPreviewModel *m = dlg.Preview();
        QCOMPARE(m->rowCount(), 5);
        QCOMPARE(Column(m, BillPreviewModel::Note),
                 u"已在账中,交易成功,交易成功,交易关闭,退款成功"_qs);
        // Income and expense are separate columns, and each row has an amount in just one of them.
        QCOMPARE(Column(m, BillPreviewModel::Income), u",1100.00,,,25.00"_qs);
        QCOMPARE(Column(m, BillPreviewModel::Expense), u"25.00,,200.00,15.50,"_qs);
        QCOMPARE(m->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(m->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        auto *summary = Child<QLabel>(&dlg, kid::IDC_IMPORT_SUMMARY);
        // The count to import covers only ticked rows: one here, although four rows are not yet in
        // the journal.
        QCOMPARE(summary->text(),
                 u"支付宝账单：共 5 行，其中 1 行已在账中；将导入勾选的 1 行。"_qs);
        // Reading the bill wrote nothing to the journal.
        QCOMPARE(f.Count(u"select count(*) from Account;"_qs), 0);

        // The closed trade ticked by hand is booked too.
        QVERIFY(const_cast<BillPreviewModel *>(m)->setData(m->index(3, 0), Qt::Checked,
                                                           Qt::CheckStateRole));
        QVERIFY(summary->text().endsWith(u"将导入勾选的 2 行。"_qs));

        // 导入 without an item for the income row: asked for, nothing booked.
        auto *import = Child<QPushButton>(&dlg, kid::IDC_BOOK_SAVE);
        QVERIFY(import->isEnabled());
        BoxSeen box;
        AnswerNextBox(&box, QMessageBox::Ok);
        import->click();
        // The missing income item is refused before anything is written, as the unchanged count of
        // 0 shows.
        QVERIFY(box.text.contains(u"收入还没有项目"_qs));
        QCOMPARE(f.Count(u"select count(*) from Account;"_qs), 0);

        Child<QComboBox>(&dlg, kid::IDC_IMPORT_DEFAULT_INCOME)->setCurrentText(u"其他收入"_qs);
        Child<QComboBox>(&dlg, kid::IDC_IMPORT_DEFAULT_EXPENSE)->setCurrentText(u"其他支出"_qs);
        // Setting the defaults fills Item on every row, unticked ones included, by each row's
        // kind.
        QCOMPARE(Column(m, BillPreviewModel::Item),
                 u"其他支出,其他收入,其他支出,其他支出,其他收入"_qs);
        BoxSeen done;
        AnswerNextBox(&done, QMessageBox::Ok);
        import->click();
        QCOMPARE(done.text, u"已导入 2 条记录。"_qs);
        QVERIFY(dlg.Saved());
        QCOMPARE(dlg.Booked(), 2);
        // The date is taken from the trade time, OutAmount is stored as 0 on an income row, and
        // the remark keeps its embedded double quotes.
        QCOMPARE(f.Row(u"select AccountDate, ProjectName, AccountType, InAmount, OutAmount, "
                       "Remark, CompanyName from Account where AccountType='收入';"_qs),
                 (QStringList{u"2024-03-29"_qs, u"其他收入"_qs, u"收入"_qs, u"1100.00"_qs, u"0"_qs,
                              u"他说\"谢谢\" 生日"_qs, u"示例好友"_qs}));
        QCOMPARE(f.Row(u"select AccountDate, ProjectName, AccountType, InAmount, OutAmount, "
                       "Remark, CompanyName from Account where AccountType='支出';"_qs),
                 (QStringList{u"2024-03-27"_qs, u"其他支出"_qs, u"支出"_qs, u"0"_qs, u"15.50"_qs,
                              u"纸巾"_qs, u"示例超市"_qs}));

        // The same bill again: all three booked rows are in the journal.
        CDlgBillImport again(database);
        again.Load(path);
        // Three duplicates: the trade inserted at the start plus the two rows just booked. With
        // nothing ticked, 导入 is disabled.
        QCOMPARE(again.Preview()->DuplicateCount(), 3);
        QVERIFY(Child<QLabel>(&again, kid::IDC_IMPORT_SUMMARY)
                    ->text()
                    .endsWith(u"将导入勾选的 0 行。"_qs));
        QVERIFY(!Child<QPushButton>(&again, kid::IDC_BOOK_SAVE)->isEnabled());
    }

    void chosenItemsAreRemembered()
    {
        Fixture f;
        AddItems(f);
        Database database(f.Path());
        QTemporaryDir dir;
        const QString path = WriteFile(dir, u"wechat.csv"_qs, bills::WeChat().toUtf8());
        CDlgBillImport dlg(database);
        dlg.Load(path);
        Child<QComboBox>(&dlg, kid::IDC_IMPORT_DEFAULT_INCOME)->setCurrentText(u"其他收入"_qs);
        Child<QComboBox>(&dlg, kid::IDC_IMPORT_DEFAULT_EXPENSE)->setCurrentText(u"其他支出"_qs);
        // 商户消费 -> 餐饮 for the first row: the other 商户消费 row follows.
        dlg.Preview()->ChooseItem(0, u"餐饮"_qs, true);
        QCOMPARE(Column(dlg.Preview(), BillPreviewModel::Item), u"餐饮,其他收入,其他支出,餐饮"_qs);
        // Nothing is kept before 导入.
        QVERIFY(ReadImportRules(f.Path()).rules.isEmpty());
        BoxSeen done;
        AnswerNextBox(&done, QMessageBox::Ok);
        Child<QPushButton>(&dlg, kid::IDC_BOOK_SAVE)->click();
        QCOMPARE(done.text, u"已导入 2 条记录。"_qs);
        // A rule is keyed by field, entry kind and the bill's category text, and maps to the
        // chosen item.
        QCOMPARE(ReadImportRules(f.Path()).rules.value(
                     RuleKey(RuleField::Category, EntryKind::Expense, u"商户消费"_qs)),
                 u"餐饮"_qs);
        QCOMPARE(f.Row(u"select ProjectName from Account where CompanyName='示例便利店';"_qs),
                 QStringList{u"餐饮"_qs});

        // The next bill's preview takes the rule.
        CDlgBillImport next(database);
        next.Load(path);
        // The new dialog's first row shows 餐饮 without any ChooseItem call, so the rule stored at
        // 导入 is applied when the bill is read.
        QCOMPARE(Column(next.Preview(), BillPreviewModel::Item).section(u',', 0, 0), u"餐饮"_qs);
    }

    void bankCsvColumnsAreRemembered()
    {
        Fixture f;
        AddItems(f);
        Database database(f.Path());
        QTemporaryDir dir;
        const QString path = WriteFile(dir, u"bank.csv"_qs, bills::Bank().toUtf8());
        CDlgBillImport dlg(database);
        // Shown first because isVisible is false for any child of a hidden window, which would
        // fail the group box check.
        dlg.show();
        dlg.Load(path);
        QVERIFY(dlg.findChild<QGroupBox *>()->isVisible());
        // The company column is filled from the bank CSV's columns as guessed, with no mapping set
        // by hand.
        QCOMPARE(Column(dlg.Preview(), BillPreviewModel::Company), u"示例公司,示例房东"_qs);
        Child<QComboBox>(&dlg, kid::IDC_IMPORT_DEFAULT_INCOME)->setCurrentText(u"工资"_qs);
        Child<QComboBox>(&dlg, kid::IDC_IMPORT_DEFAULT_EXPENSE)->setCurrentText(u"其他支出"_qs);
        BoxSeen done;
        AnswerNextBox(&done, QMessageBox::Ok);
        Child<QPushButton>(&dlg, kid::IDC_BOOK_SAVE)->click();
        QCOMPARE(done.text, u"已导入 2 条记录。"_qs);
        const QStringList header = ParseBill(bills::Bank().toUtf8()).header;
        // The layout stored for this header equals the guess, since the mapping was left untouched
        // before 导入.
        QCOMPARE(ReadLayoutMapping(f.Path(), header), GuessMapping(header));
    }

    void badFileChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QString alipay = bills::Alipay();
        QTest::newRow("cut off") << alipay.left(alipay.lastIndexOf(u"退款-耳机")).toUtf8()
                                 << u"文件不完整：第 17 行被截断"_qs;
        QTest::newRow("bad amount")
            << QString(alipay).replace(u",15.50,"_qs, u",¥-12.00,"_qs).toUtf8()
            << u"金额“¥-12.00”是负数"_qs;
        // The explicit length of 10 keeps the embedded zero bytes, which the const char*
        // constructor alone would stop at. The message only has to contain 编码.
        QTest::newRow("not a bill") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << u"编码"_qs;
    }

    void badFileChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        Fixture f;
        AddItems(f);
        Database database(f.Path());
        QTemporaryDir dir;
        CDlgBillImport dlg(database);
        BoxSeen box;
        // Queued before Load because the error box appears during Load, and box.text is read right
        // after it returns.
        AnswerNextBox(&box, QMessageBox::Ok);
        dlg.Load(WriteFile(dir, u"bad.csv"_qs, bytes));
        QVERIFY2(box.text.contains(message), qPrintable(box.text));
        // A refused file leaves an empty preview and a disabled 导入, and writes nothing.
        QCOMPARE(dlg.Preview()->rowCount(), 0);
        QVERIFY(!Child<QPushButton>(&dlg, kid::IDC_BOOK_SAVE)->isEnabled());
        QCOMPARE(f.Count(u"select count(*) from Account;"_qs), 0);
    }

    // The whole import is one step on the journal page: Ctrl+Z takes every
    // booked record away, Ctrl+Y books the same records again.
    void importIsOneUndoStep()
    {
        Fixture f;
        AddItems(f);
        Database database(f.Path());
        QTemporaryDir dir;
        const QString path = WriteFile(dir, u"bill.csv"_qs, bills::Alipay().toUtf8());
        CDlgZiJinLiuShui page(database);
        page.show();
        // The window must be active for the Ctrl+Z and Ctrl+Y key clicks further down to reach the
        // page's shortcuts.
        QApplication::setActiveWindow(&page);
        QVERIFY(QTest::qWaitForWindowActive(&page));
        BoxSeen done;
        // Runs when the button below opens the dialog. accept closes it so that click can return.
        OnNextModal<CDlgBillImport>([&](CDlgBillImport *d) {
            d->Load(path);
            Child<QComboBox>(d, kid::IDC_IMPORT_DEFAULT_INCOME)->setCurrentText(u"其他收入"_qs);
            Child<QComboBox>(d, kid::IDC_IMPORT_DEFAULT_EXPENSE)->setCurrentText(u"其他支出"_qs);
            AnswerNextBox(&done, QMessageBox::Ok);
            Child<QPushButton>(d, kid::IDC_BOOK_SAVE)->click();
            d->accept();
        });
        Child<QPushButton>(&page, kid::IDC_ZJLS_IMPORT)->click();
        QCOMPARE(done.text, u"已导入 2 条记录。"_qs);
        // The snapshot includes AccountCode and CreateDate, so a redo that wrote new codes or
        // timestamps would not compare equal.
        const char *rows = "select group_concat(AccountCode||AccountDate||InAmount||OutAmount||"
                           "CompanyName||CreateDate, ';') from (select * from Account order by "
                           "AccountCode);";
        const QString booked = f.Row(QString::fromLatin1(rows)).value(0);
        QCOMPARE(f.Count(u"select count(*) from Account;"_qs), 2);

        // The closed modal dialog may have left the page inactive, so it is activated again before
        // the keys are sent.
        QApplication::setActiveWindow(&page);
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QTest::keyClick(&page, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.Count(u"select count(*) from Account;"_qs), 0);
        // Undo also removes the trade keys, so the same bill would no longer show as already
        // booked.
        QCOMPARE(f.Count(u"select count(*) from ImportedTrade;"_qs), 0);
        QCOMPARE(Child<QLabel>(&page, kid::IDC_UNDO_NOTE)->text(), u"已撤销：导入 2 条流水记录"_qs);

        QTest::keyClick(&page, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(f.Row(QString::fromLatin1(rows)).value(0), booked);
        QCOMPARE(f.Count(u"select count(*) from ImportedTrade;"_qs), 2);
        // Undone again after the redo: the step knows the new import.
        QTest::keyClick(&page, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.Count(u"select count(*) from Account;"_qs), 0);
    }

    // A long bill shows its first rows while the rest is still being read,
    // and 导入 waits for the whole bill.
    void previewShowsFirstRowsBeforeTheReadEnds()
    {
        Fixture f;
        AddItems(f);
        Database database(f.Path());
        QTemporaryDir dir;
        // Large enough that the test can see rows arrive before the read ends, which it asserts
        // below.
        constexpr int kRows = 20000;
        const QString path = WriteFile(dir, u"long.csv"_qs, LongAlipay(kRows));
        CDlgBillImport dlg(database);
        dlg.show();
        auto *import = Child<QPushButton>(&dlg, kid::IDC_BOOK_SAVE);
        auto *summary = Child<QLabel>(&dlg, kid::IDC_IMPORT_SUMMARY);
        int firstShown = -1;
        bool readingThen = false;
        bool importOffThen = false;
        // Records the row count, loading state and 导入 state only at the first rowsInserted. Later
        // inserts return early.
        connect(dlg.Preview(), &QAbstractItemModel::rowsInserted, this, [&] {
            if (firstShown >= 0)
                return;
            firstShown = dlg.Preview()->rowCount();
            readingThen = dlg.Loading();
            importOffThen = !import->isEnabled();
        });
        QSignalSpy read(&dlg, &CDlgBillImport::previewRead);
        // Unlike Load, StartLoad returns before the read ends, so Loading is still true and the
        // summary shows the reading text.
        dlg.StartLoad(path);
        QVERIFY(dlg.Loading());
        QCOMPARE(summary->text(), u"正在读取账单…"_qs);
        // Spins the event loop for up to 30 s, which lets rows arrive until previewRead fires
        // once.
        QTRY_VERIFY_WITH_TIMEOUT(read.count() == 1, 30000);
        QVERIFY(firstShown > 0);
        // A first insert smaller than kRows shows the rows came in more than one insert.
        QVERIFY2(firstShown < kRows, qPrintable(QString::number(firstShown)));
        QVERIFY(readingThen);
        QVERIFY(importOffThen);
        QVERIFY(!dlg.Loading());
        QCOMPARE(dlg.Preview()->rowCount(), kRows);
        // The last row is i = 19999, and 19999 % 40 = 39 gives 示例商户39.
        QCOMPARE(dlg.Preview()->index(kRows - 1, BillPreviewModel::Company).data().toString(),
                 u"示例商户%1"_qs.arg((kRows - 1) % 40));
        QCOMPARE(summary->text(),
                 u"支付宝账单：共 %1 行，其中 0 行已在账中；将导入勾选的 %1 行。"_qs.arg(kRows));
        QVERIFY(import->isEnabled());
    }

    // 导入 books on a thread of its own with a progress dialog; 取消 there
    // mid-way leaves the journal exactly as it was.
    void cancelMidwayLeavesTheJournalUnchanged()
    {
        Fixture f;
        AddItems(f);
        // A journal that already has a row makes the unchanged check meaningful, and it is why the
        // final count is kRows + 1.
        f.Exec(u"insert into Account values ('2024-01-01', 'SZ20240101000000', '餐饮', '支出', "
               u"'0', '3.00', '早饭', '2024-01-01 00:00:00', '示例早点');"_qs);
        Database database(f.Path());
        QTemporaryDir dir;
        constexpr int kRows = 3000;
        const QString path = WriteFile(dir, u"long.csv"_qs, LongAlipay(kRows));
        CDlgBillImport dlg(database);
        dlg.show();
        dlg.Load(path);
        QCOMPARE(dlg.Preview()->rowCount(), kRows);
        // Only the expense default is set, since every generated row is a 支出 payment.
        Child<QComboBox>(&dlg, kid::IDC_IMPORT_DEFAULT_EXPENSE)->setCurrentText(u"餐饮"_qs);
        const char *journal = "select count(*) || group_concat(AccountCode || Remark, ';') from "
                              "(select * from Account order by AccountCode);";
        const QString before = f.Row(QString::fromLatin1(journal)).value(0);

        // The booking waits mid-way until 取消 was pressed.
        std::atomic<bool> pressed{false};
        std::atomic<int> heldAt{-1};
        // Called from the booking thread with the number of rows booked so far. From 1024 on, and
        // only the first time, it blocks until 取消 is pressed or 20 s pass.
        dlg.SetBookingHook([&](int done) {
            if (done < 1024 || heldAt.load() >= 0)
                return;
            heldAt = done;
            QDeadlineTimer deadline(20000);
            while (!pressed.load() && !deadline.hasExpired())
                QThread::msleep(5);
        });
        // The probe ticks on the GUI thread. Ticks growing while the hook blocks show the window
        // stays responsive during booking.
        int ticks = 0;
        QTimer probe;
        connect(&probe, &QTimer::timeout, this, [&] { ++ticks; });
        probe.start(10);
        int ticksWhenHeld = -1;
        int shownValue = -1;
        QString shownLabel;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            auto *progress = dlg.findChild<QProgressDialog *>(u"WriteProgress"_qs);
            // Acts only once the hook is holding and the progress dialog is visible with a value
            // of at least 1024.
            if (heldAt.load() < 0 || !progress || !progress->isVisible() ||
                progress->value() < 1024)
                return;
            if (ticksWhenHeld < 0) {
                ticksWhenHeld = ticks;
                return; // the window goes on ticking while the booking waits
            }
            // Waits five more probe ticks, about 50 ms, before pressing 取消.
            if (ticks < ticksWhenHeld + 5)
                return;
            driver.stop();
            shownValue = progress->value();
            shownLabel = progress->labelText();
            auto *cancel = progress->findChild<QPushButton *>();
            QVERIFY(cancel);
            QCOMPARE(cancel->text(), u"取消"_qs);
            cancel->click();
            // Set after the click, so the cancel is registered before the booking thread is
            // released.
            pressed = true;
        });
        driver.start(10);
        BoxSeen box;
        AnswerNextBox(&box, QMessageBox::Ok);
        // The click returns only after the result box. The timers above fire meanwhile, so the
        // booking runs while events are still processed.
        Child<QPushButton>(&dlg, kid::IDC_BOOK_SAVE)->click();
        QCOMPARE(box.text, u"导入已取消，没有记入任何记录。"_qs);
        QCOMPARE(shownLabel, u"正在导入账单…"_qs);
        QVERIFY2(shownValue >= 1024 && shownValue < kRows, qPrintable(QString::number(shownValue)));
        QVERIFY(ticks >= ticksWhenHeld + 5);
        QVERIFY(!dlg.Saved());
        // Count, codes and remarks match the snapshot taken before, so the pre-existing row is
        // intact and no partial batch remains.
        QCOMPARE(f.Row(QString::fromLatin1(journal)).value(0), before);
        QCOMPARE(f.Count(u"select count(*) from ImportedTrade;"_qs), 0);

        // Not cancelled, the same preview books every row.
        dlg.SetBookingHook({});
        BoxSeen done;
        AnswerNextBox(&done, QMessageBox::Ok);
        Child<QPushButton>(&dlg, kid::IDC_BOOK_SAVE)->click();
        QCOMPARE(done.text, u"已导入 %1 条记录。"_qs.arg(kRows));
        QCOMPARE(f.Count(u"select count(*) from Account;"_qs), kRows + 1);
    }

    void journalPageOpensTheDialog()
    {
        Fixture f;
        Database database(f.Path());
        CDlgZiJinLiuShui page(database);
        page.show();
        auto *button = Child<QPushButton>(&page, kid::IDC_ZJLS_IMPORT);
        QVERIFY(button);
        QCOMPARE(button->text(), u"导入账单"_qs);
        QString title;
        // Reading the title inside the handler is needed because reject closes the dialog before
        // click returns.
        OnNextModal<CDlgBillImport>([&title](CDlgBillImport *d) {
            title = d->windowTitle();
            d->reject();
        });
        button->click();
        QCOMPARE(title, u"导入账单"_qs);
    }
};

QTEST_MAIN(TestBillImportDialog)
#include "tst_bill_import_dialog.moc"
