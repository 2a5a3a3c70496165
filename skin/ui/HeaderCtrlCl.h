// CHeaderCtrlCl: the gradient header of CListCtrlCl. Each pixel row of a
// column starts at (R, G, B) and loses `gradient` per row, never below 0; the
// area right of the last column gets the same gradient. Titles are drawn in
// "宋体" at the configured height, aligned by the column's format character
// ('0' left + 3 px, '1' centre, '2' right - 3 px).
#pragma once

#include <QHeaderView>

class CHeaderCtrlCl : public QHeaderView
{
    Q_OBJECT
public:
    explicit CHeaderCtrlCl(QWidget *parent = nullptr);

    void SetBkColor(int r, int g, int b, int gradient);
    void SetHeightFactor(float factor);
    void SetFontHW(int height, int width);
    void SetTextColor(const QColor &c);
    // One character per column: '0' left, '1' centre, '2' right.
    QString m_strFormat;

    // Colour of pixel row `row` of the header.
    QColor RowColor(int row) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    void PaintGradient(QPainter &p, const QRect &r) const;

    int m_r = 171;
    int m_g = 199;
    int m_b = 235;
    int m_nGradient = 8;
    float m_fHeightFactor = 1.0f;
    int m_fontHeight = 15;
    int m_fontWidth = 0;
    QColor m_textColor = Qt::black;
};
