// Whole-file copies that never leave half a file under the target's name: the
// bytes go to a temporary file in the target's folder, are flushed to disk,
// and only then take the target's name in one rename.
#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <sys/types.h>

enum class CopyError {
    None,
    TargetExists,  // a no-replace copy found the target already there
    SourceMissing, // the file to copy is not there (or is not a file)
    NoSpace,       // the disk or the quota is full
    NoPermission,  // the folder or file may not be written
    Other,
};

struct CopyResult
{
    CopyError error = CopyError::None;
    int sysError = 0; // errno of the failing call, 0 when none

    bool ok() const { return error == CopyError::None; }
};

// Copies source to target; fails with TargetExists when target is there,
// also when it appears while the copy runs.
CopyResult CopyFileNoReplace(const QString &source, const QString &target);

// Copies source over target in one step: a reader sees the old file or the
// new one, never a mix. An existing target keeps its permission bits.
CopyResult CopyFileReplace(const QString &source, const QString &target);

// Removes the temporary files that copies over `target` left behind when
// they were killed before their rename (beside the target and, for a target
// behind a symbolic link, beside the file it names). Only for a moment when
// no copy runs, such as start-up. Returns how many were removed.
int RemoveStaleTempFiles(const QString &target);

// Test seam: every write of the copy goes through this function when set
// (same contract as ::write). Pass an empty function to restore ::write.
using CopyWriteFn = std::function<ssize_t(int fd, const void *buffer, size_t size)>;
void SetCopyWriteFunctionForTesting(CopyWriteFn fn);
