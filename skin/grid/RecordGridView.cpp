/*
 * Shows a RecordGridModel in a QTableView whose two headers and corner button stand in for grid
 * row 0 and column 0, so every public call and signal uses grid numbering while model indexes are
 * shifted by one: grid cell (r, c) is model index (r-1, c-1). A custom header and delegate paint
 * the headings, joined heading groups, push-button cells and one-line text from the model, and an
 * event filter paints the corner button. Mouse handlers map viewport points to grid cells, make
 * the pressed row current, and emit leftClick on press and on release. buttonClicked is sent only
 * when the release lands on the pressed button cell. Key handling moves the model's current row
 * and the view's current index together through MoveToRow.
 */
#include "skin/grid/RecordGridView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Colour of the separator lines drawn by the headers and by the corner cell.
const QColor kLineColour(208, 215, 229);

// Draws the heading row and the row-number column with the grid's look.
class GridHeader : public QHeaderView
{
public:
    // Keeps a non-owning pointer to the model, which every paint reads for background, foreground
    // and text.
    GridHeader(Qt::Orientation orientation, RecordGridModel *model, QWidget *parent)
        : QHeaderView(orientation, parent), m_model(model)
    {
    }

protected:
    // Horizontal section s is grid cell (0, s+1) and vertical section s is (s+1, 0). A column
    // marked joinWithPrevious draws no text, and the column before it draws no right line, so the
    // group reads as one heading. Example: if column 3 joins column 2, section 1 (column 2) widens
    // its text rectangle by sectionSize(2), the width of column 3, and centres the text over both
    // columns. Section 2 (column 3) paints only its background and bottom line.
    void paintSection(QPainter *painter, const QRect &rect, int section) const override
    {
        // Sections with an invalid rectangle are not drawn.
        if (!rect.isValid())
            return;
        const bool horizontal = orientation() == Qt::Horizontal;
        const int row = horizontal ? 0 : section + 1;
        const int column = horizontal ? section + 1 : 0;
        QRect textRect = rect;
        bool drawText = true;
        bool closeRight = true;
        if (horizontal) {
            const auto &columns = m_model->Layout().columns;
            // The column index is checked against the layout, because the header can have more
            // sections than the layout has columns.
            if (column < columns.size() && columns.at(column).joinWithPrevious)
                drawText = false;
            if (column + 1 < columns.size() && columns.at(column + 1).joinWithPrevious)
                closeRight = false;
            // A joined heading is centred over its whole group.
            int last = column;
            while (last + 1 < columns.size() && columns.at(last + 1).joinWithPrevious)
                ++last;
            for (int c = column + 1; c <= last; ++c)
                textRect.setRight(textRect.right() + sectionSize(c - 1));
        }
        painter->fillRect(rect, m_model->Background(row, column));
        painter->setPen(kLineColour);
        if (closeRight)
            painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        if (drawText) {
            painter->setPen(m_model->Foreground(row, column));
            painter->setFont(font());
            // The text rectangle can reach past this section into the joined columns, so the clip
            // follows the group rather than the section.
            painter->setClipRect(textRect);
            painter->drawText(textRect, Qt::AlignCenter, m_model->Text(row, column));
        }
    }

private:
    RecordGridModel *m_model;
};

// Data and button cells: ellipsis per column, no focus frame, button cells
// drawn as push buttons.
class GridDelegate : public QStyledItemDelegate
{
public:
    GridDelegate(RecordGridModel *model, QObject *parent)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }

    // CRLF is replaced before the single characters, so one line break becomes one blank and not
    // two.
    QString displayText(const QVariant &value, const QLocale &) const override
    {
        // One line per cell: breaks in a text show as blanks.
        QString text = value.toString();
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        return text;
    }

    // A cell whose IsButtonRole is true is drawn as an enabled, raised push button inset by one
    // pixel on the palette's Button colour. The option's widget style is used when there is one,
    // otherwise the application style. Every other cell gets the standard delegate painting.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        if (index.data(RecordGridModel::IsButtonRole).toBool()) {
            QStyleOptionButton button;
            button.rect = option.rect.adjusted(1, 1, -1, -1);
            button.text = index.data(Qt::DisplayRole).toString();
            button.state = QStyle::State_Enabled | QStyle::State_Raised;
            button.palette = option.palette;
            button.palette.setColor(QPalette::ButtonText, gridlook::kButtonText);
            button.fontMetrics = option.fontMetrics;
            painter->fillRect(option.rect, option.palette.color(QPalette::Button));
            const QWidget *widget = option.widget;
            QStyle *style = widget ? widget->style() : QApplication::style();
            style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

protected:
    // Elision is read from the layout at grid column index+1, and columns outside the layout get
    // none. Wrapping and the focus, selection and hover states are removed, so no style draws a
    // focus frame, a selection highlight or hover shading.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int column = index.column() + 1;
        const auto &columns = m_model->Layout().columns;
        const bool ellipsis = column < columns.size() && columns.at(column).ellipsis;
        option->textElideMode = ellipsis ? Qt::ElideRight : Qt::ElideNone;
        option->features &= ~QStyleOptionViewItem::WrapText;
        option->state &=
            ~(QStyle::State_HasFocus | QStyle::State_Selected | QStyle::State_MouseOver);
    }

private:
    RecordGridModel *m_model;
};

} // namespace

// The headers and the delegate share m_model, and all of them are parented to the view.
RecordGridView::RecordGridView(QWidget *parent)
    : QTableView(parent), m_model(new RecordGridModel(this))
{
    setHorizontalHeader(new GridHeader(Qt::Horizontal, m_model, this));
    setVerticalHeader(new GridHeader(Qt::Vertical, m_model, this));
    setModel(m_model);
    setItemDelegate(new GridDelegate(m_model, this));

    setFont(DefaultFont());
    horizontalHeader()->setFont(DefaultFont());
    verticalHeader()->setFont(DefaultFont());

    // The current row is kept by the model, not by Qt's selection, so selection and editing are
    // off.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    // Tracking delivers mouseMoveEvent without a pressed button, which is what makes cellHovered
    // fire.
    setMouseTracking(true);
    setGridStyle(Qt::SolidLine);

    QPalette pal = palette();
    pal.setColor(QPalette::Base, gridlook::kCellBackground);
    pal.setColor(QPalette::Window, gridlook::kCellBackground);
    pal.setColor(QPalette::Text, Qt::black);
    setPalette(pal);
    viewport()->setAutoFillBackground(true);

    for (QHeaderView *header : {horizontalHeader(), verticalHeader()}) {
        header->setHighlightSections(false);
        header->setSectionsClickable(true);
        // A minimum of 0 lets a column of width 0 disappear, for example a hidden key column.
        header->setMinimumSectionSize(0);
        header->setDefaultAlignment(Qt::AlignCenter);
    }
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The heading row and every record row are kRowHeight high.
    horizontalHeader()->setFixedHeight(kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);

    // The corner above the row numbers is the heading of column 0.
    m_corner = findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly);
    // When no corner button is found, CellRect falls back to the frame offset for (0, 0) and
    // CellAt never returns (0, 0).
    if (m_corner)
        m_corner->installEventFilter(this);

    // The heading row and the row-number column are cells too.
    connect(verticalHeader(), &QHeaderView::sectionPressed, this, [this](int section) {
        // Pressing a row number makes that row current, the same as pressing a cell in it.
        MakeCurrent(section + 1);
        Q_EMIT leftClick(section + 1, 0, false);
    });
    connect(verticalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { Q_EMIT leftClick(section + 1, 0, true); });
    connect(verticalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int section) { Q_EMIT cellDoubleClicked(section + 1, 0); });
    // Heading presses report row 0 and do not change the current row.
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this,
            [this](int section) { Q_EMIT leftClick(0, section + 1, false); });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { Q_EMIT leftClick(0, section + 1, true); });
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int section) { Q_EMIT cellDoubleClicked(0, section + 1); });
}

// The size is set in pixels, so it stays fixed against kRowHeight.
QFont RecordGridView::DefaultFont()
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(13);
    font.setWeight(QFont::Medium); // 500
    return font;
}

// The widths are applied after the model takes the layout, because SetColumnWidth checks columns
// against the model's ColumnCount(). The width of column 0 goes to the vertical header.
void RecordGridView::SetLayout(const GridLayoutSpec &layout)
{
    m_model->SetLayout(layout);
    const auto &columns = m_model->Layout().columns;
    for (int c = 0; c < columns.size(); ++c)
        SetColumnWidth(c, columns.at(c).width);
}

void RecordGridView::SetRecords(const QList<QStringList> &records, int count)
{
    m_model->SetRecords(records, count);
}

GridTextSource RecordGridView::TextSource() const
{
    return m_model->TextSource();
}

// Grid column 0 is the vertical header, so its width fixes that header's width. Grid column c is
// table column c-1. Negative or out-of-range columns are ignored.
void RecordGridView::SetColumnWidth(int column, int width)
{
    if (column == 0) {
        verticalHeader()->setFixedWidth(width);
        return;
    }
    if (column > 0 && column < ColumnCount())
        setColumnWidth(column - 1, width);
}

// Uses the same mapping as SetColumnWidth: column 0 is the vertical header's width.
int RecordGridView::ColumnWidth(int column) const
{
    if (column == 0)
        return verticalHeader()->width();
    return columnWidth(column - 1);
}

// Each offset comes from header sections through sectionViewportPosition, which includes
// scrolling. It is added to the origin of whatever draws the cell, mapped into this widget: the
// corner button for (0, 0), a header viewport for row 0 or column 0, or the table viewport
// otherwise. Example: with vertical section 2 at y = 50 and the viewport origin at (42, 26), cell
// (3, c) starts at y = 76.
QRect RecordGridView::CellRect(int row, int column) const
{
    // Cells outside the grid give a null rectangle.
    if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount())
        return {};
    const QHeaderView *h = horizontalHeader();
    const QHeaderView *v = verticalHeader();
    int x, w, y, ht;
    QPoint origin;
    if (column == 0) {
        x = 0;
        w = v->width();
    } else {
        x = h->sectionViewportPosition(column - 1);
        w = h->sectionSize(column - 1);
    }
    if (row == 0) {
        y = 0;
        ht = h->height();
    } else {
        y = v->sectionViewportPosition(row - 1);
        ht = v->sectionSize(row - 1);
    }
    if (row == 0 && column == 0)
        origin =
            m_corner ? m_corner->mapTo(this, QPoint(0, 0)) : QPoint(frameWidth(), frameWidth());
    else if (row == 0)
        origin = h->viewport()->mapTo(this, QPoint(0, 0));
    else if (column == 0)
        origin = v->viewport()->mapTo(this, QPoint(0, 0));
    else
        origin = viewport()->mapTo(this, QPoint(0, 0));
    // The corner is as wide as the vertical header and as high as the horizontal header.
    if (row == 0 && column == 0)
        return QRect(origin, QSize(v->width(), h->height()));
    return QRect(origin.x() + (column == 0 ? 0 : x), origin.y() + (row == 0 ? 0 : y), w, ht);
}

// Tries the table viewport first, then the heading-row viewport, then the row-number viewport. The
// first area containing the point decides, so a point in a header but past its last section gives
// (-1, -1) and is not tried elsewhere. The corner's geometry is already in this widget's
// coordinates, because it is a direct child.
QPair<int, int> RecordGridView::CellAt(const QPoint &pos) const
{
    for (int probe = 0; probe < 3; ++probe) {
        const QWidget *area = probe == 0   ? viewport()
                              : probe == 1 ? horizontalHeader()->viewport()
                                           : verticalHeader()->viewport();
        const QPoint local = area->mapFrom(this, pos);
        if (!area->rect().contains(local))
            continue;
        if (probe == 0)
            return ViewportCell(local);
        if (probe == 1) {
            const int section = horizontalHeader()->logicalIndexAt(local.x());
            return section < 0 ? QPair<int, int>(-1, -1) : QPair<int, int>(0, section + 1);
        }
        const int section = verticalHeader()->logicalIndexAt(local.y());
        return section < 0 ? QPair<int, int>(-1, -1) : QPair<int, int>(section + 1, 0);
    }
    if (m_corner && m_corner->geometry().contains(pos))
        return {0, 0};
    return {-1, -1};
}

// Covers only the table viewport, so a result is never in row 0 or column 0.
QPair<int, int> RecordGridView::ViewportCell(const QPoint &viewportPos) const
{
    const QModelIndex index = indexAt(viewportPos);
    if (!index.isValid())
        return {-1, -1};
    return {index.row() + 1, index.column() + 1};
}

// Only left presses are recorded. The pressed cell, or -1 when the press is off any cell, is
// stored so the release can recognise a button click.
void RecordGridView::mousePressEvent(QMouseEvent *event)
{
    QTableView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const auto [row, column] = ViewportCell(event->position().toPoint());
    m_pressRow = row;
    m_pressColumn = column;
    if (row < 0)
        return;
    MakeCurrent(row);
    Q_EMIT leftClick(row, column, false);
}

// The press state is cleared on every left release, so a later release without a new press never
// counts as the same press. The row <= RecordCount() check keeps filler rows below the records
// from sending buttonClicked.
void RecordGridView::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const auto [row, column] = ViewportCell(event->position().toPoint());
    const bool samePress = row == m_pressRow && column == m_pressColumn;
    m_pressRow = m_pressColumn = -1;
    if (row < 0)
        return;
    Q_EMIT leftClick(row, column, true);
    // A button acts when it is released where it was pressed.
    if (samePress && m_model->IsButtonColumn(column) && row <= m_model->RecordCount())
        Q_EMIT buttonClicked(row, column, m_model->Layout().columns.at(column).buttonNumber);
}

void RecordGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const auto [row, column] = ViewportCell(event->position().toPoint());
    if (row >= 0)
        Q_EMIT cellDoubleClicked(row, column);
}

// With tracking on, this fires on every move over a cell, including repeated moves within the same
// cell.
void RecordGridView::mouseMoveEvent(QMouseEvent *event)
{
    QTableView::mouseMoveEvent(event);
    const auto [row, column] = ViewportCell(event->position().toPoint());
    if (row >= 0)
        Q_EMIT cellHovered(row, column);
}

// Paints the corner button as heading cell (0, 0). Returning true stops the button's own painting
// from covering it.
bool RecordGridView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_corner && event->type() == QEvent::Paint) {
        QPainter painter(m_corner);
        const QRect r = m_corner->rect();
        painter.fillRect(r, m_model->Background(0, 0));
        painter.setPen(kLineColour);
        painter.drawLine(r.topRight(), r.bottomRight());
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.setPen(m_model->Foreground(0, 0));
        painter.setFont(horizontalHeader()->font());
        painter.drawText(r, Qt::AlignCenter, m_model->Text(0, 0));
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

// Steps from column by step over grid columns 1 to ColumnCount()-1 and returns the first with
// nonzero width. Example: with widths c1 = 0 and c2 = 125, (0, +1) gives 2, and (2, -1) finds
// nothing, because column 0 is excluded, so it returns 2.
int RecordGridView::SeenColumn(int column, int step) const
{
    for (int c = column + step; c >= 1 && c < ColumnCount(); c += step)
        if (ColumnWidth(c) > 0)
            return c;
    return column;
}

// Rows outside 1..RecordCount() are ignored. A row at or past ShownRows() makes the model show all
// rows first, so its model index exists before scrolling. Changing the row emits a press and
// release leftClick on column 0, as a click on the row number does. Staying on the same row emits
// nothing.
void RecordGridView::MoveToRow(int row, int column)
{
    if (row < 1 || row > RecordCount())
        return;
    if (row >= m_model->ShownRows())
        m_model->ShowAllRows(); // the row is scrolled to: the view needs it
    if (row != CurrentRow()) {
        MakeCurrent(row);
        Q_EMIT leftClick(row, 0, false);
        Q_EMIT leftClick(row, 0, true);
    }
    const QModelIndex cell = m_model->index(row - 1, column - 1);
    if (cell.isValid()) {
        setCurrentIndex(cell);
        scrollTo(cell);
    }
}

// The row is clamped into 1..records (1 when there are no records). The page is the visible rows
// less one: a 260 px viewport gives 260/25 - 1 = 9. Targets are clamped too, so Up from row 1
// (target 0) stays on row 1. Unlisted keys and Alt/Meta combinations go to QTableView. With no
// records, navigation keys are still consumed but move nothing.
void RecordGridView::keyPressEvent(QKeyEvent *event)
{
    const int records = RecordCount();
    const int row = qBound(1, CurrentRow(), qMax(1, records));
    // When no column is seen, SeenColumn returns 0, the model index gets column -1 and is invalid,
    // and only the row moves.
    int column = currentIndex().isValid() ? currentIndex().column() + 1 : SeenColumn(0, 1);
    const int page = qMax(1, viewport()->height() / kRowHeight - 1);
    const bool plain = !(event->modifiers() & (Qt::AltModifier | Qt::MetaModifier));
    int target = -1;
    switch (event->key()) {
    case Qt::Key_Up:
        target = row - 1;
        break;
    case Qt::Key_Down:
        target = row + 1;
        break;
    case Qt::Key_PageUp:
        target = row - page;
        break;
    case Qt::Key_PageDown:
        target = row + page;
        break;
    case Qt::Key_Home:
        target = 1;
        break;
    case Qt::Key_End:
        target = records;
        break;
    case Qt::Key_Left:
        column = SeenColumn(column, -1);
        target = row;
        break;
    case Qt::Key_Right:
        column = SeenColumn(column, 1);
        target = row;
        break;
    default:
        break;
    }
    if (target < 0 || !plain) {
        QTableView::keyPressEvent(event);
        return;
    }
    event->accept();
    if (records > 0)
        MoveToRow(qBound(1, target, records), column);
}

// Acts only when there is a record and a current row of at least 1. It keeps the current column,
// or uses the first seen column.
void RecordGridView::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    // The current cell follows the highlighted row, so a reader starts there.
    if (RecordCount() > 0 && CurrentRow() >= 1) {
        const int column =
            currentIndex().isValid() ? currentIndex().column() + 1 : SeenColumn(0, 1);
        const QModelIndex cell = m_model->index(CurrentRow() - 1, column - 1);
        if (cell.isValid() && cell != currentIndex())
            setCurrentIndex(cell);
    }
}
