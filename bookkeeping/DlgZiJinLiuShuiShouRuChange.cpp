/*
 * An edit dialog for one `Account` record, found by `m_code`. The first `exec` runs `Load`, which
 * reads the record and takes its kind from its type. It labels the fields by that kind, fills the
 * item combo with the project names of that type, and fills the form with the amount of the
 * record's own kind. `OnSave` writes the form back under the same code. `m_kind` from `Load`
 * chooses which amount column `UpdateEntry` changes.
 */
#include "DlgZiJinLiuShuiShouRuChange.h"

#include "CppSQLite3.h"
#include "DatabasePath.h"
#include "DbErrorBox.h"
#include "KestrovaIds.h"

#include <QComboBox>
#include <QLabel>

CDlgZiJinLiuShuiShouRuChange::CDlgZiJinLiuShuiShouRuChange(QWidget *parent)
    : CEntryDialog(parent, kid::IDD_DLG_ZIJINLIUSHUI_SHOURU_CHANGE, QStringLiteral("修改"),
                   QString(), QStringLiteral("日期："), QString())
{
}

void CDlgZiJinLiuShuiShouRuChange::Load()
{
    // Set first, so a failed read is not tried again by a later `exec`.
    m_loaded = true;
    AccountRecord rec;
    try {
        ReadAccount(DatabasePath(), m_code, rec);
    } catch (const CppSQLite3Exception &e) {
        ShowDbError(this, e);
    }
    // Anything but "收入", a missing record included, is an expense.
    m_kind = KindOfType(rec.accountType);
    const bool income = m_kind == EntryKind::Income;
    AmountLabel()->setText(income ? QStringLiteral("收入金额") : QStringLiteral("支出金额"));
    ItemLabel()->setText(income ? QStringLiteral("收入项目（必填）")
                                : QStringLiteral("支出项目（必填）"));

    QStringList names;
    // An empty type, from a missing record or a failed read, skips the name query. A failed name
    // query is silent, and any names read before it still reach the combo.
    if (!rec.accountType.isEmpty()) {
        try {
            ReadItemNames(DatabasePath(), rec.accountType, names);
        } catch (const CppSQLite3Exception &) {
        }
    }
    ItemBox()->addItems(names);
    // An unreadable stored date leaves the picker on today.
    SetForm({rec.projectName, ParseAccountDate(rec.accountDate), rec.companyName,
             income ? rec.inAmount : rec.outAmount, rec.remark});
}

int CDlgZiJinLiuShuiShouRuChange::exec()
{
    if (!m_loaded)
        Load();
    return CEntryDialog::exec();
}

void CDlgZiJinLiuShuiShouRuChange::OnSave()
{
    // No field is checked here: an empty item is saved as it is.
    try {
        UpdateEntry(DatabasePath(), m_code, m_kind, Form());
    } catch (const CppSQLite3Exception &e) {
        ShowDbError(this, e);
    }
    CloseSaved();
}
