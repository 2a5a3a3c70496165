/*
 * Qt Test cases drive the three entry dialogs with simulated keys and clicks against a temporary
 * fixture database. They check both the widgets and the rows written to the Account table. Each
 * test builds a Fixture, opens a Database on its path and creates a dialog, either directly or
 * through EntryDialog. It then waits for the dialog to be exposed or active and finds controls by
 * their numeric object names through Find. Keys go through Press and Type, which target the open
 * drop-down list or the focused widget, so completer lists get keys as they would from a user.
 * Message boxes are answered by the Modal helpers, and cleanup cancels any answer left pending so
 * it cannot reach the next test.
 */
#include "Fixture.h"
#include "Modal.h"
#include "bookkeeping/logic/AmountExpression.h"
#include "bookkeeping/ui/DlgZiJinLiuShuiShouRu.h"
#include "bookkeeping/ui/DlgZiJinLiuShuiShouRuChange.h"
#include "bookkeeping/ui/DlgZiJinLiuShuiZhiChu.h"
#include "bookkeeping/ui/HistoryCompleter.h"
#include "data/logic/Database.h"

#include <QAbstractItemView>
#include <QCompleter>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProcess>

#include <memory>

// Lets AmountCheck values sit in a QTest data column, which the QFETCH in
// refusedAmountSaysWhyAndKeepsTheInput needs.
Q_DECLARE_METATYPE(AmountCheck)

namespace {

// Looks a control up among all descendants by its object name, the decimal form of id; a miss only
// warns and returns null.
template <typename T = QWidget> T *Find(QWidget *parent, int id)
{
    T *w = parent->findChild<T *>(QString::number(id));
    if (!w)
        qWarning("control %d not found", id);
    return w;
}

// The three entry dialogs: 0 new income, 1 new expense, 2 edit of SZ1.
std::unique_ptr<CEntryDialog> EntryDialog(const Database &database, int which)
{
    if (which == 0)
        return std::make_unique<CDlgZiJinLiuShuiShouRu>(database);
    if (which == 1)
        return std::make_unique<CDlgZiJinLiuShuiZhiChu>(database);
    // Any value other than 0 or 1 gives the edit dialog loaded with record SZ1, so the caller must
    // have added SZ1 first; a failed Load only warns, and the later Saved or stored-amount checks
    // then fail instead.
    auto edit = std::make_unique<CDlgZiJinLiuShuiShouRuChange>(database);
    edit->SetCode(QStringLiteral("SZ1"));
    if (!edit->Load())
        qWarning("SZ1 could not be read");
    return edit;
}

// Indexed by the same dialog numbers EntryDialog takes, to name each data row.
const char *const kDialogNames[] = {"income", "expense", "edit"};

// The amount column a dialog writes: income and the edit of SZ1 (an income)
// write InAmount.
QString StoredAmount(const Fixture &f, int dialog)
{
    // Each caller starts from a fixture holding only SZ1, so a new entry is the one row whose code
    // is not SZ1, while the edit dialog rewrites SZ1 itself; value(0) takes the first column of
    // the row returned.
    return f
        .Row(dialog == 1 ? QStringLiteral("select OutAmount from Account where AccountCode<>'SZ1';")
             : dialog == 0
                 ? QStringLiteral("select InAmount from Account where AccountCode<>'SZ1';")
                 : QStringLiteral("select InAmount from Account where AccountCode='SZ1';"))
        .value(0);
}

// Sets the default locale for one test.
struct DefaultLocale
{
    // The member initialiser of m_old runs before this body, so it captures the default locale in
    // force before it is replaced.
    explicit DefaultLocale(const QLocale &l) { QLocale::setDefault(l); }
    // Restores the earlier locale when the test's scope ends, also when a failed check returns
    // early.
    ~DefaultLocale() { QLocale::setDefault(m_old); }
    QLocale m_old = QLocale();
};

// A key as the user presses it: to the open drop-down list when there is
// one, else to the control with the focus.
void Press(Qt::Key key, const QString &text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // A visible completer list is an active popup, so Down and Return reach the list first, as
    // they would for a user.
    QWidget *target = QApplication::activePopupWidget();
    if (!target)
        target = QApplication::focusWidget();
    // QVERIFY returns only from this helper, so a missing target records a failure but the calling
    // test goes on.
    QVERIFY(target);
    // Without text the key is clicked as a bare key code; with text the event carries that text,
    // as the '-' and '+' presses on the date field do.
    if (text.isEmpty())
        QTest::keyClick(target, key, mods);
    else
        QTest::sendKeyEvent(QTest::Click, target, key, text, mods);
}

// Characters typed into `target` (the focus when none is given), one key each.
void Type(const QString &text, QWidget *target = nullptr)
{
    for (const QChar c : text) {
        QWidget *to = target ? target : QApplication::focusWidget();
        QVERIFY(to);
        // Each character is sent as Key_unknown with the character as its text, so characters with
        // no key code, such as the CJK ones, arrive as typed input; with no target the focus is
        // taken anew for each character.
        QTest::sendKeyEvent(QTest::Click, to, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Reads the completer's completion model row by row, first column only, giving the offered texts
// in list order.
QStringList Offered(HistoryCompleter *history)
{
    QStringList out;
    QAbstractItemModel *m = history->Completer()->completionModel();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, 0).data().toString();
    return out;
}

} // namespace

class TestEntryDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test function and data row, dropping any box answer a test set up but never
    // used.
    void cleanup() { CancelPendingModals(); }
    void sumIsWorkedOutOnLeaveAndSave_data();
    void sumIsWorkedOutOnLeaveAndSave();
    void refusedAmountSaysWhyAndKeepsTheInput_data();
    void refusedAmountSaysWhyAndKeepsTheInput();
    void decimalCommaLocaleStoresAPoint();
    void untouchedStoredAmountIsKept();
    void expenseBookedByKeysAlone();
    void proposalsNeverOverwriteTyping();
    void dateKeysMoveByADay_data();
    void dateKeysMoveByADay();
};

// Every case runs for all three dialogs. For example, 12.5+3*2 is 12.5+6, shown as 18.50, and
// 100/3 is cut to 33.33. A plain 12. with no operator stays as typed. For (2+.3a)*2, the shown
// 10.00 is (2+3)*2, so both the point after + and the letter are dropped.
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
    // The one income record SZ1 gives the edit dialog something to load and lets StoredAmount tell
    // a new row apart from it.
    Fixture f;
    f.AddAccount("2012-03-04", "SZ1", "工资", "收入", "1", "0");
    Database database(f.Path());
    std::unique_ptr<CEntryDialog> dlg = EntryDialog(database, dialog);
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    // The item is set directly through the combo box's edit text; only the amount goes through
    // keys.
    dlg->ItemBox()->setEditText(QStringLiteral("奖金"));
    auto *amount = Find<QLineEdit>(dlg.get(), 1023);
    amount->setFocus();
    // Selected first, so the keys replace what the field holds, which for the edit dialog is SZ1's
    // stored amount.
    amount->selectAll();
    QTest::keyClicks(amount, keys);
    // Leaving the field with Tab is what replaces the sum by its result, which the next two checks
    // rely on.
    QTest::keyClick(amount, Qt::Key_Tab);
    QVERIFY(!amount->hasFocus());
    QCOMPARE(amount->text(), shown);
    // Clicks the save control at (10,10), inside its bounds; Saved reports whether the dialog
    // wrote the record.
    QTest::mouseClick(Find(dlg.get(), 1010), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(dlg->Saved());
    // The stored text equals the shown one, so the two-decimal result, or the plain amount as
    // typed, is what reaches the database.
    QCOMPARE(StoredAmount(f, dialog), shown);

    // Saved straight from the field, without leaving it first.
    if (dialog == 2) {
        std::unique_ptr<CEntryDialog> again = EntryDialog(database, dialog);
        again->show();
        QVERIFY(QTest::qWaitForWindowExposed(again.get()));
        auto *field = Find<QLineEdit>(again.get(), 1023);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("1+1"));
        // No Tab before the click, so the save itself must work out 1+1 and store 2.00.
        QTest::mouseClick(Find(again.get(), 1010), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(again->Saved());
        QCOMPARE(StoredAmount(f, dialog), QStringLiteral("2.00"));
    }
}

// Each sum is refused with the reason the notice must give: a trailing operator, 5/0, 5-10 giving
// -5, and 99999999999 squared, which the check refuses as too large.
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
    Database database(f.Path());
    std::unique_ptr<CEntryDialog> dlg = EntryDialog(database, dialog);
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    dlg->ItemBox()->setEditText(QStringLiteral("奖金"));
    auto *amount = Find<QLineEdit>(dlg.get(), 1023);
    amount->setFocus();
    amount->selectAll();
    QTest::keyClicks(amount, keys);
    QTest::keyClick(amount, Qt::Key_Tab);
    QCOMPARE(amount->text(), keys); // left as typed, for the user to mend

    // The answer is armed before the click that raises the box, since the modal box blocks until
    // answered; box records its caption and text.
    BoxSeen box;
    AnswerNextBox(&box, QMessageBox::Ok);
    QTest::mouseClick(Find(dlg.get(), 1010), Qt::LeftButton, {}, QPoint(10, 10));
    // Polls the event loop until the box has been seen or the timeout passes.
    QTRY_VERIFY(box.seen);
    QCOMPARE(box.caption, QStringLiteral("提示"));
    QCOMPARE(box.text, AmountNotice(check));
    QVERIFY(dlg->isVisible());
    QVERIFY(!dlg->Saved());
    QCOMPARE(amount->text(), keys);
    QCOMPARE(dlg->focusWidget(), amount);   // the keys go to the amount once the box is gone
    QCOMPARE(amount->selectedText(), keys); // ready to be typed over
    // Still the single SZ1 record with its values, so a refused save writes nothing, for the edit
    // dialog too.
    QCOMPARE(f.Count("select count(*) from Account;"), 1);
    QCOMPARE(f.Row("select ProjectName, InAmount from Account;"), (QStringList{"工资", "1"}));

    // Mended, it saves.
    QTest::keyClicks(amount, QStringLiteral("12"));
    QTest::mouseClick(Find(dlg.get(), 1010), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(dlg->Saved());
    // A plain amount is stored as typed, 12 without decimals.
    QCOMPARE(StoredAmount(f, dialog), QStringLiteral("12"));
}

void TestEntryDialogs::decimalCommaLocaleStoresAPoint()
{
    // Declared first, so the dialog is built under the German locale and the locale is restored
    // last, after the fixture is gone.
    const DefaultLocale german{QLocale(QLocale::German, QLocale::Germany)};
    Fixture f;
    Database database(f.Path());
    CDlgZiJinLiuShuiZhiChu dlg(database);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.ItemBox()->setEditText(QStringLiteral("房租"));
    auto *amount = Find<QLineEdit>(&dlg, 1023);
    amount->setFocus();
    // The second comma of 1,5 is refused, leaving 1,5+2,25; on Tab this is 1.5 + 2.25 = 3.75,
    // shown and stored with a point.
    QTest::keyClicks(amount, QStringLiteral("1,5,+2,25"));
    QCOMPARE(amount->text(), QStringLiteral("1,5+2,25")); // one separator a number
    QTest::keyClick(amount, Qt::Key_Tab);
    QCOMPARE(amount->text(), QStringLiteral("3.75"));
    QTest::mouseClick(Find(&dlg, 1010), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(dlg.Saved());
    QCOMPARE(f.Row("select OutAmount from Account;"), QStringList{"3.75"});

    // A plain comma amount is stored with a point too.
    CDlgZiJinLiuShuiZhiChu second(database);
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    second.ItemBox()->setEditText(QStringLiteral("房租"));
    auto *field = Find<QLineEdit>(&second, 1023);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("1,5"));
    // Saved without leaving the field: 1,5 is no sum, yet it is stored as 1.50 with a point.
    QTest::mouseClick(Find(&second, 1010), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(second.Saved());
    QCOMPARE(f.Count("select count(*) from Account where OutAmount='1.50';"), 1);
}

// Older stores may hold amounts the field would refuse ("1,5"); an edit
// that leaves the amount alone keeps it as it is.
void TestEntryDialogs::untouchedStoredAmountIsKept()
{
    Fixture f;
    // The OutAmount column holds 1,5, which the field would refuse if typed.
    f.AddAccount("2012-03-04", "SZ1", "房租", "支出", "0", "1,5");
    Database database(f.Path());
    CDlgZiJinLiuShuiShouRuChange dlg(database);
    dlg.SetCode(QStringLiteral("SZ1"));
    QVERIFY(dlg.Load());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto *amount = Find<QLineEdit>(&dlg, 1023);
    amount->setFocus();
    // Tab alone passes through the field, and the text stays 1,5, unchanged and unreformatted.
    QTest::keyClick(amount, Qt::Key_Tab); // through the field, nothing changed
    QCOMPARE(amount->text(), QStringLiteral("1,5"));
    // Only the remark changes, so the save writes while the amount is left as loaded.
    Find<QLineEdit>(&dlg, 1030)->setText(QStringLiteral("改了备注"));
    QTest::mouseClick(Find(&dlg, 1010), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(dlg.Saved());
    QCOMPARE(f.Row("select OutAmount, Remark from Account;"), (QStringList{"1,5", "改了备注"}));
}

// The typical expense: a company chosen from two letters of history, its
// last item and amount proposed, the amount typed over with a sum, the
// remark completed, yesterday's date, saved, all without the mouse.
void TestEntryDialogs::expenseBookedByKeysAlone()
{
    Fixture f;
    f.AddProject("日用品", "支出");
    f.AddProject("食品", "支出");
    const auto add = [&f](const char *code, const char *item, const char *out, const char *created,
                          const char *company, const char *remark) {
        f.Exec(QStringLiteral("insert into Account values ('2012-01-01', ?, ?, '支出', '0', ?, ?, "
                              "?, ?);"),
               {QString::fromUtf8(code), QString::fromUtf8(item), QString::fromUtf8(out),
                QString::fromUtf8(remark), QString::fromUtf8(created), QString::fromUtf8(company)});
    };
    // 超市 is used three times and 超值店 once, so 超市 is offered first. 超市's latest CreateDate is SZ2's
    // 2012-03-01, so it proposes 日用品 and 35.50 although SZ4 has a later code. 周末采购 has three uses
    // and 周一午饭 one.
    add("SZ1", "食品", "20", "2012-01-05 10:00:00", "超市", "周末采购");
    add("SZ2", "日用品", "35.50", "2012-03-01 09:00:00", "超市", "周末采购");
    add("SZ3", "食品", "9", "2012-02-01 09:00:00", "超值店", "周一午饭");
    add("SZ4", "食品", "9", "2012-02-02 09:00:00", "超市", "周末采购");
    Database database(f.Path());

    CDlgZiJinLiuShuiZhiChu dlg(database);
    dlg.show();
    dlg.activateWindow();
    // Waited for as active, not only exposed, because focus checks and completer popups need the
    // active window.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    const QDate today = QDate::currentDate();
    QCOMPARE(QApplication::focusWidget(), dlg.ItemBox());

    Press(Qt::Key_Tab); // to the date
    QVERIFY(Find(&dlg, 1038)->isAncestorOf(QApplication::focusWidget()) ||
            QApplication::focusWidget() == Find(&dlg, 1038));
    // Minus on the date moves it back one day, to yesterday, which the stored row must show.
    Press(Qt::Key_Minus, QStringLiteral("-"));
    Press(Qt::Key_Tab); // to the company
    QCOMPARE(QApplication::focusWidget(), Find(&dlg, 1032));
    Type(QStringLiteral("超"));
    QTRY_VERIFY(dlg.CompanyCompletion()->Completer()->popup()->isVisible());
    QCOMPARE(Offered(dlg.CompanyCompletion()), (QStringList{"超市", "超值店"}));
    // When the screenshot directory variable is set, it waits for the list to paint and runs the
    // import command to capture the root window; otherwise nothing happens.
    if (const QString shots = qEnvironmentVariable("KESTROVA_SHOT_DIR"); !shots.isEmpty()) {
        QTest::qWait(300);
        QProcess::execute(QStringLiteral("import"),
                          {QStringLiteral("-window"), QStringLiteral("root"),
                           shots + QStringLiteral("/entry-completion.png")});
    }
    // Down highlights the first offer, 超市, and Return accepts it and closes the list.
    Press(Qt::Key_Down);
    Press(Qt::Key_Return);
    QTRY_VERIFY(!dlg.CompanyCompletion()->Completer()->popup()->isVisible());
    QCOMPARE(Find<QLineEdit>(&dlg, 1032)->text(), QStringLiteral("超市"));
    // What was last booked with it is proposed, nothing more.
    QCOMPARE(dlg.ItemBox()->currentText(), QStringLiteral("日用品"));
    QCOMPARE(dlg.ItemBox()->lineEdit()->selectedText(), QStringLiteral("日用品"));
    QVERIFY(dlg.isVisible());

    Press(Qt::Key_Tab); // to the amount, the proposal selected to type over
    auto *amount = Find<QLineEdit>(&dlg, 1023);
    QCOMPARE(QApplication::focusWidget(), amount);
    // The amount proposed with the company is selected on entry, ready to be typed over.
    QCOMPARE(amount->selectedText(), QStringLiteral("35.50"));
    if (const QString shots = qEnvironmentVariable("KESTROVA_SHOT_DIR"); !shots.isEmpty()) {
        QTest::qWait(300);
        QProcess::execute(QStringLiteral("import"),
                          {QStringLiteral("-window"), QStringLiteral("root"),
                           shots + QStringLiteral("/entry-proposal.png")});
    }
    // Typed over the selected proposal; 12+3 stays as typed until Tab turns it into 15.00.
    Type(QStringLiteral("12+3"));
    QCOMPARE(amount->text(), QStringLiteral("12+3"));
    Press(Qt::Key_Tab); // to the remark; the sum is worked out
    QCOMPARE(amount->text(), QStringLiteral("15.00"));
    QCOMPARE(QApplication::focusWidget(), Find(&dlg, 1030));
    Type(QStringLiteral("周"));
    QTRY_VERIFY(dlg.RemarkCompletion()->Completer()->popup()->isVisible());
    QCOMPARE(Offered(dlg.RemarkCompletion()), (QStringList{"周末采购", "周一午饭"}));
    Press(Qt::Key_Down);
    Press(Qt::Key_Return);
    QTRY_VERIFY(!dlg.RemarkCompletion()->Completer()->popup()->isVisible());
    Press(Qt::Key_Tab); // to 保存
    QCOMPARE(QApplication::focusWidget(), Find(&dlg, 1010));
    Press(Qt::Key_Space);
    QTRY_VERIFY(!dlg.isVisible());
    QVERIFY(dlg.Saved());
    // The new row is the one whose code is none of the four. It holds yesterday's date, the
    // proposed item, InAmount 0, the worked-out sum and both completed texts.
    QCOMPARE(f.Row("select AccountDate, ProjectName, AccountType, InAmount, OutAmount, Remark, "
                   "CompanyName from Account where AccountCode not in ('SZ1','SZ2','SZ3','SZ4');"),
             (QStringList{today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd")), "日用品",
                          "支出", "0", "15.00", "周末采购", "超市"}));
}

// A proposal goes only where nothing was typed; a field still holding the
// previous company's proposal takes the next one.
void TestEntryDialogs::proposalsNeverOverwriteTyping()
{
    Fixture f;
    f.AddAccount("2012-01-01", "SZ1", "食品", "支出", "0", "20", "", "超市");
    f.AddAccount("2012-01-01", "SZ2", "水费", "支出", "0", "60", "", "自来水");
    f.AddAccount("2012-01-01", "SZ3", "旧账", "支出", "0", "1,5", "", "老店");
    f.AddAccount("2012-01-01", "SZ4", "工资", "收入", "100", "0", "", "公司");
    Database database(f.Path());
    CDlgZiJinLiuShuiZhiChu dlg(database);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto *company = Find<QLineEdit>(&dlg, 1032);
    auto *amount = Find<QLineEdit>(&dlg, 1023);
    // Types the company, hides its list so the list holds no keys, then clears the focus; leaving
    // the field is what applies the proposals.
    const auto leaveCompanyWith = [&](const QString &text) {
        company->setFocus();
        company->selectAll();
        Type(text, company);
        dlg.CompanyCompletion()->Completer()->popup()->hide();
        company->clearFocus();
    };
    leaveCompanyWith(QStringLiteral("超市"));
    QCOMPARE(dlg.Form().item, QStringLiteral("食品"));
    QCOMPARE(amount->text(), QStringLiteral("20"));

    // The previous values were only proposals, so the next company's item and amount replace them.
    leaveCompanyWith(QStringLiteral("自来水")); // the proposals follow
    QCOMPARE(dlg.Form().item, QStringLiteral("水费"));
    QCOMPARE(amount->text(), QStringLiteral("60"));

    amount->setFocus();
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("7"));
    // The item follows 超市 again, but the 7 typed into the amount is kept.
    leaveCompanyWith(QStringLiteral("超市")); // the amount typed stays
    QCOMPARE(dlg.Form().item, QStringLiteral("食品"));
    QCOMPARE(amount->text(), QStringLiteral("7"));

    // An emptied field takes proposals again.
    amount->clear();
    // 老店's last amount, 1,5, is one the field refuses, so the amount stays empty while the item 旧账
    // is still proposed.
    leaveCompanyWith(QStringLiteral("老店")); // an amount the field would refuse is not proposed
    QCOMPARE(dlg.Form().item, QStringLiteral("旧账"));
    QCOMPARE(amount->text(), QString());

    // 公司 has only an income record, so the expense dialog finds nothing and keeps 旧账 and the empty
    // amount.
    leaveCompanyWith(QStringLiteral("公司")); // income only: nothing for an expense
    QCOMPARE(dlg.Form().item, QStringLiteral("旧账"));
    QCOMPARE(amount->text(), QString());
}

void TestEntryDialogs::dateKeysMoveByADay_data()
{
    QTest::addColumn<int>("dialog");
    for (int d = 0; d < 3; ++d)
        QTest::newRow(kDialogNames[d]) << d;
}

void TestEntryDialogs::dateKeysMoveByADay()
{
    QFETCH(int, dialog);
    Fixture f;
    // SZ1's date is the edit dialog's starting date, the first day of a month.
    f.AddAccount("2012-03-01", "SZ1", "工资", "收入", "1", "0");
    Database database(f.Path());
    std::unique_ptr<CEntryDialog> dlg = EntryDialog(database, dialog);
    dlg->show();
    dlg->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
    auto *date = Find<QDateEdit>(dlg.get(), 1038);
    // The checks are relative to whatever date each dialog opened with.
    const QDate start = date->date();
    date->setFocus();
    Press(Qt::Key_Minus, QStringLiteral("-"));
    QCOMPARE(date->date(), start.addDays(-1));
    // Minus from the keypad steps back too, to start - 2.
    Press(Qt::Key_Minus, QStringLiteral("-"), Qt::KeypadModifier);
    QCOMPARE(date->date(), start.addDays(-2));
    // Plus with Shift, from the keypad and plain, three steps in all, take start - 2 up to start +
    // 1.
    Press(Qt::Key_Plus, QStringLiteral("+"), Qt::ShiftModifier);
    Press(Qt::Key_Plus, QStringLiteral("+"), Qt::KeypadModifier);
    Press(Qt::Key_Plus, QStringLiteral("+"));
    QCOMPARE(date->date(), start.addDays(1));
    // Across a month's end, as the edit dialog's 2012-03-01 shows.
    date->setDate(QDate(2012, 3, 1));
    Press(Qt::Key_Minus, QStringLiteral("-"));
    QCOMPARE(date->date(), QDate(2012, 2, 29));
    dlg->ItemBox()->setEditText(QStringLiteral("奖金"));
    QTest::mouseClick(Find(dlg.get(), 1010), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(dlg->Saved());
    // Counted by date, which holds alike for the new entries and the rewritten SZ1.
    QCOMPARE(f.Count("select count(*) from Account where AccountDate='2012-02-29';"), 1);
}

// QTEST_MAIN creates the QApplication the dialogs need.
QTEST_MAIN(TestEntryDialogs)
#include "tst_entry_dialogs.moc"
