#include "Fixture.h"
#include "Modal.h"
#include "bookkeeping/logic/AmountExpression.h"
#include "bookkeeping/ui/DlgZiJinLiuShuiShouRu.h"
#include "bookkeeping/ui/DlgZiJinLiuShuiShouRuChange.h"
#include "bookkeeping/ui/DlgZiJinLiuShuiZhiChu.h"
#include "data/logic/DatabasePath.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

#include <memory>

Q_DECLARE_METATYPE(AmountCheck)

namespace {

template <typename T = QWidget> T *Find(QWidget *parent, int id)
{
    T *w = parent->findChild<T *>(QString::number(id));
    if (!w)
        qWarning("control %d not found", id);
    return w;
}

// The three entry dialogs: 0 new income, 1 new expense, 2 edit of SZ1.
std::unique_ptr<CEntryDialog> EntryDialog(int which)
{
    if (which == 0)
        return std::make_unique<CDlgZiJinLiuShuiShouRu>();
    if (which == 1)
        return std::make_unique<CDlgZiJinLiuShuiZhiChu>();
    auto edit = std::make_unique<CDlgZiJinLiuShuiShouRuChange>();
    edit->SetCode(QStringLiteral("SZ1"));
    if (!edit->Load())
        qWarning("SZ1 could not be read");
    return edit;
}

const char *const kDialogNames[] = {"income", "expense", "edit"};

// The amount column a dialog writes: income and the edit of SZ1 (an income)
// write InAmount.
QString StoredAmount(const Fixture &f, int dialog)
{
    return f.Row(dialog == 1 ? QStringLiteral("select OutAmount from Account where AccountCode<>'SZ1';")
                 : dialog == 0 ? QStringLiteral("select InAmount from Account where AccountCode<>'SZ1';")
                               : QStringLiteral("select InAmount from Account where AccountCode='SZ1';"))
        .value(0);
}

// Sets the default locale for one test.
struct DefaultLocale
{
    explicit DefaultLocale(const QLocale &l) { QLocale::setDefault(l); }
    ~DefaultLocale() { QLocale::setDefault(m_old); }
    QLocale m_old = QLocale();
};

} // namespace

class TestEntryDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { CancelPendingModals(); }
    void sumIsWorkedOutOnLeaveAndSave_data();
    void sumIsWorkedOutOnLeaveAndSave();
    void refusedAmountSaysWhyAndKeepsTheInput_data();
    void refusedAmountSaysWhyAndKeepsTheInput();
    void decimalCommaLocaleStoresAPoint();
    void untouchedStoredAmountIsKept();
};

void TestEntryDialogs::sumIsWorkedOutOnLeaveAndSave_data()
{
    QTest::addColumn<int>("dialog");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown"); // once the field is left
    for (int d = 0; d < 3; ++d) {
        QTest::addRow("%s, precedence", kDialogNames[d]) << d << "12.5+3*2"
                                                         << "18.50";
        QTest::addRow("%s, division", kDialogNames[d]) << d << "100/3"
                                                       << "33.33";
        QTest::addRow("%s, plain amount as typed", kDialogNames[d]) << d << "12."
                                                                    << "12.";
        QTest::addRow("%s, stray keys dropped", kDialogNames[d]) << d << "(2+.3a)*2"
                                                                 << "10.00";
    }
}

// Typed key by key, the sum shows as its result once Tab leaves the field,
// and that result is what is stored.
void TestEntryDialogs::sumIsWorkedOutOnLeaveAndSave()
{
    QFETCH(int, dialog);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    Fixture f;
    f.AddAccount("2012-03-04", "SZ1", "工资", "收入", "1", "0");
    SetDatabasePath(f.Path());
    std::unique_ptr<CEntryDialog> dlg = EntryDialog(dialog);
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    dlg->ItemBox()->setEditText(QStringLiteral("奖金"));
    auto *amount = Find<QLineEdit>(dlg.get(), 1023);
    amount->setFocus();
    amount->selectAll();
    QTest::keyClicks(amount, keys);
    QTest::keyClick(amount, Qt::Key_Tab);
    QVERIFY(!amount->hasFocus());
    QCOMPARE(amount->text(), shown);
    QTest::mouseClick(Find(dlg.get(), 1010), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(dlg->Saved());
    QCOMPARE(StoredAmount(f, dialog), shown);

    // Saved straight from the field, without leaving it first.
    if (dialog == 2) {
        std::unique_ptr<CEntryDialog> again = EntryDialog(dialog);
        again->show();
        QVERIFY(QTest::qWaitForWindowExposed(again.get()));
        auto *field = Find<QLineEdit>(again.get(), 1023);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("1+1"));
        QTest::mouseClick(Find(again.get(), 1010), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(again->Saved());
        QCOMPARE(StoredAmount(f, dialog), QStringLiteral("2.00"));
    }
}

void TestEntryDialogs::refusedAmountSaysWhyAndKeepsTheInput_data()
{
    QTest::addColumn<int>("dialog");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<AmountCheck>("check");
    for (int d = 0; d < 3; ++d) {
        QTest::addRow("%s, operator at the end", kDialogNames[d])
            << d << "12+" << AmountCheck::NotAnAmount;
        QTest::addRow("%s, division by zero", kDialogNames[d])
            << d << "5/0" << AmountCheck::DivisionByZero;
        QTest::addRow("%s, below zero", kDialogNames[d]) << d << "5-10" << AmountCheck::BelowZero;
        QTest::addRow("%s, too large", kDialogNames[d])
            << d << "99999999999*99999999999" << AmountCheck::TooLarge;
    }
}

void TestEntryDialogs::refusedAmountSaysWhyAndKeepsTheInput()
{
    QFETCH(int, dialog);
    QFETCH(QString, keys);
    QFETCH(AmountCheck, check);
    Fixture f;
    f.AddAccount("2012-03-04", "SZ1", "工资", "收入", "1", "0");
    SetDatabasePath(f.Path());
    std::unique_ptr<CEntryDialog> dlg = EntryDialog(dialog);
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    dlg->ItemBox()->setEditText(QStringLiteral("奖金"));
    auto *amount = Find<QLineEdit>(dlg.get(), 1023);
    amount->setFocus();
    amount->selectAll();
    QTest::keyClicks(amount, keys);
    QTest::keyClick(amount, Qt::Key_Tab);
    QCOMPARE(amount->text(), keys); // left as typed, for the user to mend

    BoxSeen box;
    AnswerNextBox(&box, QMessageBox::Ok);
    QTest::mouseClick(Find(dlg.get(), 1010), Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_VERIFY(box.seen);
    QCOMPARE(box.caption, QStringLiteral("提示"));
    QCOMPARE(box.text, AmountNotice(check));
    QVERIFY(dlg->isVisible());
    QVERIFY(!dlg->Saved());
    QCOMPARE(amount->text(), keys);
    QTRY_VERIFY(amount->hasFocus());
    QCOMPARE(amount->selectedText(), keys); // ready to be typed over
    QCOMPARE(f.Count("select count(*) from Account;"), 1);
    QCOMPARE(f.Row("select ProjectName, InAmount from Account;"), (QStringList{"工资", "1"}));

    // Mended, it saves.
    QTest::keyClicks(amount, QStringLiteral("12"));
    QTest::mouseClick(Find(dlg.get(), 1010), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(dlg->Saved());
    QCOMPARE(StoredAmount(f, dialog), QStringLiteral("12"));
}

void TestEntryDialogs::decimalCommaLocaleStoresAPoint()
{
    const DefaultLocale german{QLocale(QLocale::German, QLocale::Germany)};
    Fixture f;
    SetDatabasePath(f.Path());
    CDlgZiJinLiuShuiZhiChu dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.ItemBox()->setEditText(QStringLiteral("房租"));
    auto *amount = Find<QLineEdit>(&dlg, 1023);
    amount->setFocus();
    QTest::keyClicks(amount, QStringLiteral("1,5,+2,25"));
    QCOMPARE(amount->text(), QStringLiteral("1,5+2,25")); // one separator a number
    QTest::keyClick(amount, Qt::Key_Tab);
    QCOMPARE(amount->text(), QStringLiteral("3.75"));
    QTest::mouseClick(Find(&dlg, 1010), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(dlg.Saved());
    QCOMPARE(f.Row("select OutAmount from Account;"), QStringList{"3.75"});

    // A plain comma amount is stored with a point too.
    CDlgZiJinLiuShuiZhiChu second;
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    second.ItemBox()->setEditText(QStringLiteral("房租"));
    auto *field = Find<QLineEdit>(&second, 1023);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("1,5"));
    QTest::mouseClick(Find(&second, 1010), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(second.Saved());
    QCOMPARE(f.Count("select count(*) from Account where OutAmount='1.50';"), 1);
}

// Older stores may hold amounts the field would refuse ("1,5"); an edit
// that leaves the amount alone keeps it as it is.
void TestEntryDialogs::untouchedStoredAmountIsKept()
{
    Fixture f;
    f.AddAccount("2012-03-04", "SZ1", "房租", "支出", "0", "1,5");
    SetDatabasePath(f.Path());
    CDlgZiJinLiuShuiShouRuChange dlg;
    dlg.SetCode(QStringLiteral("SZ1"));
    QVERIFY(dlg.Load());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto *amount = Find<QLineEdit>(&dlg, 1023);
    amount->setFocus();
    QTest::keyClick(amount, Qt::Key_Tab); // through the field, nothing changed
    QCOMPARE(amount->text(), QStringLiteral("1,5"));
    Find<QLineEdit>(&dlg, 1030)->setText(QStringLiteral("改了备注"));
    QTest::mouseClick(Find(&dlg, 1010), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(dlg.Saved());
    QCOMPARE(f.Row("select OutAmount, Remark from Account;"), (QStringList{"1,5", "改了备注"}));
}

QTEST_MAIN(TestEntryDialogs)
#include "tst_entry_dialogs.moc"
