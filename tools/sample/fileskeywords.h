// Files keywords of a sample subject, built from the files actually written:
// a folder's included files, then each sub-folder as "Folder : " + its name
// followed by its own lines. Entries are taken in name order (the organizer
// takes them as the file system returns them), so a sample is the same on
// every file system.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace qvo::sample {

// The extension of a file name: from its last dot on, dot included; empty
// text when the name has no dot.
QString extensionOf(const QString& fileName);

void collectFilesKeywords(const QString& folder, const std::function<bool(const QString& extension)>& included,
                          QStringList& lines);

// Memo lines as the organizer stores them: each line followed by CR LF.
QString memoText(const QStringList& lines);

}  // namespace qvo::sample
