// qvo_screens PROGRAM_FOLDER OUTPUT_FOLDER: starts the organizer in-process on
// the offscreen platform, on the sample archive of a program folder, and
// writes PNG pictures of its windows: the main window (the results with a
// subject's panes, a search, the followed view, the trash view) and the
// windows the user manual shows (the subject editor, the cataloguer, the copy
// window, the password window, the wiki manager, a task list, the subjects
// statistics, the volumes and the scanning window, on the virtual scanner of
// SANE's own "test" backend), and the files panel's preview and thumbnails.
// The pictures are named as the manual names them; reviewers use
// them to see the windows without a display.
//
// Modal windows are reached through their real commands: the dialogs service
// of this tool takes the picture of each form a command shows and cancels it,
// so nothing is written to the sample archive by the windows themselves.
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/localeformat.h"
#include "platform/qtservices.h"
#include "platform/services.h"
#include "shell/commands.h"
#include "shell/formmain.h"
#include "shell/qvoapp.h"
#include "store/config.h"
#include "store/connection.h"
#include "store/datamodule.h"
#include "store/statement.h"
#include "preview/previewpane.h"
#include "protection/formpassword.h"
#include "scanning/formscan.h"
#include "shell/filespanel.h"
#include "subjects/subjects.h"
#include "transfer/copyprogress.h"
#include "transfer/formcatalogfolder.h"
#include "transfer/formcopieprogress.h"

#include <QComboBox>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

void settle() {
  for (int i = 0; i < 8; ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(25);
  }
}

QString outFolder;
bool allSaved = true;

bool save(QWidget& window, const char* name) {
  settle();
  const QString file = QDir(outFolder).filePath(QString::fromLatin1(name));
  if (!window.grab().save(file, "PNG", 0)) {  // smallest file
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    allSaved = false;
    return false;
  }
  std::printf("%s\n", qPrintable(file));
  return true;
}

// The dialogs of this tool: a form shown by a command is pictured (after an
// optional preparation) and cancelled; message boxes and questions get their
// default answer, input boxes and choosers are cancelled. Nothing waits for a
// user.
class PictureDialogs : public qvo::Dialogs {
 public:
  // The next form shown is pictured under this name, once.
  void expect(const char* name, QSize size = {}, std::function<void(QObject*)> prepare = {}) {
    name_ = name;
    size_ = size;
    prepare_ = std::move(prepare);
  }
  // Whether the form expected was shown.
  bool met() const { return name_ == nullptr; }

  qvo::MsgButton message(const qvo::MessageRequest& r) override {
    std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
    return r.defaultButton;
  }
  std::optional<QString> input(const qvo::InputRequest&) override { return std::nullopt; }
  std::optional<QString> chooseFolder(const qvo::FolderRequest&) override { return std::nullopt; }
  std::optional<QString> saveFile(const qvo::SaveFileRequest&) override { return std::nullopt; }
  int execForm(QObject* form) override {
    auto* dialog = qobject_cast<QDialog*>(form);
    if (dialog == nullptr || name_ == nullptr) return QDialog::Rejected;
    const char* name = name_;
    name_ = nullptr;
    if (size_.isValid()) dialog->resize(size_);
    dialog->show();
    settle();
    if (prepare_) prepare_(form);
    save(*dialog, name);
    dialog->hide();
    settle();
    return QDialog::Rejected;
  }

 private:
  const char* name_ = nullptr;
  QSize size_;
  std::function<void(QObject*)> prepare_;
};

// Runs a command that shows a form, expecting the picture of that form.
void picture(PictureDialogs& dialogs, const char* name, const std::function<void()>& command, QSize size = {},
             std::function<void(QObject*)> prepare = {}) {
  dialogs.expect(name, size, std::move(prepare));
  command();
  if (!dialogs.met()) {
    std::fprintf(stderr, "no window was shown for %s\n", name);
    allSaved = false;
    dialogs.expect(nullptr);
  }
}

// The row of the results that shows most of the panes: tasks, URLs, notes
// and files keywords.
void selectRichestSubject(qvo::Statement& results, qvo::Statement& tasks) {
  int best = 1, bestScore = -1;
  for (int row = 1; row <= results.RecordCount(); ++row) {
    results.SetRecNo(row);
    int score = tasks.RecordCount() * 2;
    for (const char* field : {"urls", "notes", "detail_contenu", "mots_cles_supp"})
      if (!results.FieldByName(QString::fromLatin1(field)).asString().isEmpty()) ++score;
    if (score > bestScore) {
      bestScore = score;
      best = row;
    }
  }
  results.SetRecNo(best);
}

// A user folder to catalogue, on a disk of its own beside the sample program
// folder (named in its drives file, so the cataloguer's folder tree shows that
// disk alone): scanned papers sorted in folders, and two loose files.
QString makeScansFolder(const QString& programFolder) {
  const QString disk = QDir::cleanPath(QDir(programFolder).absoluteFilePath(QStringLiteral("../Documents")));
  for (const char* folder : {"Letters", "Photos"}) QDir(disk).mkpath(QString::fromLatin1(folder));
  const QString root = disk + QStringLiteral("/Scans to file");
  for (const char* folder : {"Car insurance 2024", "Dentist invoices", "School trip Lyon"}) {
    QDir(root).mkpath(QString::fromLatin1(folder));
    QFile f(QDir(root).filePath(QString::fromLatin1(folder) + QStringLiteral("/scan 001.pdf")));
    if (f.open(QIODevice::WriteOnly)) f.write("%PDF-1.4\n");
  }
  for (const char* file : {"Gas meter reading.jpg", "Library card.pdf"}) {
    QFile f(QDir(root).filePath(QString::fromLatin1(file)));
    if (f.open(QIODevice::WriteOnly)) f.write("sample");
  }
  QFile drives(QDir(programFolder).filePath(QString::fromLatin1(qvo::kExtraDrivesFileName)));
  if (drives.open(QIODevice::WriteOnly | QIODevice::Append)) drives.write((disk + u'\n').toUtf8());
  return root;
}

// Waits (the events served) until done says so; false after a minute.
bool waitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 1200 && !done(); ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(50);
  }
  return done();
}

// SANE limited to its virtual scanner, whatever the machine has plugged in:
// the picture shows the same scanner everywhere. Before libsane starts.
bool useVirtualScanner(const QTemporaryDir& folder) {
  auto write = [&folder](const char* name, const QByteArray& text) {
    QFile f(folder.filePath(QString::fromLatin1(name)));
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
  };
  if (!folder.isValid() || !write("dll.conf", "test\n") ||
      !write("test.conf", "number_of_devices 1\nmode Color\nresolution 75.0\ntest-picture \"Color pattern\"\n"
                          "br_x 150.0\nbr_y 200.0\n"))
    return false;
  qputenv("SANE_CONFIG_DIR", QFile::encodeName(folder.path()));
  return true;
}

void chooseText(QComboBox* box, int index) {
  if (box != nullptr && box->count() > index) box->setCurrentIndex(index);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: qvo_screens PROGRAM_FOLDER OUTPUT_FOLDER\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qvo::Application application(argc, argv);
  qvo::installSystemServices();
  auto ownDialogs = std::make_unique<PictureDialogs>();
  PictureDialogs& dialogs = *ownDialogs;
  qvo::services().dialogs = std::move(ownDialogs);
  qvo::services().programFolder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  outFolder = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
  if (!QDir().mkpath(outFolder)) {
    std::fprintf(stderr, "cannot make %s\n", argv[2]);
    return 1;
  }
  const QString scans = makeScansFolder(qvo::services().programFolder);
  const QTemporaryDir saneConfig;
  if (!useVirtualScanner(saneConfig)) {
    std::fprintf(stderr, "cannot write the scanner settings\n");
    return 1;
  }
  // The preview's settings and thumbnails of this run only, not the user's.
  QTemporaryDir home;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
  qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));

  QvoApp app;
  if (!app.start()) {
    std::fprintf(stderr, "the organizer did not start on %s\n", argv[1]);
    return 1;
  }
  TFormMain& window = *app.FormMain;
  window.resize(1280, 860);
  window.show();
  settle();

  // The main window.
  window.EditKeyWord->clear();
  RunSearch(true);
  selectRichestSubject(*app.DataModule->Recherche, *app.DataModule->liste_taches);
  save(window, "main-results.png");
  const int richest = app.DataModule->Recherche->RecNo();

  window.EditKeyWord->setText(QStringLiteral("insurance"));
  RunSearch(true);
  save(window, "main-search.png");

  window.EditKeyWord->clear();
  RunSearch(true);
  ToggleFollowedView();
  save(window, "main-followed.png");
  ToggleFollowedView();

  ToggleTrashView();
  save(window, "main-trash.png");
  ToggleTrashView();

  // The preview of a subject's PDF, then its files as thumbnails.
  if (TFilesPanel* files = window.filesPanel()) {
    if (auto* upper = window.findChild<QSplitter*>(QStringLiteral("SplitterResults"))) upper->setSizes({560, 720});
    files->setPreviewShown(true);
    files->SplitterPreview->setSizes({200, 520});
    settle();
    // A subject whose folder holds PDFs and a picture.
    window.EditKeyWord->setText(QStringLiteral("insurance renewal"));
    RunSearch(true);
    settle();
    const int pdf = int(files->entries().indexOf(QRegularExpression(QStringLiteral(".*\\.pdf"))));
    if (pdf < 0) {
      std::fprintf(stderr, "no PDF in %s (%s)\n", qPrintable(files->listedFolder()), qPrintable(files->entries().join(u',')));
      allSaved = false;
    } else {
      QEventLoop shown;
      QObject::connect(files->PanelPreview, &TPreviewPane::shown, &shown, &QEventLoop::quit);
      QTimer::singleShot(20000, &shown, &QEventLoop::quit);
      files->JvFileListBox1->setCurrentRow(pdf);
      shown.exec();
      settle();
      save(window, "preview.png");
      files->setThumbnailsShown(true);
      for (int i = 0; i < 200 && files->thumbnailJob(); ++i) settle();
      save(*files, "thumbnails.png");
      files->setThumbnailsShown(false);
    }
    files->setPreviewShown(false);
    if (auto* upper = window.findChild<QSplitter*>(QStringLiteral("SplitterResults"))) upper->setSizes({840, 300});
    window.EditKeyWord->clear();
    RunSearch(true);
    settle();
  }

  // The subject editor on the richest subject.
  window.EditKeyWord->clear();
  RunSearch(true);
  app.DataModule->Recherche->SetRecNo(richest);
  picture(dialogs, "editor.png", EditSubject);

  // The cataloguer on a folder of scans, its shared values filled in.
  picture(dialogs, "catalog.png", CatalogSubjectsAuto, QSize(), [&](QObject* form) {
    auto* w = qobject_cast<TFormCatalogFolder*>(form);
    if (w == nullptr) return;
    w->setFolder(scans);
    chooseText(w->ComboCategorie, 1);
    chooseText(w->ComboOrganisme, 1);
    chooseText(w->ComboOrganismeTo, 1);
    w->EditYear->setText(QStringLiteral("2024"));
    chooseText(w->ComboSecurite, 2);
    chooseText(w->ComboBoxMethod, 0);
    w->CheckBoxAppendContent->setChecked(true);
    settle();
  });

  // The copy window at the end of a cataloguing run.
  if (TFormCopieProgress* copy = app.FormCopieProgress) {
    copy->initWindow(QStringLiteral("Quarvo Cataloguer"), 3);
    copy->appendLine(qvo::CopyStartLine());
    copy->showPhase(QStringLiteral("Copying files..."), 4);
    copy->setGlobalPosition(3);
    // The third of the new subjects, as the cataloguer would number it.
    const int volume = CurrentVolume();
    const QString code = QStringLiteral("%1/%1-%2").arg(volume, 4, 10, QChar(u'0')).arg(MaxOrderNumber(volume) + 3, 2, 10, QChar(u'0'));
    copy->showStep(4, scans + QStringLiteral("/School trip Lyon/scan 001.pdf"),
                   (QvoConfig ? QvoConfig->commonBasePath : QString()) + code + QStringLiteral("/School trip Lyon/scan 001.pdf"));
    copy->appendLine(QStringLiteral("COPY RESULT >: Successfully terminated ---> At ") + qvo::logTimeStamp());
    copy->appendLine(QString());
    copy->appendLine(QStringLiteral("CATALOGING PROCESS RESULT >: Subjects where successfully cataloged."));
    copy->appendLine(qvo::EndLine(true));
    copy->finishWindow();
    copy->expandWindow();
    save(*copy, "copy-progress.png");
    qvo::CopyWindowMayClose = true;
    copy->close();
    settle();
  }

  // The password window.
  if (TFormPassword* password = app.FormPassword) {
    password->show();
    settle();
    password->EditPassword->setText(QStringLiteral("secret"));
    save(*password, "password.png");
    password->hide();
  }

  // The wiki manager with two wikis, one linked to the richest subject.
  app.DataModule->ADOConnection1.execute(QStringLiteral(
      "insert into wikis(wiki_name,created_on,image_id) values ('Family recipes','2024-02-11',0),"
      " ('House works','2024-05-03',0);"));
  app.DataModule->Recherche->SetRecNo(richest);
  const qint64 linked = app.DataModule->Recherche->FieldByName(QStringLiteral("id")).asInteger();
  app.DataModule->ADOConnection1.execute(
      QStringLiteral("update qvo_data set wiki_name='House works' where id=") + QString::number(linked) + u';');
  app.DataModule->Wikis->Close();
  app.DataModule->Wikis->Open();
  RunSearch(false);
  app.DataModule->Recherche->SetRecNo(richest);
  picture(dialogs, "wikis.png", ViewWikisManager);

  // A task list and the statistics.
  picture(dialogs, "tasks-by-importance.png", ViewTasksByImportance, QSize(900, 760));
  picture(dialogs, "statistics.png", ViewRecordsStatistics);
  picture(dialogs, "volumes.png", ViewVolumes);

  // The scanning window with two pages, on a subject of the current volume
  // that has its folder.
  window.EditKeyWord->clear();
  RunSearch(true);
  for (int row = 1; row <= app.DataModule->Recherche->RecordCount(); ++row) {
    app.DataModule->Recherche->SetRecNo(row);
    settle();
    if (IsInCurrentVolume() && !window.filesPanel()->listedFolder().isEmpty()) break;
  }
  picture(dialogs, "scan.png", FilesScan, QSize(760, 600), [](QObject* form) {
    auto* scan = qobject_cast<TFormScan*>(form);
    if (scan == nullptr || !waitFor([scan] { return !scan->busy() && scan->device(); })) {
      std::fprintf(stderr, "the virtual scanner did not open\n");
      allSaved = false;
      return;
    }
    for (const char* test : {"Color pattern", "Grid"}) {
      (void)scan->device()->setOption(QStringLiteral("test-picture"), QString::fromLatin1(test), nullptr);
      scan->CmdScanPage->click();
      if (!waitFor([scan] { return !scan->busy(); })) allSaved = false;
    }
  });
  return allSaved ? 0 : 1;
}
