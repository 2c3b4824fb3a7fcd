// bench_export [--subjects N]: "Export all" over N results (5,000 unless
// told), from the command to the end of its copy, in the organizer started
// offscreen as a user starts it.
//
// A catalogue of N subjects of the current volume is written, each with its
// folder holding one small file. Every subject is searched, then "Export all"
// runs with its question and folder chooser answered: the walk over the
// results (on the GUI thread, the window taking no input meanwhile) is timed
// apart from the copy that follows (in the worker). For comparison, the same
// walk is timed once more as a plain move over the rows, the panes following
// each row (tasks, subject and folder shown at each step).
#include "benchtools.h"

#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/processguard.h"
#include "platform/qtservices.h"
#include "platform/services.h"
#include "shell/commands.h"
#include "shell/formmain.h"
#include "shell/qvoapp.h"
#include "store/connection.h"
#include "store/datamodule.h"
#include "transfer/formcopieprogress.h"
#include "transfer/formselectfolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kVolume = 2025;

// The export's question answered Yes, its folder chooser with the target.
class ExportAnswers : public qvo::Dialogs {
 public:
  QString target;
  int unexpected = 0;
  qvo::MsgButton message(const qvo::MessageRequest& r) override {
    if (r.buttons & qvo::Yes) return qvo::Yes;
    ++unexpected;
    std::fprintf(stderr, "bench_export: message \"%s\"\n", qPrintable(r.text));
    return qvo::Ok;
  }
  std::optional<QString> input(const qvo::InputRequest&) override {
    ++unexpected;
    return std::nullopt;
  }
  std::optional<QString> chooseFolder(const qvo::FolderRequest&) override {
    ++unexpected;
    return std::nullopt;
  }
  std::optional<QString> saveFile(const qvo::SaveFileRequest&) override {
    ++unexpected;
    return std::nullopt;
  }
  int execForm(QObject* form) override {
    auto* chooser = qobject_cast<TFormSelectFolder*>(form);
    if (chooser == nullptr) {
      ++unexpected;
      return 0;
    }
    chooser->EditRepertoire->setText(target);
    return 1;
  }
};

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) throw std::runtime_error("cannot write a file");
}

// The catalogue beside the program, its bases in the folder, n subjects each
// with its folder and one file.
void makeArchive(const QString& folder, int n) {
  const QString catalogue = folder + QStringLiteral("/Quarvo_DB12.quarvo");
  if (!QFile::copy(QStringLiteral(QVO_SHIPPED_DB_PATH), catalogue)) throw std::runtime_error("cannot copy the catalogue");
  QFile::setPermissions(catalogue, QFile::ReadOwner | QFile::WriteOwner);
  const QString common = folder + QStringLiteral("/common/"), archive = folder + QStringLiteral("/archive/"),
                backup = folder + QStringLiteral("/backup/");
  for (const QString& f : {common, archive, backup}) QDir().mkpath(f);
  qvo::Connection c;
  c.open(qvo::ConnectionSettings{catalogue, {}});
  c.execute(QStringLiteral("BEGIN;"
                           "insert into categorie(categorie, sl) values ('Tax', 3);"
                           "insert into organisme(organisme, sl) values ('Bank', 3), ('State', 3);"
                           "insert into volumes(volume) values (%1);"
                           "update config set base_path='%2', archive_path='%3', db_backup_path='%4';"
                           "with recursive n(i) as (select 1 union all select i + 1 from n where i < %5) "
                           "insert into qvo_data(volume, num_ordre, categorie, organisme, organisme_to, mots_cles, securite, "
                           "annee, suivi, supprime, source, notes) "
                           "select %1, i, 'Tax', 'Bank', 'State', 'Subject ' || i, 3, 2025, 0, 0, 'Folder', 'note ' || i "
                           "from n;"
                           "COMMIT;")
                .arg(kVolume)
                .arg(common, archive, backup)
                .arg(n));
  const QByteArray content(4096, 'q');
  for (int i = 1; i <= n; ++i) {
    const QString code = QStringLiteral("%1-%2").arg(kVolume).arg(i, 2, 10, QLatin1Char('0'));
    const QString subject = common + QString::number(kVolume) + u'/' + code + QStringLiteral("/Subject ") + QString::number(i);
    if (!QDir().mkpath(subject)) throw std::runtime_error("cannot make a subject folder");
    writeFile(subject + QStringLiteral("/scan.pdf"), content);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qvo::Application app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  int subjects = 5000;
  const QStringList args = app.arguments();
  for (qsizetype i = 1; i + 1 < args.size(); ++i)
    if (args[i] == u"--subjects") subjects = std::max(1, args[i + 1].toInt());
  const int cpu = bench::pinToOneProcessor();
  if (cpu >= 0) std::printf("running on processor %d\n", cpu);
  qvo::installSystemServices();
  auto owned = std::make_unique<ExportAnswers>();
  ExportAnswers* answers = owned.get();
  qvo::services().dialogs = std::move(owned);
  try {
    QTemporaryDir dir;
    if (!dir.isValid()) throw std::runtime_error("no temporary folder");
    const auto made = bench::Clock::now();
    makeArchive(dir.path(), subjects);
    std::printf("archive: %d subjects with their folders, made in %.0f ms\n", subjects, bench::msSince(made));
    qvo::services().programFolder = dir.path();
    auto organizer = std::make_unique<QvoApp>();
    if (!organizer->start()) throw std::runtime_error("the organizer did not start");
    organizer->FormMain->show();
    QCoreApplication::processEvents();
    RunSearch(true);
    QCoreApplication::processEvents();
    const int rows = organizer->DataModule->Recherche->RecordCount();
    if (rows != subjects) throw std::runtime_error("the search did not find every subject");

    // The walk as the panes would follow it, row by row.
    qvo::Statement& results = *organizer->DataModule->Recherche;
    const auto followed = bench::Clock::now();
    for (results.First(); !results.Eof(); results.Next()) {
    }
    const double followedMs = bench::msSince(followed);
    results.First();
    QCoreApplication::processEvents();

    // "Export all": the walk, then the copy.
    answers->target = dir.filePath(QStringLiteral("export"));
    const auto begin = bench::Clock::now();
    ExportAllResults();
    const double walkMs = bench::msSince(begin);
    if (!qvo::ProcessGuard::isSet()) throw std::runtime_error("the export did not start");
    const auto copying = bench::Clock::now();
    while (qvo::ProcessGuard::isSet()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double copyMs = bench::msSince(copying);
    const QStringList log = organizer->FormCopieProgress->logLines();
    const bool exported = !log.isEmpty() && log.last().startsWith(QStringLiteral("END >: Successfully"));
    if (!exported || answers->unexpected != 0) throw std::runtime_error("the export did not succeed");
    std::printf("export all, %d subjects: walk %.1f ms, copy %.1f ms, walk / copy %.3f\n", rows, walkMs, copyMs,
                walkMs / copyMs);
    std::printf("  the same walk with the panes following each row: %.1f ms\n", followedMs);
    std::printf("RESULT export walk_ms=%.1f copy_ms=%.1f followed_walk_ms=%.1f\n", walkMs, copyMs, followedMs);
    organizer.reset();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_export: %s\n", e.what());
    return 1;
  }
  return 0;
}
