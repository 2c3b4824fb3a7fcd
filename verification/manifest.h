// The manifest of an archived volume: one line per file, the SHA-256 of its
// bytes and its path relative to the volume folder, in the very format of
// sha256sum, so that `cd <volume> && sha256sum -c SHA256SUMS` checks the
// archive without the organizer. A name holding a backslash, a line feed or
// a carriage return is written as sha256sum writes it: the line begins with a
// backslash and those characters are escaped ("\\", "\n", "\r").
//
// A manifest is read as something that may have been written by anyone: a
// line whose path could lead out of the volume folder (absolute, "..", ".",
// empty parts, a NUL) or that is not a well-formed line is refused, line by
// line, and the rest is still taken.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace qvo {

// The manifest's file name in the volume folder.
inline constexpr char ManifestName[] = "SHA256SUMS";

struct ManifestEntry {
  QByteArray path;    // relative to the volume folder, '/' between parts
  QByteArray digest;  // 64 lowercase hexadecimal digits
};

// One line of the manifest, line feed included.
QByteArray manifestLine(const ManifestEntry& entry);

// A path a manifest may name: relative, no empty, "." or ".." part, no NUL.
[[nodiscard]] bool safeManifestPath(const QByteArray& path);

struct ManifestRefusal {
  int line = 0;      // 1-based
  QString reason;    // "path leaves the volume", "not a checksum line", ...
  QByteArray text;   // the line as read (for the report)
};

struct ParsedManifest {
  std::vector<ManifestEntry> entries;
  std::vector<ManifestRefusal> refused;
  QByteArray firstComment;  // the text of the first line when it is a comment ("# ...")
};

// Reads a manifest's text. Comment lines ("#...") and empty lines are passed
// over, as sha256sum does; a path named twice is refused the second time.
ParsedManifest parseManifest(const QByteArray& text);

// The whole text of a manifest: the comment line (when given, "# " + comment)
// and the entries in the order given.
QByteArray manifestText(const std::vector<ManifestEntry>& entries, const QString& comment);

// Writes the manifest into the volume folder as the organizer writes every
// file that must not be half-written: a temporary name beside it, flushed to
// disk, renamed over, the folder flushed. An existing manifest is replaced only
// when `replace`. False with the reason in `problem`; nothing is left at the
// temporary name.
[[nodiscard]] bool writeManifest(const QByteArray& volumeFolder, const QByteArray& text, bool replace,
                                 QString* problem);

// Reads the manifest of a volume folder. False when it cannot be read (then
// `missing` tells whether there is none at all).
[[nodiscard]] bool readManifest(const QByteArray& volumeFolder, QByteArray* text, bool* missing, QString* problem);

}  // namespace qvo
