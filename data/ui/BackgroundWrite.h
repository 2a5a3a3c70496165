// A long database write (thousands of rows) off the window's thread: the
// write runs on a thread of its own with its own connection while the
// window goes on painting and answering, and a progress dialog, modal to
// the window that asked, counts the rows once the write takes a moment.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Runs write(progress) on a worker thread and returns once it has ended,
// with its failure's message (nothing when it worked). `write` calls
// progress(rowsDone) from the worker as it goes; `total` is the number of
// rows the dialog counts to. The caller's window keeps its event loop
// running meanwhile: it must refuse what could interfere (closing, a second
// write) until this returns.
std::optional<QString>
RunWriteWithProgress(QWidget *parent, const QString &label, int total,
                     const std::function<void(const std::function<void(int)> &)> &write);

// The same with 取消 on the progress dialog: progress(rowsDone) returns
// false once the user asked to stop, and `write` then ends without
// committing. `cancelled` (when given) tells whether 取消 was pressed.
std::optional<QString>
RunCancellableWrite(QWidget *parent, const QString &label, int total,
                    const std::function<void(const std::function<bool(int)> &)> &write,
                    bool *cancelled = nullptr);
