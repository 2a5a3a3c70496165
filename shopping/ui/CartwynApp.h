// Cartwyn's start-up: one copy per user, the notes folder, the main window.
#pragma once

#include <QString>

namespace cartwyn {

class CCartwynApp
{
public:
    // Runs the program; returns its exit status. A second copy asks the
    // running one to bring its window forward and returns 0 at once.
    int InitInstance();

    const QString &NotesFolder() const { return m_notesFolder; }

private:
    QString m_notesFolder;
};

} // namespace cartwyn
