/*
 * Builds the material for setup-wizard tests: cabinets packed with the external gcab tool, fake
 * older installations and catalogues, and readers for the resulting trees, modes and catalogue
 * rows. `SetupHarness` resets the global setup state, fakes a large free space, redirects
 * XDG_DATA_HOME into its temporary folder and creates a wizard whose expected cabinet, executables
 * and quit hook point at the test. Its navigation methods click through the pages in the order the
 * wizard shows them. `toPartitions` or `toExistingBase` must run first, since each starts the
 * wizard, and `toSummary` continues from the partitions page. The destructor restores the probe
 * and the environment after the wizard is gone.
 */
#include "setupfixture.h"

#include "catalogue.h"
#include "../store/adhoc.h"
#include "setup/formpages.h"
#include "setup/formselectpartitions.h"
#include "setup/formselectyourcbd.h"
#include "setup/formsetupprogress.h"
#include "setup/formvolumesummary.h"
#include "setup/formstart.h"
#include "setup/setupstate.h"
#include "setup/setuputils.h"
#include "store/connection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <stdexcept>
#include <sys/stat.h>

namespace qvo::test {

// Standard output and error are merged, so output holds both. It returns false on a 60-second
// timeout, on a crash or on a nonzero exit code. An empty folder keeps the current working
// directory.
bool runTool(const QString& program, const QStringList& arguments, const QString& folder, QString* output) {
  QProcess p;
  if (!folder.isEmpty()) p.setWorkingDirectory(folder);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, arguments);
  if (!p.waitForFinished(60000)) return false;
  if (output) *output = QString::fromUtf8(p.readAll());
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Writes every item into a temporary stage, creating subfolders for names such as
// "Programs/WikidPad/WikidPad". It then runs gcab from the stage with relative names, so the
// archive paths equal the item names. The stage is deleted on return, and any older cabinet at
// cabPath is removed first.
bool makeCabinet(const QString& cabPath, const CabItems& items) {
  QTemporaryDir stage;
  QStringList names;
  for (const auto& [name, bytes] : items) {
    const QString path = stage.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return false;
    names << name;
  }
  QFile::remove(cabPath);
  return runTool(QStringLiteral(QVO_GCAB), QStringList{QStringLiteral("-c"), QStringLiteral("-z"), cabPath} + names, stage.path());
}

// Replaces the first occurrence of from. Equal sizes are required, so the file length and every
// offset stay the same, and rewriting from offset 0 covers the whole file. It returns false if the
// bytes are not found.
bool patchCabinet(const QString& cabPath, const QByteArray& from, const QByteArray& to) {
  QFile f(cabPath);
  if (from.size() != to.size() || !f.open(QIODevice::ReadWrite)) return false;
  QByteArray bytes = f.readAll();
  const qsizetype at = bytes.indexOf(from);
  if (at < 0) return false;
  bytes.replace(at, from.size(), to);
  f.seek(0);
  return f.write(bytes) == bytes.size();
}

CabItems testRelease() {
  QFile program(oldProgram(QStringLiteral("1.2.0.1")));
  if (!program.open(QIODevice::ReadOnly)) throw std::runtime_error("test program missing");
  return {{QStringLiteral("EULA.txt"), QByteArray("The agreement.\n")},
          {QStringLiteral("Quarvo"), program.readAll()},
          {QStringLiteral("Quarvo_DB12.quarvo"), shippedCatalogueBytes()},
          {QStringLiteral("Programs/WikidPad/WikidPad"), QByteArray("#!/bin/sh\nexit 0\n")}};
}

QSet<QString> testExecutables() { return {QStringLiteral("Quarvo"), QStringLiteral("Programs/WikidPad/WikidPad")}; }

// Item names in their listed order, and the size of the built cabinet cut to 32 bits.
setup::ExpectedCabinet expectedOf(const QString& cabPath, const CabItems& items) {
  setup::ExpectedCabinet e;
  for (const auto& item : items) e.items << item.first;
  e.size = quint32(QFileInfo(cabPath).size());
  return e;
}

QString oldProgram(const QString& version, const QString& company) {
  return QStringLiteral(QVO_OLD_PROGRAMS "/%1_%2/Quarvo").arg(version, company);
}

// Creates a new catalogue at path and runs the SQL fixture script in it.
void makeOldCatalogue(const QString& path) {
  QFile script(QStringLiteral(QVO_TEST_DATA "/catalogue_1.1.0.4_without_wikis.sql"));
  if (!script.open(QIODevice::ReadOnly)) throw std::runtime_error("fixture missing");
  Connection c;
  c.create(path);
  c.execute(QString::fromUtf8(script.readAll()));
}

// cbd is joined without a separator, so it must end with one. The tree gets an empty folder, a
// hidden file and a catalogue named by `DatabaseFileName` for that version.
void makeOldInstallation(const QString& cbd, const QString& version) {
  const QString install = cbd + QStringLiteral("Quarvo/");
  QDir().mkpath(install + QStringLiteral("Programs/WikidPad"));
  QDir().mkpath(install + QStringLiteral("Empty"));
  if (!QFile::copy(oldProgram(version), install + QStringLiteral("Quarvo"))) throw std::runtime_error("cannot copy program");
  makeOldCatalogue(install + setup::DatabaseFileName(version));
  const QList<QPair<QString, QByteArray>> files{{QStringLiteral("EULA.txt"), "Old agreement.\n"},
                                                {QStringLiteral(".settings"), "hidden=1\n"},
                                                {QStringLiteral("Programs/WikidPad/WikidPad"), "#!/bin/sh\n"}};
  for (const auto& [name, bytes] : files) {
    QFile f(install + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) throw std::runtime_error("cannot write fixture");
  }
}

// `lstat` reports a symbolic link's own mode. The mask keeps the permission, setuid, setgid and
// sticky bits. A missing path gives 0.
unsigned modeOf(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

// Keys are paths relative to folder. Hidden files are included and symbolic links skipped, and a
// file that cannot be opened gets the marker "<unreadable>" instead of its bytes.
QMap<QString, QByteArray> treeContents(const QString& folder) {
  QMap<QString, QByteArray> files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    files.insert(QDir(folder).relativeFilePath(path), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
  }
  return files;
}

SetupHarness::SetupHarness(const CabItems& items) {
  setup::setupState() = setup::SetupState{};
  // Reports 2^40 bytes free on every path.
  setup::setFreeSpaceProbe([](const QString&) { return std::optional<quint64>(quint64(1) << 40); });
  setupFolder = dir.filePath(QStringLiteral("setup"));
  QDir().mkpath(setupFolder);
  cabinet = setupFolder + u'/' + setup::cabinetFileName();
  // With no items, no cabinet is built and `wizard->expected` keeps its default.
  if (!items.isEmpty() && !makeCabinet(cabinet, items)) throw std::runtime_error("gcab failed");
  services.mounts->points = {QStringLiteral("/")};
  // Launchers go to the test's own applications folder.
  previousDataHome_ = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
  wizard = std::make_unique<setup::SetupWizard>();
  wizard->setupFolder = setupFolder;
  if (!items.isEmpty()) wizard->expected = expectedOf(cabinet, items);
  wizard->executables = testExecutables();
  // Records the exit codes instead of ending the test process.
  wizard->quit = [this](int code) { quitCodes << code; };
}

// An empty saved value unsets XDG_DATA_HOME, so a variable that was set but empty before comes
// back unset.
SetupHarness::~SetupHarness() {
  wizard.reset();
  setup::setFreeSpaceProbe({});
  if (previousDataHome_.isEmpty())
    qunsetenv("XDG_DATA_HOME");
  else
    qputenv("XDG_DATA_HOME", previousDataHome_);
}

// Waits up to 20 seconds for either the welcome page or a quit request. It returns true only when
// the welcome page is showing.
bool SetupHarness::startToWelcome() {
  wizard->start();
  return QTest::qWaitFor([&] { return wizard->FormMain->isVisible() || !quitCodes.isEmpty(); }, 20000) &&
         wizard->FormMain->isVisible();
}

// Creates the folder inside the temporary directory and registers it as a mount point only once,
// so repeated calls return the same path.
QString SetupHarness::drive(const QString& name) {
  const QString path = dir.filePath(name);
  QDir().mkpath(path);
  if (!services.mounts->points.contains(path)) services.mounts->points << path;
  return path;
}

bool SetupHarness::toPartitions() {
  if (!startToWelcome()) return false;
  wizard->FormMain->CmdNext->click();
  wizard->FormEULA->CheckBoxAccept->setChecked(true);
  wizard->FormEULA->CmdNext->click();
  wizard->FormSetupType->RadioInstall->setChecked(true);
  wizard->FormSetupType->CmdNext->click();
  return wizard->FormSelectPartitions->isVisible();
}

bool SetupHarness::toExistingBase() {
  if (!startToWelcome()) return false;
  wizard->FormMain->CmdNext->click();
  wizard->FormEULA->CheckBoxAccept->setChecked(true);
  wizard->FormEULA->CmdNext->click();
  wizard->FormSetupType->RadioMigrate->setChecked(true);
  wizard->FormSetupType->CmdNext->click();
  return wizard->FormSelectYourCBD->isVisible();
}

namespace {
// When the text is missing, `findText` gives -1 and the combo box ends with no selection.
void choose(QComboBox* box, const QString& text) { box->setCurrentIndex(box->findText(text)); }
}  // namespace

// `RefreshDrives` runs first so that mount points added by `drive` appear in the three combo
// boxes.
bool SetupHarness::toSummary(const QString& rwp, const QString& rop, const QString& dbbp, const QString& volume) {
  setup::TFormSelectPartitions* page = wizard->FormSelectPartitions;
  page->RefreshDrives();
  choose(page->DriveRWP, rwp);
  choose(page->DriveROP, rop);
  choose(page->DriveDBBP, dbbp);
  page->CmdNext->click();
  if (!wizard->FormDefineFirstVolume->isVisible()) return false;
  wizard->FormDefineFirstVolume->EditVolume->setText(volume);
  wizard->FormDefineFirstVolume->CmdNext->click();
  return wizard->FormSetupSummary->isVisible();
}

// The folder answer is queued before Browse is clicked, so the dialog that the click opens
// receives it.
void SetupHarness::chooseExistingBase(const QString& cbd) {
  services.dialogs->answerFolder(cbd);
  wizard->FormSelectYourCBD->CmdBrowse->click();
  wizard->FormSelectYourCBD->CmdMigrate->click();
}

// Waits up to 60 seconds for the end page, then up to 10 seconds more for the progress worker to
// finish.
bool SetupHarness::waitForEnd() {
  return QTest::qWaitFor([&] { return wizard->FormSetupEnd->isVisible(); }, 60000) &&
         QTest::qWaitFor([&] { return wizard->FormSetupProgress->Worker->isFinished(); }, 10000);
}

QStringList catalogueRows(const QString& catalogue, const QString& sql) {
  // Read only: the test's own look changes nothing.
  ConnectionSettings settings = setup::BuildConnectionString(catalogue);
  settings.readOnly = true;
  Connection c;
  c.open(settings);
  auto s = adhoc(c, sql);
  s->Open();
  QStringList out;
  for (int r = 0; r < s->RecordCount(); ++r) {
    QStringList fields;
    for (int f = 0; f < s->FieldCount(); ++f) fields << s->rows().value(r, f).toString();
    out << fields.join(u'|');
  }
  return out;
}

// Names in the folder, hidden and system entries included, sorted by name.
QStringList entriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace qvo::test
