// CListCtrlCl: an owner-drawn report list with a gradient header
// (CHeaderCtrlCl). Rows are painted flat: a selected row in RGB(0x6F,0x76,0x7A),
// else the list background, then the column's, then the cell's colour; text
// colour likewise (default, column, cell); "宋体" at the list's font height.
//
//   auto *list = new CListCtrlCl(this);
//   list->setObjectName(u"1004"_s);
//   list->InsertColumn(u"备忘标题"_s, 0, 80);
//   list->InsertColumn(u"文件路径"_s, 1, 0);
//   list->SetRowHeight(25);
//   list->SetBkColor(FromColorRef(0x59554C));
//   list->Header()->SetBkColor(76, 85, 89, 1);
//   list->Header()->SetTextColor(FromColorRef(0xBFA169));
//   list->SetColTextColor(0, Qt::white);
//   int row = list->InsertItem(list->GetItemCount(), u"title"_s);
//   list->SetItemText(row, 1, path);
//   connect(list, &QTableWidget::itemSelectionChanged, ...);
#pragma once

#include "skin/ui/HeaderCtrlCl.h"
#include "skin/ui/SkinMetrics.h"

#include <QTableWidget>

class CListCtrlCl : public QTableWidget
{
    Q_OBJECT
public:
    explicit CListCtrlCl(QWidget *parent = nullptr);

    CHeaderCtrlCl *Header() const { return m_header; }

    // Appends the title and a left-aligned column of that width at `index`.
    int InsertColumn(const QString &title, int index, int width);
    void SetRowHeight(int height);
    void SetBkColor(const QColor &c);
    void SetColColor(int column, const QColor &c);
    void SetItemColor(int column, int row, const QColor &c);
    void SetColTextColor(int column, const QColor &c);
    void SetTextColor(const QColor &c)
    {
        m_textColor = c;
        viewport()->update();
    }
    void SetFontHW(int height, int width);

    int InsertItem(int row, const QString &text);
    void SetItemText(int row, int column, const QString &text);
    QString GetItemText(int row, int column) const;
    bool DeleteItem(int row);
    void DeleteAllItems();
    int GetItemCount() const { return rowCount(); }
    // The selected row, or -1.
    int GetSelectedRow() const;

    // Colours used for a cell (first matching entry of each list wins).
    QColor CellBackground(int row, int column) const;
    QColor CellTextColor(int row, int column) const;
    QFont ListFont() const;
    static QColor SelectedBackground() { return QColor(0x6F, 0x76, 0x7A); }

Q_SIGNALS:
    // The keys (Up, Down, Page Up/Down, Home, End) moved the selection to
    // `row`: the keyboard's click on it. Tab leaves the list.
    void RowChosenByKey(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct ColourEntry
    {
        int column;
        int row;
        QColor colour;
    };
    static const ColourEntry *Find(const QList<ColourEntry> &list, int column, int row,
                                   bool useRow);

    CHeaderCtrlCl *m_header;
    int m_nRowHeight = 0;
    QList<ColourEntry> m_colBack;
    QList<ColourEntry> m_cellBack;
    QList<ColourEntry> m_colText;
    QColor m_textColor = Qt::black;
    QColor m_back = Qt::white;
    int m_fontHeight = skin::kFontPixels;
    int m_fontWidth = 0;
};
