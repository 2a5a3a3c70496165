// The find bar of a shopping page (Ctrl+F): a strip in the frame's colours
// at the page's top right with the text to find, previous and next, and how
// many times the page holds it. Enter finds the next, Shift+Enter the
// previous, Esc closes the bar and clears the marks.
#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;
class QWebEngineFindTextResult;
class QWebEngineView;

namespace cartwyn {

class CFindBar : public QWidget
{
    Q_OBJECT
public:
    CFindBar(QWebEngineView *view, const QColor &back, QWidget *parent);

    // Shows the bar with its text selected, the keys in its field; a text
    // already there is looked up again.
    void Open();
    // Hides the bar, clears the marks and gives the keys back to the page.
    void Close();
    void FindNext() { Find(false); }
    void FindPrevious() { Find(true); }

    QLineEdit *Field() const { return m_field; }
    // "2/5", "无结果", or empty while nothing is looked for.
    QString CountText() const;
    // Places the bar at the top right of a page of the given width.
    void PlaceIn(int pageWidth);

Q_SIGNALS:
    // A search ended; matches and active as the engine counted them (tests).
    void Counted(int matches, int active);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void Find(bool backward);
    void OnResult(const QWebEngineFindTextResult &result);

    QPointer<QWebEngineView> m_view;
    QColor m_back;
    QLineEdit *m_field = nullptr;
    QLabel *m_count = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QToolButton *m_close = nullptr;
};

} // namespace cartwyn
