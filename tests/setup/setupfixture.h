// What the setup tests share: cabinets made with gcab, installations of
// earlier versions, the wizard started on a cabinet of the test's choosing.
#pragma once

#include "scripteddialogs.h"
#include "setup/release.h"
#include "setup/setupwizard.h"
#include "setup/softwaresetup.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QComboBox;
#include <memory>

namespace qvo::test {

using CabItems = QList<QPair<QString, QByteArray>>;

// Runs a program and waits for it; true when it ends with code 0.
bool runTool(const QString& program, const QStringList& arguments, const QString& folder = {}, QString* output = nullptr);

// Makes a cabinet at cabPath with gcab (MSZIP compression), the items added in
// the order given, each under its name with its path.
bool makeCabinet(const QString& cabPath, const CabItems& items);
// Replaces a stored name by another of the same length: names gcab never
// writes itself ("../x").
bool patchCabinet(const QString& cabPath, const QByteArray& from, const QByteArray& to);

// A small release: the agreement, a program, the shipped catalogue and the
// wiki viewer, in cabinet order.
CabItems testRelease();
// What a setup built with that release expects of a cabinet made from it.
setup::ExpectedCabinet expectedOf(const QString& cabPath, const CabItems& items);
QSet<QString> testExecutables();

// The program file of a test installation of that version and maker.
QString oldProgram(const QString& version, const QString& company = QStringLiteral("Quarvo"));
// Builds a catalogue of version 1.1.0.4 (no wikis) at path.
void makeOldCatalogue(const QString& path);
// An installation of version 1.1.0.4 under the common base (ending with a
// separator): cbd/Quarvo/ with its program, its catalogue Quarvo_DB11.quarvo,
// the agreement, the wiki viewer folder, a hidden file and an empty folder.
void makeOldInstallation(const QString& cbd, const QString& version = QStringLiteral("1.1.0.4"));
// The permission bits of an entry (its own, links not followed).
unsigned modeOf(const QString& path);

// Every file below a folder with its bytes, by relative path.
QMap<QString, QByteArray> treeContents(const QString& folder);

// The rows of a query on a catalogue opened read-only, each as its fields
// joined by "|".
QStringList catalogueRows(const QString& catalogue, const QString& sql);
// The entries of a folder, hidden ones too, by name.
QStringList entriesOf(const QString& folder);

// A progress window that shows nothing and keeps the end window's outcome:
// the worker run alone, in a child process or on a test's thread.
class RecordingSetupView : public setup::SetupProgressView {
 public:
  void PrepareStart() override {}
  void SetProgress(int) override {}
  void DisableCancel() override {}
  void ShowBackupProgress() override {}
  void SetBackupProgress(int) override {}
  void FinishSetup(const setup::SetupOutcome& o) override { outcome = o; }
  setup::SetupOutcome outcome;
};

// The setup program on a cabinet of the test's choosing: the test doubles in
// place, the state empty, free space plenty, the program's end recorded.
struct SetupHarness {
  explicit SetupHarness(const CabItems& items = testRelease());
  ~SetupHarness();
  // Starts the program and waits for the welcome page.
  bool startToWelcome();
  // A folder standing for a drive: a mount point of the test mount table.
  QString drive(const QString& name);
  // Through the welcome, agreement and setup type pages to the partitions
  // page (install) or the existing base page (migrate).
  bool toPartitions();
  bool toExistingBase();
  // The partitions chosen (drive folders, folder names), the first volume
  // given: the summary page shows.
  bool toSummary(const QString& rwp, const QString& rop, const QString& dbbp, const QString& volume = QStringLiteral("2015"));
  // An installation is chosen on the existing base page and "Migrate now"
  // clicked.
  void chooseExistingBase(const QString& cbd);
  // Waits for the end window.
  bool waitForEnd();

  QTemporaryDir dir;
  QString setupFolder;
  QString cabinet;
  TestServices services;
  std::unique_ptr<setup::SetupWizard> wizard;
  QList<int> quitCodes;

 private:
  QByteArray previousDataHome_;
};

}  // namespace qvo::test
