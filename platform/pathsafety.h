// Turning user text into paths safely: which texts may name one entry of a
// folder, where a path really leads once its links are followed, and whether it
// stays inside a given folder. Every command that makes a path from what the
// user typed goes through these.
#pragma once

#include <QString>

namespace qvo {

// Why a text cannot name one entry (a file or a folder) inside a folder.
enum class EntryNameFault {
  None,
  Empty,
  Dot,         // "." names the folder itself
  DotDot,      // ".." names the parent
  Separator,   // "/" would reach into another folder
  Nul,         // the system cannot take a name with a NUL character
  TooLong,     // more than 255 bytes once written as UTF-8
  Unencodable, // a lone surrogate: the name on disk would differ from the text
};

inline constexpr int kMaxEntryNameBytes = 255;

EntryNameFault entryNameFault(const QString& name);
// Blanks, leading or trailing, are part of a valid name and are kept as typed.
[[nodiscard]] bool isValidEntryName(const QString& name);

// The absolute path a path really leads to: relative paths taken from the
// current directory, "." and ".." applied, symbolic links of the parts that
// exist followed (dangling ones too, to where they point). The parts below the
// deepest existing folder are appended as written. Empty for an empty path, and
// for links that loop.
QString canonicalPath(const QString& path);

enum class SameFolder { IsNotInside, IsInside };

// True when the path, once canonical, lies below the folder, once canonical.
// The folder itself counts only when asked. "/a/bc" is not inside "/a/b".
[[nodiscard]] bool isInsideFolder(const QString& path, const QString& folder,
                                  SameFolder same = SameFolder::IsNotInside);

}  // namespace qvo
