// 新增联系人: enters a new record; reports Saved().
#pragma once

#include "organiser/ui/RecordDialog.h"
#include "resources/KestrovaIds.h"

class CDlgAddressBookAdd : public RecordDialog
{
    Q_OBJECT
public:
    // Passing std::nullopt instead of an id is what makes this the add form. It uses
    // kRecordDialogSize, as the website forms do.
    explicit CDlgAddressBookAdd(const Database &database, QWidget *parent = nullptr)
        : RecordDialog(database, RecordKind::AddressBook, kid::IDD_DLG_ADDRESSBOOK_ADD,
                       QStringLiteral("新增联系人"), kRecordDialogSize, Fields(), std::nullopt,
                       parent)
    {
    }

    // Static, so it can be built in the initialiser list before the base exists. It must stay
    // identical to CDlgAddressBookChange::Fields, or the two forms differ.
    static QList<RecordFieldSpec> Fields()
    {
        using namespace Qt::StringLiterals;
        return {{u"姓名："_s, kid::IDC_REC_NAME, RecordFieldSpec::Line},
                {u"电话："_s, kid::IDC_REC_TEL, RecordFieldSpec::Line},
                {u"地址："_s, kid::IDC_REC_ADDRESS, RecordFieldSpec::Line},
                {u"备注："_s, kid::IDC_REC_REMARK, RecordFieldSpec::Multi}};
    }
};
