// New expense record (dialog 327, "新增支出").
#pragma once

#include "bookkeeping/ui/EntryDialog.h"

class CDlgZiJinLiuShuiZhiChu : public CNewEntryDialog
{
    Q_OBJECT
public:
    explicit CDlgZiJinLiuShuiZhiChu(QWidget *parent = nullptr)
        : CNewEntryDialog(parent, EntryKind::Expense)
    {
    }
};
