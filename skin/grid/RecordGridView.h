// The record grid: the list every record page shows (notes, contacts, web
// sites, the journal, the income/expense items).
//
// How a page uses it
// ------------------
//   auto *grid = new RecordGridView(this);          // parented widget
//   GridLayoutSpec layout;
//   layout.minimumRows = 22;                         // row 0 counts
//   using C = GridColumnSpec;
//   layout.columns = {
//       C::Text(u"行号"_s, 40),                      // column 0: row numbers
//       C::Text(u"时间"_s, 125, /*ellipsis*/ true),
//       C::Button(u"操作"_s, 0, u"删除"_s, kid::IDC_GRID_BUTTON_DELETE), // button cell
//       C::Button({}, 0, u"修改"_s, kid::IDC_GRID_BUTTON_EDIT, /*joinWithPrevious*/ true),
//       C::Text(u"ID"_s, 0),                          // hidden key column
//   };
//   grid->SetLayout(layout);
//   grid->SetRecords(rows);   // QList<QStringList>, one list per record,
//                             // indexed by grid column (index 0 unused);
//                             // rows = max(records + 1, minimumRows), row 1
//                             // current. Call it again for every reload.
//
// Numbering is the grid's own everywhere in this API: row 0 is the heading
// row (shown in the horizontal header, stays in view when scrolling down),
// column 0 the row-number column (the vertical header, stays in place when
// scrolling sideways); record n is row n. Every row is 25 pixels high; the
// font is "宋体" 13 px, weight 500.
//
// Behaviour built in: a left press on a cell makes its row current (row 0
// and the current row change nothing), then leftClick(row, column, false)
// is sent; the release sends leftClick(row, column, true). A double click
// sends cellDoubleClicked; releasing the button over a button cell of a
// record row sends buttonClicked(row, column, number) - also on columns of
// width 0 that were widened later. Mouse movement over a cell sends
// cellHovered. SetTextColor() overrides one cell's text colour (link marks).
// TextSource() gives the export its view of the grid.
//
// Keys: Up/Down, Page Up/Page Down, Home/End move the current row among the
// records, as a press on the row number does (leftClick(row, 0, ...)), so
// what acts on the current row (修改, 删除) acts on the row the keys chose;
// Left/Right move between the columns that are seen (width 0 is skipped);
// Tab and Shift+Tab leave the grid.
#pragma once

#include "skin/grid/RecordGridModel.h"

#include <QTableView>

class RecordGridView : public QTableView
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 25;

    explicit RecordGridView(QWidget *parent = nullptr);

    // The default font of every grid: "宋体", 13 pixels, weight 500.
    static QFont DefaultFont();

    void SetLayout(const GridLayoutSpec &layout);
    void SetRecords(const QList<QStringList> &records, int count = -1);
    void SetRows(GridRows rows) { m_model->SetRows(std::move(rows)); }

    RecordGridModel *Model() const { return m_model; }
    int RowCount() const { return m_model->RowCount(); }
    int ColumnCount() const { return m_model->ColumnCount(); }
    int RecordCount() const { return m_model->RecordCount(); }
    QString Text(int row, int column) const { return m_model->Text(row, column); }
    int CurrentRow() const { return m_model->CurrentRow(); }
    bool MakeCurrent(int row) { return m_model->MakeCurrent(row); }
    void SetTextColor(int row, int column, const QColor &color)
    {
        m_model->SetTextColor(row, column, color);
    }
    void ResetTextColor(int row, int column) { m_model->ResetTextColor(row, column); }
    GridTextSource TextSource() const;

    // Width of a grid column in pixels (column 0 is the row-number column).
    void SetColumnWidth(int column, int width);
    int ColumnWidth(int column) const;

    // Where a cell is drawn, in this widget's coordinates (the heading row
    // and the row-number column included); empty when out of view.
    QRect CellRect(int row, int column) const;
    // Grid row and column under a point of this widget; (-1, -1) if none.
    QPair<int, int> CellAt(const QPoint &pos) const;

Q_SIGNALS:
    void leftClick(int row, int column, bool released);
    void cellDoubleClicked(int row, int column);
    void buttonClicked(int row, int column, int number);
    void cellHovered(int row, int column);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    // The next column seen from `column` in `step` direction; `column` when none.
    int SeenColumn(int column, int step) const;
    // Makes grid row `row` current as a press on its number does, and puts
    // the view's current cell (what a screen reader reads) on it.
    void MoveToRow(int row, int column);

    QPair<int, int> ViewportCell(const QPoint &viewportPos) const;

    RecordGridModel *m_model;
    QWidget *m_corner = nullptr;
    int m_pressRow = -1;
    int m_pressColumn = -1;
};
