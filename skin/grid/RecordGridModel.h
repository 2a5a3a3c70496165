// Model behind a record grid. It holds plain rows of texts and speaks the
// grid's own numbering: row 0 is the heading row, column 0 the row-number
// column, record n sits in row n. Towards Qt it exposes only the record part
// (Qt row i = grid row i + 1, Qt column j = grid column j + 1); the headings
// and row numbers are its header data, so the view can keep them in place.
//
// See RecordGridView.h for how a page uses the grid.
#pragma once

#include "data/logic/TextRows.h"
#include "skin/grid/GridTextSource.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

// One grid column. Index 0 of a layout is the row-number column.
struct GridColumnSpec
{
    QString title;                 // heading text in row 0
    int width = 0;                 // pixels; 0 hides the column (buttons, keys)
    bool ellipsis = false;         // a text that does not fit ends with "…"
    QString buttonText;            // not empty: a button cell in every record row
    int buttonNumber = 0;          // reported with a press of that button
    bool joinWithPrevious = false; // heading joined with the column before

    // A text column; width 0 hides it (the key column).
    static GridColumnSpec Text(const QString &title, int width, bool ellipsis = false)
    {
        GridColumnSpec c;
        c.title = title;
        c.width = width;
        c.ellipsis = ellipsis;
        return c;
    }
    // A button column: "text" with its number in every record row. A title
    // of a button column joined to the previous one is not drawn.
    static GridColumnSpec Button(const QString &title, int width, const QString &text, int number,
                                 bool joinWithPrevious = false)
    {
        GridColumnSpec c;
        c.title = title;
        c.width = width;
        c.buttonText = text;
        c.buttonNumber = number;
        c.joinWithPrevious = joinWithPrevious;
        return c;
    }
};

struct GridLayoutSpec
{
    QList<GridColumnSpec> columns; // [0] = row numbers ("行号", 40)
    int minimumRows = 1;           // row 0 counts among the rows
};

namespace gridlook {
inline const QColor kHeadingBackground(240, 240, 240);
inline const QColor kHeadingText(40, 55, 100);
inline const QColor kCurrentRowNumber(115, 153, 188);
inline const QColor kCurrentRowBackground(218, 225, 230);
inline const QColor kCellBackground(255, 255, 255);
inline const QColor kButtonText(0, 0, 128);
} // namespace gridlook

// The records of one load, as the grid shows them: record n is row n - 1 of
// `rows`; grid column c shows field columnField[c] (none when -1 or absent).
struct GridRows
{
    std::shared_ptr<const TextRows> rows;
    QList<int> columnField;
    int count = -1; // what a count statement said, when the grid is sized by it
};

class RecordGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Extra roles for the delegate.
    enum Role { ButtonNumberRole = Qt::UserRole + 1, IsButtonRole };

    explicit RecordGridModel(QObject *parent = nullptr);

    void SetLayout(const GridLayoutSpec &layout);
    const GridLayoutSpec &Layout() const { return m_layout; }

    // Replaces every record; record n goes to row n, texts indexed by grid
    // column (index 0 is ignored, missing texts are empty). Rows become
    // max(records + 1, minimum rows); row 1 becomes current; link colours
    // are forgotten. This is the grid's "lay out and fill" in one step.
    // count: what a count statement said, when the grid is sized by it
    // (rows = max(max(records, count) + 1, minimum rows)).
    void SetRecords(const QList<QStringList> &records, int count = -1);
    // The same for compact rows (what the pages' loads hand over). The rows
    // replaced are freed off the calling thread when they are many.
    //
    // A large load reaches the view in slices: the reset shows the first
    // kSliceRows rows, and each later turn of the event loop appends the
    // next slice (rowsInserted), so the window never stops for the view's
    // per-row bookkeeping of a million rows at once. The grid's own
    // numbering (RowCount, RecordCount, Text, the export's TextSource) holds
    // every row from the start; only Qt's rowCount() grows.
    void SetRows(GridRows rows);
    static constexpr int kSliceRows = 32768;
    // Rows Qt's side holds so far (grid numbering, the heading row counted);
    // RowCount() once every slice is in.
    int ShownRows() const { return m_shown; }
    // Appends every slice still to come now (before a jump to the last row,
    // or a scroll position that needs the whole height).
    void ShowAllRows();
    // Empties the grid down to its minimum rows (row 1 current).
    void Clear() { SetRecords({}); }

    // Grid numbering.
    int RowCount() const;
    int ColumnCount() const { return int(m_layout.columns.size()); }
    int RecordCount() const { return m_records; }
    // The records as loaded (never null after a load; may be null before).
    const std::shared_ptr<const TextRows> &Rows() const { return m_data; }
    QString Text(int row, int column) const;
    bool IsButtonColumn(int column) const;
    bool IsDataColumn(int column) const; // 1.. and not a button column

    int CurrentRow() const { return m_currentRow; }
    // Row 0 and the current row change nothing; returns whether it moved.
    bool MakeCurrent(int row);

    // Per-cell text colour on top of the look (the link mark).
    void SetTextColor(int row, int column, const QColor &color);
    void ResetTextColor(int row, int column);
    QColor TextColor(int row, int column) const; // invalid when none set

    // Colours and alignment a cell is drawn with, in grid numbering.
    QColor Background(int row, int column) const;
    QColor Foreground(int row, int column) const;

    GridTextSource TextSource() const;

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    static quint64 Key(int row, int column) { return (quint64(row) << 32) | quint32(column); }
    void EmitRowChanged(int row);
    void ShowNextSlice();

    GridLayoutSpec m_layout;
    std::shared_ptr<const TextRows> m_data;
    QList<int> m_columnField;
    int m_records = 0;
    int m_rows = 1;
    int m_shown = 1; // grid rows Qt's side holds: rowCount() + 1
    QTimer m_slices; // appends the next slice, a turn of the event loop each
    int m_currentRow = 1;
    QHash<quint64, QColor> m_textColors;
};
