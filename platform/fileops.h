// Small file operations that must not be fooled by symbolic links.
#pragma once

#include <QString>

namespace qvo {

// Creates a new empty file, failing when any entry of that name exists, a
// symbolic link included (the link is never followed, so nothing outside the
// folder is created or emptied).
[[nodiscard]] bool createNewFile(const QString& path);

// Removes a directory entry that is not a folder: a file, or a symbolic link
// itself rather than what it points to. True when it is gone.
bool removeEntry(const QString& path);

// Renames an entry (a file, a folder or a symbolic link itself), failing
// rather than replacing when the new name is already taken.
[[nodiscard]] bool renameWithoutReplacing(const QString& from, const QString& to);

}  // namespace qvo
