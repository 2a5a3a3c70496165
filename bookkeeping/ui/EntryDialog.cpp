#include "bookkeeping/ui/EntryDialog.h"

#include "bookkeeping/ui/AmountInput.h"
#include "bookkeeping/ui/BookkeepingUi.h"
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
    m_amountRule = new AmountValidator(m_amount);

    m_remark = new QLineEdit(this);
    m_remark->setObjectName(QString::number(kid::IDC_ENTRY_REMARK));
    m_remark->setGeometry(Dlu(85, 77, 248, 12).adjusted(0, -1, 0, 1));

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
    m_remark->setText(form.remark);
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
    const EntryForm form = Form();
    const QString notice = ValidateNewEntry(m_kind, form);
    if (!notice.isEmpty()) {
        ShowNotice(this, notice);
        return;
    }
    try {
        InsertNewEntry(m_database, m_kind, form, QDateTime::currentDateTime());
    } catch (const CppSQLite3Exception &e) {
        // Nothing was written; the entry stays on screen to be saved again.
        ShowDbError(this, e);
        return;
    }
    CloseSaved();
}
