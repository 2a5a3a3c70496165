// A row of seven-segment cells showing a short text of digits, '#' and '*'.
// Every glyph is drawn once into a strip; showing a text only copies strip
// cells into the screen image that painting puts on the widget; cells are
// transparent between the segments, so the window behind shows there.
#pragma once

#include "desktop/logic/LedGeometry.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

class CLEDScreen : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ Text)
public:
    explicit CLEDScreen(QWidget *parent = nullptr);

    void SetText(const QString &text);
    QString Text() const { return m_text; }
    void Clear();

    // Computes the cell geometry from the current size and draws the glyph
    // strip; call after the colours are set.
    void Layout();

    void SetParentWindow(QWidget *parentWindow) { m_parentWindow = parentWindow; }
    void SetLitColor(const QColor &c) { m_lit = c; }
    void SetUnlitColor(const QColor &c) { m_unlit = c; }
    QColor LitColor() const { return m_lit; }
    QColor UnlitColor() const { return m_unlit; }

    const Led::Geometry &Geometry() const { return m_geometry; }
    // The strip cell each display cell shows now.
    QList<int> Cells() const;

    // Repaints the display and the part of its parent window behind it.
    void InvalidateAll();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void DrawStrip();
    void Render();

    QString m_text;
    QPointer<QWidget> m_parentWindow;
    QColor m_lit{0, 255, 0};
    QColor m_unlit; // not set until the owner chooses one
    bool m_laidOut = false;
    Led::Geometry m_geometry;
    QImage m_strip;
    QImage m_screen;
};
