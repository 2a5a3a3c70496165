#include "organiser/ui/DlgMemo.h"

#include "organiser/ui/DlgMemoAdd.h"
#include "organiser/ui/UGMemo.h"
#include "resources/KestrovaIds.h"

using namespace Qt::StringLiterals;

CDlgMemo::CDlgMemo(QWidget *parent) : RecordPage(RecordKind::Memo, kid::IDD_DLG_MEMO, parent)
{
    setGeometry(1, 96, 918, 583);
    auto *grid = new CUGMemo(this);
    SetUp(grid, {QRect(1, 0, 168, 577), QRect(169, 26, 749, 550)},
          {u"时间"_s, u"标题"_s, u"内容"_s}, true);
}

bool CDlgMemo::RunAddDialog()
{
    CDlgMemoAdd dialog(this);
    dialog.exec();
    return dialog.Saved();
}
