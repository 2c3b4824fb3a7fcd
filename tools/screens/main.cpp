// qvo_screens PROGRAM_FOLDER OUTPUT_FOLDER: starts the organizer in-process on
// the offscreen platform, on the sample archive of a program folder, and
// writes PNG pictures of its main window: the results with a subject's panes,
// the followed view and the trash view. The user manual and reviewers use them
// to see the window without a display.
#include "platform/application.h"
#include "platform/qtservices.h"
#include "platform/services.h"
#include "shell/commands.h"
#include "shell/formmain.h"
#include "shell/qvoapp.h"
#include "store/datamodule.h"

#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QThread>
#include <cstdio>
#include <cstdlib>

namespace {

void settle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(20);
  }
}

bool save(QWidget& window, const QString& folder, const char* name) {
  settle();
  const QString file = QDir(folder).filePath(QString::fromLatin1(name));
  if (!window.grab().save(file, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return false;
  }
  std::printf("%s\n", qPrintable(file));
  return true;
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: qvo_screens PROGRAM_FOLDER OUTPUT_FOLDER\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qvo::Application application(argc, argv);
  qvo::installSystemServices();
  qvo::services().programFolder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  const QString out = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
  if (!QDir().mkpath(out)) {
    std::fprintf(stderr, "cannot make %s\n", argv[2]);
    return 1;
  }

  QvoApp app;
  if (!app.start()) {
    std::fprintf(stderr, "the organizer did not start on %s\n", argv[1]);
    return 1;
  }
  TFormMain& window = *app.FormMain;
  window.resize(1280, 860);
  window.show();
  settle();

  bool ok = true;
  window.EditKeyWord->clear();
  RunSearch(true);
  selectRichestSubject(*app.DataModule->Recherche, *app.DataModule->liste_taches);
  ok = save(window, out, "main-results.png") && ok;

  window.EditKeyWord->setText(QStringLiteral("insurance"));
  RunSearch(true);
  ok = save(window, out, "main-search.png") && ok;

  window.EditKeyWord->clear();
  RunSearch(true);
  ToggleFollowedView();
  ok = save(window, out, "main-followed.png") && ok;
  ToggleFollowedView();

  ToggleTrashView();
  ok = save(window, out, "main-trash.png") && ok;
  ToggleTrashView();
  return ok ? 0 : 1;
}
