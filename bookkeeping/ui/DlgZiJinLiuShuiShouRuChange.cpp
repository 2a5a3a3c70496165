#include "bookkeeping/ui/DlgZiJinLiuShuiShouRuChange.h"

#include "bookkeeping/ui/BookkeepingUi.h"
#include "data/logic/CppSQLite3.h"
#include "data/ui/DbErrorBox.h"
#include "data/ui/Notice.h"
#include "resources/KestrovaIds.h"

#include <QComboBox>
#include <QLabel>

CDlgZiJinLiuShuiShouRuChange::CDlgZiJinLiuShuiShouRuChange(const Database &database,
                                                           QWidget *parent)
    : CEntryDialog(database, parent, kid::IDD_DLG_ZIJINLIUSHUI_SHOURU_CHANGE,
                   QStringLiteral("修改"), QString(), QStringLiteral("日期："), QString())
{
}

bool CDlgZiJinLiuShuiShouRuChange::Load()
{
    m_loaded = true;
    m_ready = false;
    QWidget *owner = parentWidget() ? parentWidget() : this;
    AccountRecord rec;
    try {
        if (!ReadAccount(m_database, m_code, rec)) {
            // An empty row or a document of the histories: nothing to edit.
            ShowRecordMissing(owner);
            return false;
        }
    } catch (const CppSQLite3Exception &e) {
        ShowDbError(owner, e);
        return false;
    }
    // Anything but "收入" is an expense.
    m_kind = KindOfType(rec.accountType);
    const bool income = m_kind == EntryKind::Income;
    AmountLabel()->setText(income ? QStringLiteral("收入金额") : QStringLiteral("支出金额"));
    ItemLabel()->setText(income ? QStringLiteral("收入项目（必填）")
                                : QStringLiteral("支出项目（必填）"));

    QStringList names;
    if (!rec.accountType.isEmpty()) {
        try {
            ReadItemNames(m_database, rec.accountType, names);
        } catch (const CppSQLite3Exception &) {
        }
    }
    ItemBox()->addItems(names);
    // An unreadable stored date leaves the picker on today.
    SetForm({rec.projectName, ParseAccountDate(rec.accountDate), rec.companyName,
             income ? rec.inAmount : rec.outAmount, rec.remark});
    m_ready = true;
    return true;
}

int CDlgZiJinLiuShuiShouRuChange::exec()
{
    if (!m_loaded)
        Load();
    if (!m_ready)
        return QDialog::Rejected;
    return CEntryDialog::exec();
}

void CDlgZiJinLiuShuiShouRuChange::OnSave()
{
    // Only the amount is checked here: an empty item is saved as it is.
    EntryForm form = Form();
    if (!TakeAmount(form))
        return;
    int changed = 0;
    try {
        changed = UpdateEntry(m_database, m_code, m_kind, form);
    } catch (const CppSQLite3Exception &e) {
        // The record is as it was; the input stays for another try.
        ShowDbError(this, e);
        return;
    }
    if (changed == 0) {
        // Deleted since the dialog opened: nothing was saved.
        ShowRecordMissing(this);
        reject();
        return;
    }
    CloseSaved();
}
