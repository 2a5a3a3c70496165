// New income record (dialog 326, "新增收入").
#pragma once

#include "bookkeeping/ui/EntryDialog.h"

// Passing EntryKind::Income makes the base read income item names and label the fields 收入项目, 日期
// and 收入金额.
class CDlgZiJinLiuShuiShouRu : public CNewEntryDialog
{
    Q_OBJECT
public:
    explicit CDlgZiJinLiuShuiShouRu(const Database &database, QWidget *parent = nullptr)
        : CNewEntryDialog(database, parent, EntryKind::Income)
    {
    }
};
