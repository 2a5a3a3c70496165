// 修改联系人: changes the record with the given id; reports Saved().
#pragma once

#include "organiser/ui/RecordDialog.h"
#include "resources/KestrovaIds.h"

class CDlgAddressBookChange : public RecordDialog
{
    Q_OBJECT
public:
    // The kind, size and field list match CDlgAddressBookAdd. The id, wrapped in std::optional,
    // picks the record that is loaded and changed.
    CDlgAddressBookChange(const Database &database, const QString &id, QWidget *parent = nullptr)
        : RecordDialog(database, RecordKind::AddressBook, kid::IDD_DLG_ADDRESSBOOK_CHANGE,
                       QStringLiteral("修改联系人"), kRecordDialogSize, Fields(),
                       std::optional<QString>(id), parent)
    {
    }

    // Duplicates the add form's list, so a field added or reordered here needs the same change in
    // CDlgAddressBookAdd::Fields. The remark is the only multi-line field.
    static QList<RecordFieldSpec> Fields()
    {
        using namespace Qt::StringLiterals;
        return {{u"姓名："_s, kid::IDC_REC_NAME, RecordFieldSpec::Line},
                {u"电话："_s, kid::IDC_REC_TEL, RecordFieldSpec::Line},
                {u"地址："_s, kid::IDC_REC_ADDRESS, RecordFieldSpec::Line},
                {u"备注："_s, kid::IDC_REC_REMARK, RecordFieldSpec::Multi}};
    }
};
