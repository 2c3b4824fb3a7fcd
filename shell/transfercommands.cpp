// Export to and import from user folders: the four commands of the subject
// and results menus, their checks and the folder chooser.
#include "shell/commands.h"

#include "platform/dialogs.h"
#include "platform/processguard.h"
#include "platform/services.h"
#include "platform/workerprocess.h"
#include "protection/password.h"
#include "protection/secretdata.h"
#include "shell/formpatienter.h"
#include "store/config.h"
#include "store/datamodule.h"
#include "subjects/subjectcommands.h"
#include "subjects/subjects.h"
#include "transfer/exportimport.h"
#include "transfer/formselectfolder.h"

#include <QDialog>
#include <QLineEdit>
#include <optional>

namespace {

const QString kSourceLabel = QStringLiteral("Source folder : ");
const QString kTargetLabel = QStringLiteral("Target folder : ");

qvo::Statement& results() { return *DataModule1->Recherche; }
QString field(const char* name) { return results().FieldByName(QString::fromUtf8(name)).asString(); }

// The folder chooser until a folder is accepted; empty optional when
// cancelled. The folder ends with a separator; it need not exist.
std::optional<QString> chooseFolder(const QString& caption, const QString& label, bool exportTarget) {
  if (FormSelectFolder == nullptr) return std::nullopt;
  for (;;) {
    FormSelectFolder->prepare(caption, label);
    if (qvo::dialogs().execForm(FormSelectFolder) != QDialog::Accepted) return std::nullopt;
    const QString path = FormSelectFolder->EditRepertoire->text();
    const QString refusal =
        qvo::userFolderRefusal(path, QvoConfig->commonBasePath, QvoConfig->archiveBasePath, exportTarget);
    if (refusal.isEmpty()) return withTrailingSeparator(path);
    qvo::ShowMessage(refusal);
  }
}

// Whether secret data goes out in clear: with a password set, only once it
// has been given (asked at the first subject that has any). A secret that
// does not go out is the subject's fault, never a silent gap.
class SecretsGate {
 public:
  void fill(qvo::ExportItem& item, const QString& stored) {
    if (stored.isEmpty()) return;
    if (!asked_) {
      asked_ = true;
      answer_ = PasswordIsSet() ? AskPasswordAnswer() : PasswordAnswer::Right;
    }
    if (answer_ == PasswordAnswer::Wrong) {
      item.secretFault = QStringLiteral("wrong password");
      return;
    }
    if (answer_ != PasswordAnswer::Right) {
      item.secretFault = QStringLiteral("password not given");
      return;
    }
    const std::optional<QString> secret = qvo::OpenSecretData(stored);
    if (secret)
      item.secretData = *secret;
    else
      item.secretFault = QStringLiteral("can not be read");
  }
  // Whether the password was asked (once at the most).
  bool asked() const { return asked_; }

 private:
  bool asked_ = false;
  PasswordAnswer answer_ = PasswordAnswer::Terminated;
};

// The selected row as one subject to export; empty optional, its refusal
// shown, when its name cannot name a folder.
std::optional<qvo::ExportItem> exportItem(SecretsGate& secrets) {
  const qint64 id = qvo::SelectedSubjectId();
  const QString keywords = field("mots_cles");
  qvo::ExportItem item;
  item.volume = field("volume");
  item.code = field("code");
  item.name = qvo::exportFolderName(keywords, id);
  if (item.name.isEmpty()) {
    qvo::ShowMessage(QStringLiteral("Invalid export folder name : ") + keywords + u'_' + QString::number(id) +
                     QStringLiteral(" !"));
    return std::nullopt;
  }
  item.notes = field("notes");
  item.urls = field("urls");
  secrets.fill(item, qvo::StoredSecretData(id));
  item.boxLine = qvo::exportBoxLine(field("code_conteneur"), field("folio"), field("num_dvd"), field("end_dvd"));
  return item;
}

bool exportWarningAccepted() {
  return qvo::dialogs().message({QStringLiteral("This may export secret data ! Execute anyway ?"),
                                 QStringLiteral("Quarvo - Exporter"), qvo::MsgIcon::Warning, qvo::Yes | qvo::No,
                                 qvo::No}) == qvo::Yes;
}

}  // namespace

void ImportFilesForSelectedSubject() {
  commandReached(QStringLiteral("ImportFilesForSelectedSubject"));
  if (!qvo::HasSelectedSubject() || !qvo::NoProcessRunning() || !CheckCommonBaseWritable()) return;
  if (!IsInCurrentVolume()) return qvo::ShowMessage(QStringLiteral("Subject is not in current volume !"));
  if (!IsCatalogued()) return qvo::ShowMessage(QStringLiteral("Subject has not been cataloged from directory or file !"));
  const qint64 id = qvo::SelectedSubjectId();
  const std::optional<QString> folder = chooseFolder(
      QStringLiteral("Quarvo - Import files for selected subject from source folder"), kSourceLabel, false);
  if (!folder) return;
  if (!SourceHoldsSubjectItem(*folder)) return qvo::ShowMessage(QStringLiteral("Subject source files not found !"));
  qvo::StartWorkerProcess(new TImporter(*folder, {id}));
}

void ImportFilesForAllResults() {
  commandReached(QStringLiteral("ImportFilesForAllResults"));
  if (!qvo::HasSelectedSubject() || !qvo::NoProcessRunning() || !CheckCommonBaseWritable()) return;
  const std::optional<QString> folder = chooseFolder(
      QStringLiteral("Quarvo - Import files for all current subjects from source folder"), kSourceLabel, false);
  if (!folder) return;
  qvo::WaitShown wait(FormPatienter, QStringLiteral("Checking subjects, please wait..."));
  QList<qint64> ids;
  QString refusal;
  qvo::Statement& r = results();
  // The panes follow the current row once, at the end, not at each row.
  qvo::ControlsHeld walking(r);
  for (r.First(); !r.Eof(); r.Next()) {
    if (!IsInCurrentVolume()) refusal = QStringLiteral("Subject is not in current volume !");
    else if (!IsCatalogued()) refusal = QStringLiteral("Subject has not been created from directory or file !");
    else if (!SourceHoldsSubjectItem(*folder)) refusal = QStringLiteral("Subject source files not found !");
    // The failing row stays selected.
    if (!refusal.isEmpty()) break;
    ids << qvo::SelectedSubjectId();
  }
  walking.release();
  wait.close();
  if (!refusal.isEmpty()) return qvo::ShowMessage(refusal);
  qvo::StartWorkerProcess(new TImporter(*folder, ids));
}

void ExportSelectedSubject() {
  commandReached(QStringLiteral("ExportSelectedSubject"));
  if (!qvo::HasSelectedSubject() || !qvo::NoProcessRunning() || !CheckSubjectBases()) return;
  if (!exportWarningAccepted()) return;
  const std::optional<QString> folder =
      chooseFolder(QStringLiteral("Quarvo - Export selected subject to user folder"), kTargetLabel, true);
  if (!folder) return;
  SecretsGate secrets;
  std::optional<qvo::ExportItem> item = exportItem(secrets);
  if (!item) return;
  qvo::StartWorkerProcess(new TExporter(*folder, {std::move(*item)}));
}

void ExportAllResults() {
  commandReached(QStringLiteral("ExportAllResults"));
  if (!qvo::HasSelectedSubject() || !qvo::NoProcessRunning()) return;
  if (!exportWarningAccepted()) return;
  const std::optional<QString> folder =
      chooseFolder(QStringLiteral("Quarvo - Export all current subjects to user folder"), kTargetLabel, true);
  if (!folder) return;
  SecretsGate secrets;
  std::vector<qvo::ExportItem> items;
  qvo::Statement& r = results();
  // The panes follow the current row once, at the end, not at each row.
  qvo::ControlsHeld walking(r);
  // Both bases found present for one subject of the current volume hold for
  // the next ones, so the mount table is not read at each row, until the
  // password is asked: a disk may be unplugged while the box is up.
  bool basesPresent = false;
  bool askedWhenChecked = secrets.asked();
  for (r.First(); !r.Eof(); r.Next()) {
    if (secrets.asked() != askedWhenChecked) basesPresent = false;
    if (!basesPresent || r.FieldByName(QStringLiteral("volume")).isNull()) {
      if (!CheckSubjectBases()) return;
      basesPresent = IsInCurrentVolume();
      askedWhenChecked = secrets.asked();
    }
    std::optional<qvo::ExportItem> item = exportItem(secrets);
    if (!item) return;
    items.push_back(std::move(*item));
  }
  walking.release();
  qvo::StartWorkerProcess(new TExporter(*folder, std::move(items)));
}
