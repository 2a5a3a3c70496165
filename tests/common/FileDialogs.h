// Answering Qt's file dialog from a test as a user would.
#pragma once

#include <QFileDialog>
#include <QString>

namespace testdialogs {

// Picks `path` in a showing file dialog and accepts it, as typing the path
// and pressing its OK button does. A showing dialog keeps what is in its
// name field while the field has the keys (selectFile then changes only the
// folder), so the keys are taken from it first.
inline void ChooseFile(QFileDialog *dialog, const QString &path)
{
    if (QWidget *typing = dialog->focusWidget())
        typing->clearFocus();
    dialog->selectFile(path);
    static_cast<QDialog *>(dialog)->accept(); // QFileDialog::accept, as its OK button does
}

} // namespace testdialogs
