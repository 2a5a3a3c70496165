// Where a save or export dialog starts: the folder the user last saved that
// kind of file in (kept in the program's settings, so it survives a
// restart), else the user's Documents folder, else the home folder; never
// the working folder, which is "/" when the program was started from a
// menu. And the notice after a file was written, with 打开所在文件夹.
#pragma once

#include <QString>

class QFileDialog;
class QWidget;

namespace save_folders {

// What kind of file a dialog saves ("export", "chart" ...): each kind
// remembers its own folder.
QString StartFolder(const QString &kind);
// Remembers the folder of a file just written.
void Remember(const QString &kind, const QString &writtenFile);
// Points the dialog at the kind's start folder, with `name` in its field.
void Prepare(QFileDialog &dialog, const QString &kind, const QString &name);

// The notice after a file was written: what was done, where, and a button
// that opens the folder holding it in the user's file manager.
void ShowWritten(QWidget *parent, const QString &what, const QString &path);

} // namespace save_folders
