// Export and import: subjects copied out of the bases into a folder the user
// chooses, one folder per subject with four small text files beside the
// copy; and the files of catalogued subjects fetched again from a user folder
// into their content folders in the current volume. Both run as workers that
// use the copy engine and end with their own lines in its log.
//
// Nothing of the user's is replaced: the copy never overwrites, the text
// files are created exclusively (a Notes.txt of the user's stays as it is),
// and a text file that cannot be written fails the run.
#pragma once

#include "platform/worker.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace qvo {

// Why a folder typed in the folder chooser is refused: "Invalid folder !"
// when empty, "Not allowed folder !" when it is the common base or lies
// inside it, and for an export target also the archive base or a folder
// inside it, their links followed; empty when accepted.
QString userFolderRefusal(const QString& path, const QString& commonBase, const QString& archiveBase, bool exportTarget);

// Empty once leading and trailing blanks and control characters are removed.
bool isBlankText(const QString& text);

// "Box : " + box + "; Folio : " + folio + "; Start DVD : " + start + "; End DVD : "
// + end when the box code is not empty; otherwise empty.
QString exportBoxLine(const QString& box, const QString& folio, const QString& startDvd, const QString& endDvd);

// The subject's export folder name, mots_cles + "_" + id, exactly as it is;
// empty when it cannot name one folder (empty, ".", "..", a "/" or a NUL, over
// 255 bytes).
QString exportFolderName(const QString& keywords, qint64 id);

// Writes text + CR LF (UTF-8, no byte-order mark) to a new file, created
// exclusively with the given mode; never replaces an entry of that name (a
// link included). False on any failure, a partial file removed.
[[nodiscard]] bool writeNewTextFile(const QString& path, const QString& text, unsigned mode = 0644);

// One subject to export.
struct ExportItem {
  QString volume;      // the volume as text
  QString code;        // VVVV-NN
  QString name;        // the export folder's name
  QString notes;
  QString urls;
  QString secretData;  // in clear; empty when none or not to be exported
  // Why secret data the subject has is not exported (the password was not
  // given, or the stored text does not open); empty when nothing is missing.
  // The subject then has an error line and the run fails.
  QString secretFault;
  QString boxLine;
};

// The error line of a subject whose secret data was not exported.
QString secretFaultLine(const QString& fault, const QString& sdFile);

}  // namespace qvo

class TExporter : public qvo::Worker {
  Q_OBJECT
 public:
  // Created suspended with the folder and the subjects, then started as the
  // program's one process.
  TExporter(QString folder, std::vector<qvo::ExportItem> items) : ExportFolder(std::move(folder)), items_(std::move(items)) {}
  int Result() const { return Result_; }

 protected:
  void Execute() override;

 private:
  bool WriteTextFiles();
  QString ExportFolder;
  std::vector<qvo::ExportItem> items_;
  int Result_ = 0;
};

class TImporter : public qvo::Worker {
  Q_OBJECT
 public:
  TImporter(QString folder, QList<qint64> ids) : ImportFolder(std::move(folder)), SubjectIds(std::move(ids)) {}
  int Result() const { return Result_; }

 protected:
  void Execute() override;

 private:
  QString ImportFolder;
  QList<qint64> SubjectIds;
  int Result_ = 0;
};
