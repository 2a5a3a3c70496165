// Cartwyn's notes as files: one "<title>.txt" per note in the notes folder,
// text in GB18030 with CRLF line breaks.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace cartwyn {

struct MemoEntry
{
    QString title; // file name without ".txt"
    QString path;  // full path of the file
};

// The program's notes folder, with a trailing slash: "memo/" in the data
// folder (the executable's folder when it is writable). Not created here.
QString NotesFolder();
QString NotesFolderIn(const QString &dataFolder);

// "备忘" + year, month, day, hour, minute, second and milliseconds; the
// milliseconds take two digits below 100 and three otherwise.
QString MemoTitleFor(const QDateTime &localTime);

// The "*.txt" files of the folder, sorted by file name. A missing folder
// gives an empty list.
QList<MemoEntry> ListMemos(const QString &folder);

// Two note titles name the same file exactly when the file system treats the
// two names as one (case-sensitive here).
bool SameMemoTitle(const QString &a, const QString &b);

// Why a title cannot become a file name in the notes folder, or an empty
// string when it can. An empty title is reported by the caller itself.
QString MemoTitleProblem(const QString &title);

// How the bytes of a note file were understood.
enum class MemoEncoding {
    Gb18030, // the notes' own encoding: saving writes the same text back
    Utf8,    // not GB18030 but clean UTF-8 (a copied-in file): shown decoded
    Unknown  // neither decodes without loss: shown as well as it goes
};

// The text of a note: each line followed by one "\n" whether the file broke
// it with CR LF, LF, CR CR LF or a lone CR. A file that cannot be read gives
// an empty text. Only a Gb18030 note can be written back without changing
// what the file held.
QString ReadMemo(const QString &path, MemoEncoding *encoding = nullptr);

// Writes the text as GB18030 with CR LF breaks through a temporary file that
// replaces the note only once it is complete.
[[nodiscard]] bool WriteMemo(const QString &path, const QString &text, QString *error = nullptr);

// Creates an empty file at path only when nothing has that name yet.
[[nodiscard]] bool CreateNewMemoFile(const QString &path, QString *error = nullptr);

// Whether a file name is one of the temporary files that WriteMemo makes
// beside the notes; a crash can leave one behind.
bool IsMemoTempName(const QString &fileName);
// Removes such leftovers from the folder; gives how many went.
int RemoveStaleMemoTemps(const QString &folder);

// Makes sure an (empty) file exists at path, creating the folder when it is
// missing. An existing file is left as it is.
[[nodiscard]] bool CreateMemoFile(const QString &path, QString *error = nullptr);

// Bytes of the text as stored in a note file (GB18030, CR LF).
QByteArray EncodeMemo(const QString &text);
QString DecodeMemo(const QByteArray &bytes, MemoEncoding *encoding = nullptr);

} // namespace cartwyn
