// 新增网址: enters a new record; reports Saved().
#pragma once

#include "organiser/ui/RecordDialog.h"
#include "resources/KestrovaIds.h"

class CDlgWebsiteAdd : public RecordDialog
{
    Q_OBJECT
public:
    // std::nullopt for the id makes this the add form, sized kRecordDialogSize like the contact
    // forms.
    explicit CDlgWebsiteAdd(const Database &database, QWidget *parent = nullptr)
        : RecordDialog(database, RecordKind::Website, kid::IDD_DLG_WEBSITE_ADD,
                       QStringLiteral("新增网址"), kRecordDialogSize, Fields(), std::nullopt,
                       parent)
    {
    }

    // Static so it can be built before the base. It must stay identical to
    // CDlgWebsiteChange::Fields; the import dialog fills the same name and address columns through
    // ImportWebsites.
    static QList<RecordFieldSpec> Fields()
    {
        using namespace Qt::StringLiterals;
        return {{u"网站名称："_s, kid::IDC_REC_NAME, RecordFieldSpec::Line},
                {u"网址："_s, kid::IDC_REC_ADDRESS, RecordFieldSpec::Line},
                {u"备注："_s, kid::IDC_REC_REMARK, RecordFieldSpec::Multi}};
    }
};
