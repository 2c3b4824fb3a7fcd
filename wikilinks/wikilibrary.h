// How the organizer uses the wiki library: a fresh wiki object for each
// action, exactly one operation, the object destroyed, and only then its
// result read. The library reports "OK" or a message for the user.
#pragma once

#include <QString>

namespace qvo {

enum class WikiOperation { Create, Rename, Delete, Open };

inline const QString kWikiOK = QStringLiteral("OK");

// Runs one library operation on a wiki (Rename also takes the new name) and
// returns its result text. A failure the library throws (its catalogue
// connection) leaves the call unchanged, for the command's error box.
QString CallWikiLibrary(WikiOperation operation, const QString& name, const QString& newName = QString());

}  // namespace qvo
