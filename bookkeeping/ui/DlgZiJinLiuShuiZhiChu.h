// New expense record (dialog 327, "新增支出").
#pragma once

#include "bookkeeping/ui/EntryDialog.h"

// Passing EntryKind::Expense makes the base read expense item names, mark the item label as
// required and call the date 业务日期.
class CDlgZiJinLiuShuiZhiChu : public CNewEntryDialog
{
    Q_OBJECT
public:
    explicit CDlgZiJinLiuShuiZhiChu(const Database &database, QWidget *parent = nullptr)
        : CNewEntryDialog(database, parent, EntryKind::Expense)
    {
    }
};
