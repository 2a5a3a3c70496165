#include "bookkeeping/ui/UGProjectEdit.h"

#include "bookkeeping/logic/ProjectItems.h"
#include "bookkeeping/ui/BookkeepingUi.h"
#include "bookkeeping/ui/DlgProjectChange.h"
#include "data/logic/CppSQLite3.h"
#include "data/logic/DatabasePath.h"
#include "data/ui/DbErrorBox.h"
#include "data/ui/Notice.h"
#include "resources/KestrovaIds.h"

CUGProjectEdit::CUGProjectEdit(QWidget *parent) : RecordGridView(parent)
{
    setObjectName(QString::number(kid::IDC_BOOK_GRID));
    using C = GridColumnSpec;
    GridLayoutSpec layout;
    layout.minimumRows = kMinimumRows;
    layout.columns = {
        C::Text(QStringLiteral("行号"), 40),
        C::Text(QStringLiteral("项目名称"), 300),
        C::Text(QStringLiteral("项目类别"), 200),
        C::Text(QStringLiteral("说明"), 356),
        C::Button(QStringLiteral("操作"), 0, QStringLiteral("删除"), 300),
        C::Button(QStringLiteral("ID"), 0, QStringLiteral("修改"), 299, true),
    };
    SetLayout(layout);

    connect(this, &RecordGridView::buttonClicked, this, [this](int, int, int number) {
        // The press made the button's row the highlighted one.
        if (number == 299)
            EditCurrent();
        else if (number == 300)
            DeleteCurrent();
    });
}

bool CUGProjectEdit::LoadItems(const QString &filter)
{
    QList<ProjectItem> items;
    bool read = true;
    try {
        ReadProjects(DatabasePath(), filter, items);
    } catch (const CppSQLite3Exception &e) {
        ShowDbError(this, e); // the grid keeps what was read
        read = false;
    }
    QList<QStringList> records;
    records.reserve(items.size());
    for (const ProjectItem &i : items)
        records.append({QString(), i.name, i.accountType, i.shuoMing});
    SetRecords(std::move(records));
    return read;
}

QString CUGProjectEdit::CurrentName() const
{
    return Text(CurrentRow(), 1);
}

bool CUGProjectEdit::EditCurrent()
{
    CDlgProjectChange dlg(this);
    dlg.SetPreviousName(CurrentName());
    dlg.exec();
    if (!dlg.Saved())
        return false;
    LoadItems(QStringLiteral("全部"));
    return true;
}

bool CUGProjectEdit::DeleteCurrent()
{
    const QString name = CurrentName();
    if (!AskOkCancel(this, QStringLiteral("您确定要删除 %1 吗？").arg(name)))
        return false;
    try {
        DeleteProject(DatabasePath(), name);
    } catch (const CppSQLite3Exception &e) {
        ShowDbError(this, e);
    }
    LoadItems(QStringLiteral("全部"));
    return true;
}
