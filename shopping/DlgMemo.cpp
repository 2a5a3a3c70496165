/*
 * A notes page: the note titles on the left, a title line and a text field on the right, and
 * buttons to create, save and clear notes. All state lives in m_book, a MemoBook over the notes
 * folder; the widget only mirrors it. ShowRows, ShowFields and ShowButtons redraw the list, the
 * fields and the buttons' enabled state after each change. Title edits write through to the book
 * and to the selected row at once. Content edits reach the book only when they do not come from
 * ShowFields filling the field, which m_showing marks.
 */
#include "DlgMemo.h"

#include "CartwynIds.h"
#include "MemoStore.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace cartwyn {

namespace {

const QColor kPageBack(0x69, 0xA1, 0xBF);   // 0xBFA169
const QColor kListBack(0x4C, 0x55, 0x59);   // 0x59554C
const QColor kHeaderText(0x69, 0xA1, 0xBF); // 0xBFA169

// Makes a flat, icon-only button that never takes focus. Its object name is the numeric id, and
// png picks the resource ":/png/<png>.png".
QAbstractButton *MakeButton(QWidget *parent, int id, int png, const QRect &rect)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QString::number(id));
    b->setGeometry(rect);
    b->setFlat(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setIcon(QIcon(QStringLiteral(":/png/%1.png").arg(png)));
    b->setIconSize(QSize(62, 23));
    b->setStyleSheet(QStringLiteral("QPushButton{border:none;padding:0;background:transparent}"
                                    "QPushButton:disabled{background:transparent}"));
    return b;
}

} // namespace

// Uses the default notes folder.
CDlgMemo::CDlgMemo(QWidget *parent) : CDlgMemo(NotesFolder(), parent) {}

// Build must come first because ShowRows and ShowButtons use the widgets. Load sets the selection
// to -1, so the list starts with no row selected.
CDlgMemo::CDlgMemo(const QString &notesFolder, QWidget *parent)
    : QWidget(parent), m_book(notesFolder)
{
    setObjectName(QString::number(cid::IDD_DLG_MEMO));
    setGeometry(1, 96, 848, 525);
    Build();
    m_book.Load();
    ShowRows();
    ShowButtons();
}

void CDlgMemo::Build()
{
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QString::number(cid::IDC_MEMO_LIST));
    m_list->setGeometry(1, 0, 200, 525);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("备忘标题"), QStringLiteral("文件路径")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->header()->setSectionsMovable(false);
    m_list->header()->setStretchLastSection(false);
    // The title column fills the list; the path column is there for the
    // page only and is never seen.
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->setColumnHidden(1, true);
    QFont listFont(QStringLiteral("宋体"));
    listFont.setPixelSize(12);
    m_list->setFont(listFont);
    m_list->header()->setFont(listFont);
    // The header starts at (76, 85, 89) and darkens one step per pixel row.
    m_list->setStyleSheet(
        QStringLiteral(
            "QTreeWidget{background:%1;color:white;border:none;outline:0}"
            "QTreeWidget::item{height:25px;color:white}"
            "QTreeWidget::item:selected{background:%2;color:white}"
            "QHeaderView::section{color:%3;border:none;padding-left:4px;height:25px;"
            "background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 rgb(76,85,89),"
            "stop:1 rgb(52,61,65))}")
            .arg(kListBack.name(), kPageBack.darker(130).name(), kHeaderText.name()));
    // The clicked row's index is used as the book's row index; ShowRows adds rows in the book's
    // order, so the two match.
    connect(m_list, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { OnOpen(m_list->indexOfTopLevelItem(item)); });

    m_new = MakeButton(this, cid::IDC_MEMO_NEW, cid::IDB_PNG_MEMO_NEW, QRect(201, 1, 63, 24));
    m_save = MakeButton(this, cid::IDC_MEMO_SAVE, cid::IDB_PNG_MEMO_SAVE, QRect(722, 1, 63, 24));
    m_clear = MakeButton(this, cid::IDC_MEMO_CLEAR, cid::IDB_PNG_MEMO_CLEAR, QRect(785, 1, 63, 24));
    connect(m_new, &QAbstractButton::clicked, this, &CDlgMemo::OnNew);
    connect(m_save, &QAbstractButton::clicked, this, &CDlgMemo::OnSave);
    connect(m_clear, &QAbstractButton::clicked, this, &CDlgMemo::OnClear);

    QFont editFont(QStringLiteral("宋体"));
    editFont.setPointSizeF(10.5);
    m_title = new QLineEdit(this);
    m_title->setObjectName(QString::number(cid::IDC_MEMO_TITLE));
    m_title->setGeometry(200, 25, 648, 25);
    m_title->setFont(editFont);
    m_content = new QPlainTextEdit(this);
    m_content->setObjectName(QString::number(cid::IDC_MEMO_CONTENT));
    m_content->setGeometry(200, 51, 648, 475);
    m_content->setFont(editFont);
    m_content->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Like the edit's change notice: every change of the title, typed or set,
    // shows in the selected row at once.
    connect(m_title, &QLineEdit::textChanged, this, [this](const QString &text) {
        // SetTitle also renames the selected row in the book; the guard keeps the list lookup in
        // range.
        m_book.SetTitle(text);
        if (m_book.Selected() >= 0 && m_book.Selected() < m_list->topLevelItemCount())
            m_list->topLevelItem(m_book.Selected())->setText(0, text);
    });
    connect(m_content, &QPlainTextEdit::textChanged, this, [this] {
        // Keeps ShowFields' setPlainText from writing the shown content back into the book.
        if (!m_showing)
            m_book.SetContent(m_content->toPlainText());
    });
}

// Rebuilds every row from the book, then selects the book's selected row, or clears the selection
// when it is out of range or -1.
void CDlgMemo::ShowRows()
{
    m_list->clear();
    QList<QTreeWidgetItem *> items;
    for (const MemoEntry &e : m_book.Rows())
        items.append(new QTreeWidgetItem(QStringList{e.title, e.path}));
    m_list->addTopLevelItems(items);
    if (m_book.Selected() >= 0 && m_book.Selected() < items.size())
        m_list->setCurrentItem(items[m_book.Selected()]);
    else
        m_list->clearSelection();
}

void CDlgMemo::ShowFields()
{
    m_showing = true;
    // A field is set only when it differs, so an unchanged content field keeps its cursor and undo
    // history (setPlainText clears both).
    if (m_title->text() != m_book.Title())
        m_title->setText(m_book.Title());
    if (m_content->toPlainText() != m_book.Content()) {
        m_content->setPlainText(m_book.Content());
    }
    m_showing = false;
}

void CDlgMemo::ShowButtons()
{
    m_save->setEnabled(m_book.ButtonsEnabled());
    m_clear->setEnabled(m_book.ButtonsEnabled());
}

void CDlgMemo::Tell(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Cartwyn"), text, QMessageBox::Ok, this);
    box.exec();
}

void CDlgMemo::OnOpen(int row)
{
    // Out-of-range rows are ignored here as well as in MemoBook::Open.
    if (row < 0 || row >= m_book.Rows().size())
        return;
    m_book.Open(row);
    ShowFields();
    ShowButtons();
}

void CDlgMemo::OnNew()
{
    // Create inserts the new note at row 0 and selects it, so the whole list is rebuilt.
    m_book.Create();
    ShowRows();
    ShowFields();
    ShowButtons();
}

void CDlgMemo::OnSave()
{
    // The field's current text is passed before saving so the book writes what is shown.
    m_book.SetContent(m_content->toPlainText());
    const MemoBook::SaveResult result = m_book.Save();
    // With no note selected, saving shows no message.
    if (result == MemoBook::SaveResult::Nothing)
        return;
    if (result == MemoBook::SaveResult::Saved) {
        const int row = m_book.Selected();
        // Save may rename the file after a title change, so the hidden path column is updated.
        // Example: title "购物" gives <folder>/购物.txt.
        m_list->topLevelItem(row)->setText(1, m_book.Rows()[row].path);
    }
    Tell(MemoBook::MessageFor(result, m_book.TitleProblem()));
}

void CDlgMemo::OnClear()
{
    // After Clear, the selection may move to another row or to none, so the list, fields and
    // buttons are all redrawn.
    m_book.Clear();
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
    // Fills the whole page with the page colour.
    QPainter(this).fillRect(rect(), kPageBack);
}

} // namespace cartwyn
