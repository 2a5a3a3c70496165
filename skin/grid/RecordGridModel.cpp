/*
 * Keeps a record grid's texts, colours and current row in grid numbering and serves them to Qt's
 * table model, where Qt row i and column j are grid row i + 1 and column j + 1, and row 0 and
 * column 0 are header data. SetRecords packs plain string lists into compact rows and hands them
 * to SetRows, which swaps the shared rows in a model reset and sizes the grid. A large load then
 * grows Qt's row count one slice per timer turn through ShowNextSlice, or all at once through
 * ShowAllRows. m_shown bounds every change signal, so no signal names a row Qt does not hold yet.
 * TextSource freezes the layout and the shared rows for an export that reads them later.
 */
#include "skin/grid/RecordGridModel.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <climits>

RecordGridModel::RecordGridModel(QObject *parent) : QAbstractTableModel(parent)
{
    // With interval 0 the timer fires on each turn of the event loop, so paints and input get
    // handled between slices.
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &RecordGridModel::ShowNextSlice);
}

void RecordGridModel::SetLayout(const GridLayoutSpec &layout)
{
    beginResetModel();
    m_layout = layout;
    // An empty layout still gets one column, so ColumnCount is at least 1 and column 0 always
    // exists.
    if (m_layout.columns.isEmpty())
        m_layout.columns.append(GridColumnSpec{});
    // Example: 3 records and minimumRows 10 give max(4, 10) = 10 rows; minimumRows 0 is raised to
    // 1, the heading row. A layout change shows every row at once, with no slicing.
    m_rows = std::max(m_records + 1, std::max(1, m_layout.minimumRows));
    m_shown = m_rows;
    m_slices.stop();
    m_currentRow = 1;
    m_textColors.clear();
    endResetModel();
}

void RecordGridModel::SetRecords(const QList<QStringList> &records, int count)
{
    int fields = 1;
    for (const QStringList &record : records)
        fields = std::max(fields, int(record.size()));
    auto rows = std::make_shared<TextRows>(fields);
    for (const QStringList &record : records)
        rows->AddRow(record);
    GridRows grid;
    grid.rows = std::move(rows);
    // Grid column c reads field c, so field 0 lies under the row-number column, whose text Text
    // never reads from the data.
    for (int c = 0; c < fields; ++c)
        grid.columnField.append(c);
    grid.count = count;
    SetRows(std::move(grid));
}

void RecordGridModel::SetRows(GridRows rows)
{
    beginResetModel();
    // The old rows stay alive through the reset and are released only after endResetModel.
    std::shared_ptr<const TextRows> old = std::move(m_data);
    m_data = std::move(rows.rows);
    m_columnField = std::move(rows.columnField);
    // Capped at INT_MAX - 1 so that records + 1, the heading row, still fits in an int.
    m_records = m_data ? int(std::min<qsizetype>(m_data->Size(), INT_MAX - 1)) : 0;
    // Example: 5 records and count 100 give 101 rows; rows 6 to 100 show only their numbers.
    m_rows = std::max(std::max(m_records, rows.count) + 1, std::max(1, m_layout.minimumRows));
    // Example: 100000 records give m_rows 100001 and m_shown 32769, so Qt first sees 32768 rows
    // and the timer appends the rest.
    m_shown = std::min(m_rows, kSliceRows + 1);
    m_currentRow = 1;
    m_textColors.clear();
    endResetModel();
    if (m_shown < m_rows)
        m_slices.start();
    else
        m_slices.stop();
    TextRows::Release(std::move(old));
}

void RecordGridModel::ShowNextSlice()
{
    if (m_shown >= m_rows) {
        m_slices.stop();
        return;
    }
    // Grid rows m_shown to next - 1 are Qt rows m_shown - 1 to next - 2. Example: m_shown 32769
    // and m_rows 100001 give next 65537, which inserts Qt rows 32768 to 65535.
    const int next = m_rows - m_shown > kSliceRows ? m_shown + kSliceRows : m_rows;
    beginInsertRows({}, m_shown - 1, next - 2);
    m_shown = next;
    endInsertRows();
    if (m_shown >= m_rows)
        m_slices.stop();
}

void RecordGridModel::ShowAllRows()
{
    // The timer stops before the check, so no slice arrives after this call.
    m_slices.stop();
    if (m_shown >= m_rows)
        return;
    beginInsertRows({}, m_shown - 1, m_rows - 2);
    m_shown = m_rows;
    endInsertRows();
}

int RecordGridModel::RowCount() const
{
    return m_rows;
}

QString RecordGridModel::Text(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= ColumnCount())
        return {};
    if (row == 0)
        return m_layout.columns.at(column).title;
    if (column == 0)
        return QString::number(row);
    // Rows beyond the records, kept by the minimum rows or a count, have only their number.
    if (row > m_records)
        return {};
    const GridColumnSpec &columnLayout = m_layout.columns.at(column);
    // A button column shows its button text in every record row instead of a field.
    if (!columnLayout.buttonText.isEmpty())
        return columnLayout.buttonText;
    const int field = column < m_columnField.size() ? m_columnField.at(column) : -1;
    return field < 0 ? QString() : m_data->Text(row - 1, field);
}

bool RecordGridModel::IsButtonColumn(int column) const
{
    return column > 0 && column < ColumnCount() &&
           !m_layout.columns.at(column).buttonText.isEmpty();
}

bool RecordGridModel::IsDataColumn(int column) const
{
    return column > 0 && column < ColumnCount() && !IsButtonColumn(column);
}

bool RecordGridModel::MakeCurrent(int row)
{
    // Row 0 and rows past the grid cannot become current.
    if (row <= 0 || row >= m_rows || row == m_currentRow)
        return false;
    const int old = m_currentRow;
    m_currentRow = row;
    EmitRowChanged(old);
    EmitRowChanged(row);
    return true;
}

void RecordGridModel::EmitRowChanged(int row)
{
    if (row <= 0 || row >= m_shown)
        return; // a row Qt's side does not hold yet has nothing drawn to change
    // columnCount() is Qt's count; with only the row-number column it is 0, and just the header is
    // refreshed.
    if (columnCount() > 0)
        Q_EMIT dataChanged(index(row - 1, 0), index(row - 1, columnCount() - 1));
    Q_EMIT headerDataChanged(Qt::Vertical, row - 1, row - 1);
}

void RecordGridModel::SetTextColor(int row, int column, const QColor &color)
{
    // The colour is stored even for a row not yet shown, so it applies once that row's slice
    // arrives; only rows Qt holds are signalled.
    m_textColors.insert(Key(row, column), color);
    if (row > 0 && column > 0 && row < m_shown && column < ColumnCount())
        Q_EMIT dataChanged(index(row - 1, column - 1), index(row - 1, column - 1));
}

void RecordGridModel::ResetTextColor(int row, int column)
{
    // A signal goes out only when a colour was actually removed.
    if (m_textColors.remove(Key(row, column)) && row > 0 && column > 0 && row < m_shown &&
        column < ColumnCount())
        Q_EMIT dataChanged(index(row - 1, column - 1), index(row - 1, column - 1));
}

QColor RecordGridModel::TextColor(int row, int column) const
{
    return m_textColors.value(Key(row, column));
}

QColor RecordGridModel::Background(int row, int column) const
{
    if (row == 0 || column == 0)
        return row == m_currentRow && row > 0 ? gridlook::kCurrentRowNumber
                                              : gridlook::kHeadingBackground;
    // Button cells take the platform's button colour only in record rows; the empty rows past them
    // look like plain cells.
    if (IsButtonColumn(column) && row <= m_records)
        return QGuiApplication::palette().color(QPalette::Button);
    if (row == m_currentRow && IsDataColumn(column))
        return gridlook::kCurrentRowBackground;
    return gridlook::kCellBackground;
}

QColor RecordGridModel::Foreground(int row, int column) const
{
    const QColor own = TextColor(row, column);
    if (own.isValid())
        return own;
    if (row == 0 || column == 0)
        return gridlook::kHeadingText;
    if (IsButtonColumn(column) && row <= m_records)
        return gridlook::kButtonText;
    return QColor(Qt::black);
}

GridTextSource RecordGridModel::TextSource() const
{
    // A copy of what the texts come from: the rows are shared, never
    // changed once loaded, so the export may read them on a thread of its
    // own while the grid goes on (even reloads).
    struct Snapshot
    {
        GridLayoutSpec layout;
        std::shared_ptr<const TextRows> data;
        QList<int> columnField;
        int records;
        int rows;
    };
    // The lambda owns the snapshot through a shared pointer, so later changes to the model leave
    // what it reads unchanged.
    auto snap = std::make_shared<const Snapshot>(
        Snapshot{m_layout, m_data, m_columnField, m_records, m_rows});
    GridTextSource source;
    source.rows = RowCount();
    source.columns = ColumnCount();
    source.text = [snap](int row, int column) -> QString {
        if (row < 0 || row >= snap->rows || column < 0 || column >= snap->layout.columns.size())
            return {};
        if (row == 0)
            return snap->layout.columns.at(column).title;
        if (column == 0)
            return QString::number(row);
        if (row > snap->records)
            return {};
        const GridColumnSpec &columnLayout = snap->layout.columns.at(column);
        if (!columnLayout.buttonText.isEmpty())
            return columnLayout.buttonText;
        const int field = column < snap->columnField.size() ? snap->columnField.at(column) : -1;
        // A snapshot taken before any load has no rows and gives empty text.
        return field < 0 || !snap->data ? QString() : snap->data->Text(row - 1, field);
    };
    return source;
}

int RecordGridModel::rowCount(const QModelIndex &parent) const
{
    // The heading row is header data, so Qt sees m_shown - 1 rows.
    return parent.isValid() ? 0 : m_shown - 1;
}

int RecordGridModel::columnCount(const QModelIndex &parent) const
{
    // Grid column 0 is the vertical header, so Qt sees one column fewer.
    return parent.isValid() ? 0 : std::max(0, ColumnCount() - 1);
}

QVariant RecordGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row() + 1;
    const int column = index.column() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return Text(row, column);
    case Qt::BackgroundRole:
        return Background(row, column);
    case Qt::ForegroundRole:
        return Foreground(row, column);
    case Qt::TextAlignmentRole:
        if (IsButtonColumn(column))
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case IsButtonRole:
        // Rows past the records report no button, so no button is drawn there.
        return IsButtonColumn(column) && row <= m_records;
    case ButtonNumberRole:
        return IsButtonColumn(column) ? m_layout.columns.at(column).buttonNumber : 0;
    default:
        return {};
    }
}

QVariant RecordGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Horizontal section s is grid column s + 1 in row 0; vertical section s is grid row s + 1 in
    // column 0, whose text is its row number.
    const int row = orientation == Qt::Vertical ? section + 1 : 0;
    const int column = orientation == Qt::Horizontal ? section + 1 : 0;
    switch (role) {
    case Qt::DisplayRole:
        return Text(row, column);
    case Qt::BackgroundRole:
        return Background(row, column);
    case Qt::ForegroundRole:
        return Foreground(row, column);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

Qt::ItemFlags RecordGridModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}
