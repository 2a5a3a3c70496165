// 修改记事: changes the record with the given id; reports Saved().
#pragma once

#include "organiser/ui/RecordDialog.h"
#include "resources/KestrovaIds.h"

class CDlgMemoChange : public RecordDialog
{
    Q_OBJECT
public:
    // Same kind, size and fields as CDlgMemoAdd. The id, passed as std::optional, selects the
    // record to load and change.
    CDlgMemoChange(const Database &database, const QString &id, QWidget *parent = nullptr)
        : RecordDialog(database, RecordKind::Memo, kid::IDD_DLG_MEMO_CHANGE,
                       QStringLiteral("修改记事"), kMemoDialogSize, Fields(),
                       std::optional<QString>(id), parent)
    {
    }

    // Static so the base constructor can use it. Any change here needs the same change in
    // CDlgMemoAdd::Fields, or adding and changing a note show different forms.
    static QList<RecordFieldSpec> Fields()
    {
        using namespace Qt::StringLiterals;
        return {{u"时间："_s, kid::IDC_MEMO_TIME, RecordFieldSpec::DateTime},
                {u"标题："_s, kid::IDC_MEMO_TITLE, RecordFieldSpec::Line},
                {u"内容："_s, kid::IDC_MEMO_CONTENT, RecordFieldSpec::Multi}};
    }
};
