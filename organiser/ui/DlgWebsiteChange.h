// 修改网址: changes the record with the given id; reports Saved().
#pragma once

#include "organiser/ui/RecordDialog.h"
#include "resources/KestrovaIds.h"

class CDlgWebsiteChange : public RecordDialog
{
    Q_OBJECT
public:
    // Same kind, size and fields as CDlgWebsiteAdd. The id in std::optional selects the record to
    // change.
    CDlgWebsiteChange(const Database &database, const QString &id, QWidget *parent = nullptr)
        : RecordDialog(database, RecordKind::Website, kid::IDD_DLG_WEBSITE_CHANGE,
                       QStringLiteral("修改网址"), kRecordDialogSize, Fields(),
                       std::optional<QString>(id), parent)
    {
    }

    // Static for the initialiser list. A field added or reordered here needs the same change in
    // CDlgWebsiteAdd::Fields, or the two forms no longer agree.
    static QList<RecordFieldSpec> Fields()
    {
        using namespace Qt::StringLiterals;
        return {{u"网站名称："_s, kid::IDC_REC_NAME, RecordFieldSpec::Line},
                {u"网址："_s, kid::IDC_REC_ADDRESS, RecordFieldSpec::Line},
                {u"备注："_s, kid::IDC_REC_REMARK, RecordFieldSpec::Multi}};
    }
};
