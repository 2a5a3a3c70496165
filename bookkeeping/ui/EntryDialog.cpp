#include "bookkeeping/ui/EntryDialog.h"

#include "bookkeeping/logic/AmountExpression.h"
#include "bookkeeping/ui/AmountInput.h"
#include "bookkeeping/ui/BookkeepingUi.h"
#include "bookkeeping/ui/HistoryCompleter.h"
#include "data/logic/CppSQLite3.h"
#include "data/logic/Database.h"
#include "data/ui/DbErrorBox.h"
#include "data/ui/Notice.h"
#include "resources/KestrovaIds.h"
#include "skin/ui/GdipButton.h"
#include "skin/ui/OrangeEdit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

using bookui::Dlu;

CEntryDialog::CEntryDialog(const Database &database, QWidget *parent, int dialogId,
                           const QString &caption, const QString &itemLabel,
                           const QString &dateLabel, const QString &amountLabel)
    : QDialog(parent), m_database(database)
{
    setObjectName(QString::number(dialogId));
    setWindowTitle(caption);
    setFont(QFont(QStringLiteral("MS Shell Dlg"), 8));
    setFixedSize(Dlu(0, 0, 352, 135).size());
    bookui::SetBackground(this);

    m_item = new QComboBox(this);
    m_item->setObjectName(QString::number(kid::IDC_ENTRY_ITEM));
    m_item->setEditable(true);
    m_item->setInsertPolicy(QComboBox::NoInsert);
    m_item->setGeometry(Dlu(83, 18, 91, 12).adjusted(0, -2, 0, 2));

    m_date = new QDateEdit(QDate::currentDate(), this);
    m_date->setObjectName(QString::number(kid::IDC_ENTRY_DATE));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setGeometry(Dlu(241, 18, 91, 12).adjusted(0, -2, 0, 2));

    m_company = new QLineEdit(this);
    m_company->setObjectName(QString::number(kid::IDC_ENTRY_COMPANY));
    m_company->setGeometry(Dlu(83, 46, 91, 12).adjusted(0, -1, 0, 1));

    m_amount = new COrangeEdit(this);
    m_amount->setObjectName(QString::number(kid::IDC_ENTRY_AMOUNT));
    m_amount->setGeometry(Dlu(241, 46, 91, 12).adjusted(0, -1, 0, 1));
    // Sums may be typed; the locale's decimal comma counts as a point.
    m_amount->SetCharRule(
        [comma = WritesDecimalComma(QLocale())](char16_t ch, int at, const QString &text) {
            return AmountCharAccepted(ch, at, text, comma);
        });
    m_amountRule = new AmountValidator(m_amount);

    m_remark = new QLineEdit(this);
    m_remark->setObjectName(QString::number(kid::IDC_ENTRY_REMARK));
    m_remark->setGeometry(Dlu(85, 77, 248, 12).adjusted(0, -1, 0, 1));

    // What was typed before drops down while typing, most used first; a
    // company chosen or typed proposes what was last booked with it.
    m_companyHistory = new HistoryCompleter(m_company, HistoryField::Company, m_database);
    m_remarkHistory = new HistoryCompleter(m_remark, HistoryField::Remark, m_database);
    connect(m_companyHistory, &HistoryCompleter::chosen, this, &CEntryDialog::ProposeForCompany);
    connect(m_company, &QLineEdit::editingFinished, this, &CEntryDialog::ProposeForCompany);

    // Each label fills the room between the previous column and its control.
    auto labelFor = [this](QWidget *control, const QString &text, int id) {
        const QRect c = control->geometry();
        const int width = c.left() > 300 ? 92 : 120;
        return bookui::Label(this, text, QRect(c.left() - width - 4, c.top(), width, c.height()),
                             id, true);
    };
    m_itemLabel = labelFor(m_item, itemLabel, kid::IDC_ENTRY_ITEM_LABEL);
    labelFor(m_date, dateLabel, 0);
    labelFor(m_company, QStringLiteral("往来单位："), 0);
    m_amountLabel = labelFor(m_amount, amountLabel, kid::IDC_ENTRY_AMOUNT_LABEL);
    labelFor(m_remark, QStringLiteral("备注："), 0);
    // Only the two relabelled statics of the edit dialog carry their numbers.
    if (dialogId != kid::IDD_DLG_ZIJINLIUSHUI_SHOURU_CHANGE) {
        m_itemLabel->setObjectName(QString());
        m_amountLabel->setObjectName(QString());
    }

    auto *save = new CGdipButton(this, kid::IDB_PNG_BAOCUN, kid::IDC_BOOK_SAVE);
    save->move(Dlu(94, 111));
    auto *cancel = new CGdipButton(this, kid::IDB_PNG_QUXIAO, kid::IDC_BOOK_CANCEL);
    cancel->move(Dlu(190, 111));
    connect(save, &CGdipButton::clicked, this, [this] { OnSave(); });
    connect(cancel, &CGdipButton::clicked, this, &CEntryDialog::OnCancel);

    // Enter does nothing: it would otherwise end the dialog and lose the
    // typed entry. Save is reached only through button 1010.
    for (QWidget *w : {static_cast<QWidget *>(m_item), static_cast<QWidget *>(m_item->lineEdit()),
                       static_cast<QWidget *>(m_date), static_cast<QWidget *>(m_company),
                       static_cast<QWidget *>(m_amount), static_cast<QWidget *>(m_remark)})
        w->installEventFilter(this);
    // The picker's own edit sees the keys first.
    if (auto *dateText = m_date->findChild<QLineEdit *>())
        dateText->installEventFilter(this);
    m_item->setFocus();
}

EntryForm CEntryDialog::Form() const
{
    return {m_item->currentText(), m_date->date(), m_company->text(), m_amount->text(),
            m_remark->text()};
}

void CEntryDialog::SetForm(const EntryForm &form)
{
    m_item->setEditText(form.item);
    if (form.date.isValid())
        m_date->setDate(form.date);
    m_company->setText(form.company);
    m_amountRule->SetTextAsIs(form.amount); // a stored amount is shown as it is
    m_amountAsShown = form.amount;
    m_remark->setText(form.remark);
}

bool CEntryDialog::TakeAmount(EntryForm &form)
{
    form.amount = m_amount->text();
    if (!m_amountAsShown.isEmpty() && form.amount == m_amountAsShown)
        return true; // stored earlier, left alone: kept as it is
    const AmountOutcome outcome = WorkOutAmount(form.amount);
    if (!outcome.Usable()) {
        ShowNotice(this, AmountNotice(outcome.check));
        m_amount->setFocus(Qt::OtherFocusReason);
        m_amount->selectAll();
        return false;
    }
    if (outcome.text != form.amount)
        m_amountRule->SetTextAsIs(outcome.text);
    form.amount = outcome.text;
    return true;
}

void CEntryDialog::WorkOutShownAmount()
{
    const QString typed = m_amount->text();
    if (!m_amountAsShown.isEmpty() && typed == m_amountAsShown)
        return;
    // A text that is no amount stays for the user to mend; save says why.
    const AmountOutcome outcome = WorkOutAmount(typed);
    if (outcome.check == AmountCheck::WorkedOut && outcome.text != typed)
        m_amountRule->SetTextAsIs(outcome.text);
}

void CEntryDialog::ProposeForCompany()
{
    const QString company = m_company->text();
    if (company.isEmpty() || company == m_proposedFor)
        return;
    const QString item = m_item->currentText();
    const QString amount = m_amount->text();
    const bool itemFree = item.isEmpty() || item == m_proposedItem;
    const bool amountFree = amount.isEmpty() || amount == m_proposedAmount;
    if (!itemFree && !amountFree)
        return;
    EntryProposal last;
    try {
        last = LastUseOfCompany(m_database, BookedKind(), company);
    } catch (const CppSQLite3Exception &) {
        return; // nothing to propose; the entry goes on by hand
    }
    m_proposedFor = company;
    if (!last.found)
        return;
    if (itemFree && !last.item.isEmpty()) {
        m_item->setEditText(last.item);
        m_item->lineEdit()->selectAll();
        m_proposedItem = last.item;
    }
    // An amount the field could not save (an older "1,5") is not proposed.
    const AmountOutcome lastAmount = WorkOutAmount(last.amount);
    if (amountFree && lastAmount.Usable() && !lastAmount.text.isEmpty()) {
        m_amountRule->SetTextAsIs(lastAmount.text);
        m_amount->selectAll();
        m_proposedAmount = lastAmount.text;
    }
}

bool CEntryDialog::StepDate(QKeyEvent *event)
{
    const QString text = event->text();
    int days = 0;
    if (event->key() == Qt::Key_Plus || text == u"+")
        days = 1;
    else if (event->key() == Qt::Key_Minus || text == u"-" || text == u"\u2212")
        days = -1;
    if (days == 0 || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    m_date->setDate(m_date->date().addDays(days));
    return true;
}

void CEntryDialog::CloseSaved()
{
    m_saved = true;
    accept();
}

void CEntryDialog::OnCancel()
{
    m_saved = false;
    accept(); // the same end code as save; the flag tells them apart
}

bool CEntryDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_amount && event->type() == QEvent::FocusOut)
        WorkOutShownAmount();
    if (event->type() == QEvent::KeyPress && (watched == m_date || watched->parent() == m_date)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (StepDate(key))
            return true;
        // Tab leaves the picker, as the system's date picker does, rather
        // than walking its year, month and day; the arrows still move
        // between them.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            focusNextPrevChild(key->key() == Qt::Key_Tab &&
                               !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && bookui::IsEnter(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void CEntryDialog::keyPressEvent(QKeyEvent *event)
{
    if (bookui::IsEnter(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

CNewEntryDialog::CNewEntryDialog(const Database &database, QWidget *parent, EntryKind kind)
    : CEntryDialog(
          database, parent,
          kind == EntryKind::Income ? kid::IDD_DLG_ZIJINLIUSHUI_SHOURU
                                    : kid::IDD_DLG_ZIJINLIUSHUI_ZHICHU,
          kind == EntryKind::Income ? QStringLiteral("新增收入") : QStringLiteral("新增支出"),
          kind == EntryKind::Income ? QStringLiteral("收入项目：")
                                    : QStringLiteral("支出项目（必填）："),
          kind == EntryKind::Income ? QStringLiteral("日期：") : QStringLiteral("业务日期："),
          kind == EntryKind::Income ? QStringLiteral("收入金额：") : QStringLiteral("支出金额：")),
      m_kind(kind)
{
    // A failing fill is silent: the list keeps what was read.
    QStringList names;
    try {
        ReadItemNames(m_database, KindText(kind), names);
    } catch (const CppSQLite3Exception &) {
    }
    ItemBox()->addItems(names);
    ItemBox()->setCurrentIndex(-1);
    ItemBox()->setEditText(QString());
}

void CNewEntryDialog::OnSave()
{
    EntryForm form = Form();
    const QString notice = ValidateNewEntry(m_kind, form);
    if (!notice.isEmpty()) {
        ShowNotice(this, notice);
        return;
    }
    if (!TakeAmount(form))
        return;
    try {
        m_savedCode =
            InsertNewEntry(m_database, m_kind, form, QDateTime::currentDateTime()).accountCode;
    } catch (const CppSQLite3Exception &e) {
        // Nothing was written; the entry stays on screen to be saved again.
        ShowDbError(this, e);
        return;
    }
    CloseSaved();
}
