// Cartwyn's notes page: titled notes kept as text files in the notes folder.
// (Kestrova's notes page of the same class name lives in the database and is
// a different class; this one stays in Cartwyn's namespace.)
#pragma once

#include "shopping/logic/MemoBook.h"

#include <QWidget>

class CGdipButton;
class CListCtrlCl;
class QLineEdit;
class QPlainTextEdit;

namespace cartwyn {

class CDlgMemo : public QWidget
{
    Q_OBJECT
public:
    explicit CDlgMemo(QWidget *parent = nullptr);
    // For tests: a page over another notes folder.
    CDlgMemo(const QString &notesFolder, QWidget *parent);

    void OnNew();
    void OnSave();
    void OnClear();
    void OnOpen(int row);

    // Whether the fields differ from the note on disk.
    bool HasUnsavedEdits() const { return m_book.HasUnsavedEdits(); }
    // Before the fields are left (another note, a new one, the window
    // closing): asks whether to save edits that were not saved. True when
    // the caller may go on: nothing was unsaved, the edits were saved or the
    // user let them go; false keeps the user on the edited note.
    bool SettleEdits();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void Build();
    void ShowRows();
    void ShowTitles();
    void ShowFields();
    void ShowButtons();
    void Tell(const QString &text);
    // The list's selection back on the note the fields show.
    void KeepSelectionOnOpenNote();

    MemoBook m_book;
    CListCtrlCl *m_list = nullptr;
    CGdipButton *m_new = nullptr;
    CGdipButton *m_save = nullptr;
    CGdipButton *m_clear = nullptr;
    QLineEdit *m_title = nullptr;
    QPlainTextEdit *m_content = nullptr;
    bool m_showing = false;
};

} // namespace cartwyn
