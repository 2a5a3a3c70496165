#include "shopping/ui/DlgMemo.h"

#include "resources/CartwynIds.h"
#include "shopping/logic/MemoStore.h"

#include "skin/ui/GdipButton.h"
#include "skin/ui/ListCtrlCl.h"
#include "skin/ui/SkinMetrics.h"
#include "skin/ui/SkinPaint.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

namespace cartwyn {

namespace {

const QString kCaption = QStringLiteral("Cartwyn");

enum class SaveAnswer { Save, Discard, Cancel };

// The question before unsaved edits are left: 保存, 不保存 or 取消 (also Esc
// and the box's close button).
SaveAnswer AskSave(QWidget *parent, const QString &question)
{
    QMessageBox box(QMessageBox::NoIcon, kCaption, question, QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("QuestionBox"));
    QPushButton *save = box.addButton(QStringLiteral("保存"), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(QStringLiteral("不保存"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return SaveAnswer::Save;
    if (box.clickedButton() == discard)
        return SaveAnswer::Discard;
    return SaveAnswer::Cancel;
}

// True on OK.
bool AskOkCancel(QWidget *parent, const QString &question)
{
    QMessageBox box(QMessageBox::NoIcon, kCaption, question, QMessageBox::Ok | QMessageBox::Cancel,
                    parent);
    box.setObjectName(QStringLiteral("QuestionBox"));
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

} // namespace

CDlgMemo::CDlgMemo(QWidget *parent) : CDlgMemo(NotesFolder(), parent) {}

CDlgMemo::CDlgMemo(const QString &notesFolder, QWidget *parent)
    : QWidget(parent), m_book(notesFolder)
{
    setObjectName(QString::number(cid::IDD_DLG_MEMO));
    setGeometry(skin::kCartwynPageRect);
    Build();
    m_book.Load();
    ShowRows();
    ShowButtons();
}

void CDlgMemo::Build()
{
    m_list = new CListCtrlCl(this);
    m_list->setObjectName(QString::number(cid::IDC_MEMO_LIST));
    m_list->setGeometry(1, 0, 200, 525);
    m_list->SetRowHeight(25);
    m_list->SetBkColor(skin::kListColour);
    m_list->Header()->SetBkColor(skin::kListColour.red(), skin::kListColour.green(),
                                 skin::kListColour.blue(), 1);
    m_list->Header()->SetHeightFactor(1.0f);
    m_list->Header()->SetFontHW(skin::kFontPixels, 0);
    m_list->Header()->SetTextColor(skin::kListHeadingColour);
    m_list->SetFontHW(skin::kFontPixels, 0);
    m_list->SetColTextColor(0, Qt::white);
    m_list->InsertColumn(QStringLiteral("备忘标题"), 0, 80);
    m_list->InsertColumn(QStringLiteral("文件路径"), 1, 0);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Reached by Tab, where the arrow keys open the notes as clicks do; a
    // click leaves the keys where they were.
    m_list->setFocusPolicy(Qt::TabFocus);
    m_list->setAccessibleName(QStringLiteral("备忘列表"));
    // The title column fills the list; the path column is there for the page
    // only and is never seen.
    m_list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->setColumnHidden(1, true);
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int) { OnOpen(row); });
    connect(m_list, &CListCtrlCl::RowChosenByKey, this, &CDlgMemo::OnOpen);

    m_new = new CGdipButton(this, cid::IDB_PNG_MEMO_NEW, cid::IDC_MEMO_NEW);
    m_new->setGeometry(skin::ButtonRect(201, 1));
    m_save = new CGdipButton(this, cid::IDB_PNG_MEMO_SAVE, cid::IDC_MEMO_SAVE);
    m_save->setGeometry(skin::ButtonRect(722, 1));
    m_clear = new CGdipButton(this, cid::IDB_PNG_MEMO_CLEAR, cid::IDC_MEMO_CLEAR);
    m_clear->setGeometry(skin::ButtonRect(785, 1));
    connect(m_new, &QAbstractButton::clicked, this, &CDlgMemo::OnNew);
    connect(m_save, &QAbstractButton::clicked, this, &CDlgMemo::OnSave);
    connect(m_clear, &QAbstractButton::clicked, this, &CDlgMemo::OnClear);

    QFont editFont(QStringLiteral("宋体"));
    editFont.setPointSizeF(10.5);
    m_title = new QLineEdit(this);
    m_title->setObjectName(QString::number(cid::IDC_MEMO_TITLE));
    m_title->setGeometry(200, 25, 648, 25);
    m_title->setFont(editFont);
    // No label stands beside the two fields: a screen reader is told what they hold.
    m_title->setAccessibleName(QStringLiteral("备忘标题"));
    m_content = new QPlainTextEdit(this);
    m_content->setAccessibleName(QStringLiteral("备忘内容"));
    m_content->setObjectName(QString::number(cid::IDC_MEMO_CONTENT));
    m_content->setGeometry(200, 51, 648, 475);
    m_content->setFont(editFont);
    m_content->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The frame keeps Enter from the page's fields; the content takes it as
    // a new line.
    m_content->setProperty("skinPassEnter", true);

    // Like the edit's change notice: every change of the title, typed or set,
    // shows at once in the row of the open note (after a clear there is none,
    // though the neighbour is selected).
    connect(m_title, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_book.SetTitle(text);
        if (m_book.OpenRow() >= 0 && m_book.OpenRow() < m_list->GetItemCount())
            m_list->SetItemText(m_book.OpenRow(), 0, text);
    });
    connect(m_content, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            m_book.SetContent(m_content->toPlainText());
    });
}

void CDlgMemo::ShowRows()
{
    m_list->DeleteAllItems();
    for (const MemoEntry &e : m_book.Rows()) {
        const int row = m_list->InsertItem(m_list->GetItemCount(), e.title);
        m_list->SetItemText(row, 1, e.path);
    }
    if (m_book.Selected() >= 0 && m_book.Selected() < m_list->GetItemCount())
        m_list->selectRow(m_book.Selected());
    else
        m_list->clearSelection();
}

void CDlgMemo::ShowTitles()
{
    for (int row = 0; row < m_book.Rows().size() && row < m_list->GetItemCount(); ++row) {
        if (m_list->GetItemText(row, 0) != m_book.Rows()[row].title)
            m_list->SetItemText(row, 0, m_book.Rows()[row].title);
    }
}

void CDlgMemo::ShowFields()
{
    // A note in another encoding is only shown: edits could not be saved.
    const bool readOnly = m_book.OpenRow() >= 0 && m_book.Encoding() != MemoEncoding::Gb18030;
    m_title->setReadOnly(readOnly);
    m_content->setReadOnly(readOnly);
    m_showing = true;
    if (m_title->text() != m_book.Title())
        m_title->setText(m_book.Title());
    if (m_content->toPlainText() != m_book.Content()) {
        m_content->setPlainText(m_book.Content());
    }
    m_showing = false;
}

void CDlgMemo::ShowButtons()
{
    m_save->SetDisabled(!m_book.ButtonsEnabled());
    // Only the note the fields show can be deleted, and not one that is
    // only shown.
    m_clear->SetDisabled(!m_book.CanClear());
}

void CDlgMemo::Tell(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, kCaption, text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("NoticeBox"));
    box.exec();
}

void CDlgMemo::KeepSelectionOnOpenNote()
{
    if (m_book.OpenRow() >= 0 && m_book.OpenRow() < m_list->GetItemCount())
        m_list->selectRow(m_book.OpenRow());
    else if (m_book.Selected() >= 0 && m_book.Selected() < m_list->GetItemCount())
        m_list->selectRow(m_book.Selected());
    else
        m_list->clearSelection();
}

bool CDlgMemo::SettleEdits()
{
    m_book.SetContent(m_content->toPlainText());
    if (!m_book.HasUnsavedEdits())
        return true;
    const QString title = m_book.OpenRow() >= 0 ? m_book.OpenTitle() : m_book.Title();
    const QString question = title.isEmpty()
                                 ? QStringLiteral("新备忘尚未保存，是否保存？")
                                 : QStringLiteral("备忘“%1”已修改，是否保存？").arg(title);
    switch (AskSave(this, question)) {
    case SaveAnswer::Discard:
        return true;
    case SaveAnswer::Cancel:
        return false;
    case SaveAnswer::Save:
        break;
    }
    const MemoBook::SaveResult result = m_book.Save();
    // A save may have renamed the note or made a new one at the top; a
    // refused one shows the note's row under its saved title again.
    if (result == MemoBook::SaveResult::Saved)
        ShowRows();
    else
        ShowTitles();
    if (result == MemoBook::SaveResult::Saved)
        return true;
    Tell(MemoBook::MessageFor(result, m_book.TitleProblem()));
    return false;
}

void CDlgMemo::OnOpen(int row)
{
    if (row < 0 || row >= m_book.Rows().size())
        return;
    // The note being edited is already shown: nothing to read again.
    if (row == m_book.OpenRow() && m_book.HasUnsavedEdits()) {
        KeepSelectionOnOpenNote();
        return;
    }
    const qsizetype before = m_book.Rows().size();
    if (!SettleEdits()) {
        KeepSelectionOnOpenNote();
        return;
    }
    // Saving fields that were no note's put a new row on top.
    row += int(m_book.Rows().size() - before);
    // Leaving a new note never saved takes its row away.
    const qsizetype listed = m_book.Rows().size();
    m_book.Open(row);
    if (m_book.Rows().size() != listed)
        ShowRows();
    else
        ShowTitles();
    KeepSelectionOnOpenNote();
    ShowFields();
    ShowButtons();
    if (m_book.Encoding() != MemoEncoding::Gb18030)
        Tell(MemoBook::NotGb18030Notice());
}

void CDlgMemo::OnNew()
{
    if (!SettleEdits()) {
        KeepSelectionOnOpenNote();
        return;
    }
    if (!m_book.Create()) {
        Tell(QStringLiteral("新建备忘失败：") + m_book.Problem());
        return;
    }
    ShowRows();
    ShowFields();
    ShowButtons();
}

void CDlgMemo::OnSave()
{
    m_book.SetContent(m_content->toPlainText());
    const MemoBook::SaveResult result = m_book.Save();
    if (result == MemoBook::SaveResult::Nothing)
        return;
    // A save may have renamed the note or made a new one at the top; a
    // refused one shows the note's row under its saved title again.
    if (result == MemoBook::SaveResult::Saved)
        ShowRows();
    else
        ShowTitles();
    ShowButtons();
    Tell(MemoBook::MessageFor(result, m_book.TitleProblem()));
}

void CDlgMemo::OnClear()
{
    if (!m_book.CanClear())
        return;
    if (!AskOkCancel(this, QStringLiteral("确定要删除备忘“%1”吗？").arg(m_book.OpenTitle())))
        return;
    if (m_book.Clear() == MemoBook::ClearResult::Failed) {
        Tell(QStringLiteral("删除备忘失败：") + m_book.Problem());
        return;
    }
    ShowRows();
    ShowFields();
    ShowButtons();
}

void CDlgMemo::keyPressEvent(QKeyEvent *e)
{
    // Esc never leaves the page; Enter only makes new lines in the content
    // field, which takes it before it gets here.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void CDlgMemo::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), skin::kListHeadingColour);
}

} // namespace cartwyn
