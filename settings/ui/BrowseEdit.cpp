/*
 * A line edit with a tool button over its right end that opens Qt's file dialog and writes the
 * chosen path into the field. The constructor connects the button's click to browse(). browse()
 * sets the dialog up from the mode and the current text, and leaves the field alone when the
 * dialog is cancelled. resizeEvent keeps the button square inside the frame and reserves a right
 * text margin so typed text never runs under it.
 */
#include "settings/ui/BrowseEdit.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStyle>
#include <QToolButton>

BrowseEdit::BrowseEdit(Mode mode, const QIcon &icon, QWidget *parent)
    : QLineEdit(parent), m_mode(mode), m_button(new QToolButton(this))
{
    // The fixed object name lets tests and style sheets find the button as "browse".
    m_button->setObjectName(QStringLiteral("browse"));
    m_button->setIcon(icon);
    // The button sits on top of the edit and would otherwise inherit its text cursor.
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setFocusPolicy(Qt::TabFocus);
    m_button->setAccessibleName(QStringLiteral("浏览"));
    m_button->setToolTip(QStringLiteral("浏览"));
    connect(m_button, &QToolButton::clicked, this, &BrowseEdit::browse);
}

void BrowseEdit::browse()
{
    QFileDialog dialog(this);
    // Qt's own chooser behaves the same on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QString current = text();
    if (m_mode == Mode::Folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        if (!current.isEmpty())
            dialog.setDirectory(current);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
        // The current path is split so the dialog opens in its folder with the file preselected:
        // "/home/a/db.bak" gives the folder "/home/a" and the selection "db.bak".
        if (!current.isEmpty()) {
            const QFileInfo info(current);
            dialog.setDirectory(info.absolutePath());
            dialog.selectFile(info.fileName());
        }
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    if (!chosen.isEmpty())
        setText(chosen.constFirst());
}

void BrowseEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    // The button fills the right end of the field, square, inside the frame.
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    // Example: a field 24 high with a frame of 1 gives a 22 × 22 button at x = width − 23, y = 1.
    const int side = height() - 2 * frame;
    m_button->setGeometry(width() - frame - side, frame, side, side);
    setTextMargins(0, 0, side, 0);
}
