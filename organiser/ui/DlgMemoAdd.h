// 新增记事: enters a new record; reports Saved().
#pragma once

#include "organiser/ui/RecordDialog.h"
#include "resources/KestrovaIds.h"

class CDlgMemoAdd : public RecordDialog
{
    Q_OBJECT
public:
    // std::nullopt for the id makes this the add form. Unlike the contact and website forms, it
    // takes kMemoDialogSize.
    explicit CDlgMemoAdd(const Database &database, QWidget *parent = nullptr)
        : RecordDialog(database, RecordKind::Memo, kid::IDD_DLG_MEMO_ADD,
                       QStringLiteral("新增记事"), kMemoDialogSize, Fields(), std::nullopt, parent)
    {
    }

    // The time field is the only DateTime field among these forms. The list must match
    // CDlgMemoChange::Fields.
    static QList<RecordFieldSpec> Fields()
    {
        using namespace Qt::StringLiterals;
        return {{u"时间："_s, kid::IDC_MEMO_TIME, RecordFieldSpec::DateTime},
                {u"标题："_s, kid::IDC_MEMO_TITLE, RecordFieldSpec::Line},
                {u"内容："_s, kid::IDC_MEMO_CONTENT, RecordFieldSpec::Multi}};
    }
};
