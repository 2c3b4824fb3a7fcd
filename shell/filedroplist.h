// The clipboard's list of files, as the file managers write and read it: a
// text/uri-list, and the GNOME and KDE copied-files formats that tell a copy
// from a cut. What the files panel's "Copy" puts there can be pasted in a file
// manager, and what a file manager copied can be pasted in the files panel.
#pragma once

#include <QStringList>

class QMimeData;

namespace qvo {

// The data for a list of local paths: text/uri-list, the copied-files format
// of the file managers (as a copy) and the paths as plain text, one a line.
QMimeData* fileDropData(const QStringList& paths);

// The local paths of the clipboard's data: the uri-list, or else the file
// managers' copied-files list; an empty list when it holds none. Addresses
// that are not local files are left out.
QStringList fileDropPaths(const QMimeData* data);

}  // namespace qvo
