/*
 * A single-selection, row-selecting table with a CHeaderCtrlCl as its horizontal header and a
 * delegate that paints every cell itself. Colours come from three lists of ColourEntry (column
 * background, cell background, column text) searched by Find, layered over the list's own
 * background and text colour. The header's m_strFormat gives the alignment of both the header
 * titles and the cells, and InsertColumn keeps it the same length as the column count. Keyboard
 * moves are turned into a whole-row selection plus the RowChosenByKey signal.
 */
#include "skin/ui/ListCtrlCl.h"

#include "skin/ui/SkinPaint.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Cell painter that asks the list for colours and font on every paint, so setter changes show
// after a viewport update.
class RowDelegate : public QStyledItemDelegate
{
public:
    explicit RowDelegate(CListCtrlCl *list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const int row = index.row();
        const int col = index.column();
        const bool selected = option.state & QStyle::State_Selected;
        // The selection colour replaces every background from the colour lists.
        p->fillRect(option.rect, selected ? CListCtrlCl::SelectedBackground()
                                          : m_list->CellBackground(row, col));
        p->save();
        p->setPen(m_list->CellTextColor(row, col));
        p->setFont(m_list->ListFont());
        const QChar fmt = col < m_list->Header()->m_strFormat.size()
                              ? m_list->Header()->m_strFormat.at(col)
                              : QChar(u'0');
        Qt::Alignment align = fmt == u'1'   ? Qt::AlignHCenter
                              : fmt == u'2' ? Qt::AlignRight
                                            : Qt::AlignLeft;
        // A 2-pixel margin on each side keeps text off the cell edges.
        QRect r = option.rect.adjusted(2, 0, -2, 0);
        p->drawText(r, int(align | Qt::AlignVCenter | Qt::TextSingleLine), index.data().toString());
        p->restore();
    }

private:
    CListCtrlCl *m_list;
};

} // namespace

// The header is created with the list as its parent before it is installed.
CListCtrlCl::CListCtrlCl(QWidget *parent) : QTableWidget(parent), m_header(new CHeaderCtrlCl(this))
{
    setHorizontalHeader(m_header);
    verticalHeader()->hide();
    setShowGrid(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setItemDelegate(new RowDelegate(this));
    // The last column does not stretch; the header's paintEvent paints the strip to its right
    // instead.
    m_header->setStretchLastSection(false);
}

void CListCtrlCl::keyPressEvent(QKeyEvent *event)
{
    const int before = currentRow();
    // A key counts as plain when it has no modifier other than Keypad, so the keypad's Home and
    // End count as plain too.
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (plain && rowCount() > 0 && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
        // The first and the last row, as in a list (a table's Home and End
        // stay in the row).
        setCurrentCell(event->key() == Qt::Key_Home ? 0 : rowCount() - 1, qMax(0, currentColumn()));
        event->accept();
    } else {
        QTableWidget::keyPressEvent(event);
    }
    // The row is compared before and after, so any key that moves the current row, whether handled
    // here or by the base class, selects it and emits the signal once; keys that leave the row
    // unchanged emit nothing.
    const int after = currentRow();
    if (after >= 0 && after != before) {
        selectRow(after);
        Q_EMIT RowChosenByKey(after);
    }
}

int CListCtrlCl::InsertColumn(const QString &title, int index, int width)
{
    // Out-of-range indexes are clamped, e.g. index 5 with 2 columns inserts at 2; the format
    // character goes in at the same index so later columns keep theirs.
    index = std::clamp(index, 0, columnCount());
    insertColumn(index);
    setHorizontalHeaderItem(index, new QTableWidgetItem(title));
    m_header->m_strFormat.insert(index, u'0');
    setColumnWidth(index, width);
    return index;
}

void CListCtrlCl::SetRowHeight(int height)
{
    m_nRowHeight = height;
    // Lowering the minimum section size lets heights below the style's minimum take effect.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(height);
    for (int r = 0; r < rowCount(); ++r)
        setRowHeight(r, height);
}

void CListCtrlCl::SetBkColor(const QColor &c)
{
    m_back = c;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, c);
    setPalette(pal);
    viewport()->update();
}

void CListCtrlCl::SetColColor(int column, const QColor &c)
{
    // Entries are only appended, and Find returns the first match, so a second colour for the same
    // column is never used.
    m_colBack.append({column, -1, c});
    viewport()->update();
}
void CListCtrlCl::SetItemColor(int column, int row, const QColor &c)
{
    m_cellBack.append({column, row, c});
    viewport()->update();
}
void CListCtrlCl::SetColTextColor(int column, const QColor &c)
{
    m_colText.append({column, -1, c});
    viewport()->update();
}

void CListCtrlCl::SetFontHW(int height, int width)
{
    m_fontHeight = height;
    m_fontWidth = width;
    viewport()->update();
}

QFont CListCtrlCl::ListFont() const
{
    QFont f = SkinFont(m_fontHeight);
    if (m_fontWidth > 0)
        f.setStretch(qBound(1, m_fontWidth * 200 / std::max(1, m_fontHeight), 4000));
    return f;
}

// With useRow false the row is ignored and any entry for the column matches.
const CListCtrlCl::ColourEntry *CListCtrlCl::Find(const QList<ColourEntry> &list, int column,
                                                  int row, bool useRow)
{
    for (const ColourEntry &e : list)
        if (e.column == column && (!useRow || e.row == row))
            return &e;
    return nullptr;
}

// The cell's own colour overrides the column's, which overrides the list background.
QColor CListCtrlCl::CellBackground(int row, int column) const
{
    QColor c = m_back;
    if (const ColourEntry *e = Find(m_colBack, column, row, false))
        c = e->colour;
    if (const ColourEntry *e = Find(m_cellBack, column, row, true))
        c = e->colour;
    return c;
}

QColor CListCtrlCl::CellTextColor(int row, int column) const
{
    QColor c = m_textColor;
    if (const ColourEntry *e = Find(m_colText, column, row, false))
        c = e->colour;
    return c;
}

int CListCtrlCl::InsertItem(int row, const QString &text)
{
    row = std::clamp(row, 0, rowCount());
    insertRow(row);
    // A row height set earlier through SetRowHeight is applied to the new row; with none set the
    // default size stays.
    if (m_nRowHeight > 0)
        setRowHeight(row, m_nRowHeight);
    // Only column 0 gets text; the other columns stay without items until SetItemText.
    setItem(row, 0, new QTableWidgetItem(text));
    return row;
}

// An existing item keeps its other properties and only gets the new text.
void CListCtrlCl::SetItemText(int row, int column, const QString &text)
{
    if (QTableWidgetItem *it = item(row, column))
        it->setText(text);
    else
        setItem(row, column, new QTableWidgetItem(text));
}

QString CListCtrlCl::GetItemText(int row, int column) const
{
    const QTableWidgetItem *it = item(row, column);
    return it ? it->text() : QString();
}

bool CListCtrlCl::DeleteItem(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    removeRow(row);
    return true;
}

void CListCtrlCl::DeleteAllItems()
{
    // Removes every row but keeps the columns and the colour lists.
    setRowCount(0);
}

// With single selection at most one row is selected; without a selection model or selection the
// result is -1.
int CListCtrlCl::GetSelectedRow() const
{
    const auto rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}
