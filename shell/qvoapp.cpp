#include "shell/qvoapp.h"

#include "doctext/indexworker.h"
#include "lists/formnewtask.h"
#include "lists/formrecordsstatistics.h"
#include "lists/referencewindows.h"
#include "maintenance/formarchiveinfos.h"
#include "maintenance/formemptytrash.h"
#include "maintenance/formtrashsize.h"
#include "platform/dialogs.h"
#include "platform/processguard.h"
#include "platform/services.h"
#include "platform/session.h"
#include "platform/uncaught.h"
#include "protection/formpassword.h"
#include "protection/formpasswordchange.h"
#include "protection/formsecretdata.h"
#include "search/searcher.h"
#include "shell/appicon.h"
#include "shell/commands.h"
#include "shell/filtermenus.h"
#include "shell/firstuse.h"
#include "shell/formaboutqvo.h"
#include "shell/formeula.h"
#include "shell/formmain.h"
#include "shell/formpathsconfig.h"
#include "shell/formpatienter.h"
#include "shell/formshortcuts.h"
#include "shell/resultsgrid.h"
#include "wikilinks/formwikis.h"
#include "store/config.h"
#include "subjects/formnouveau.h"
#include "subjects/formsubjecttexts.h"
#include "subjects/formvalidatesubject.h"
#include "store/cataloguecheck.h"
#include "store/catalogueheld.h"
#include "store/datamodule.h"
#include "store/dberror.h"
#include "transfer/formcatalogfolder.h"
#include "transfer/formcopieprogress.h"
#include "transfer/formprogresscataloguage.h"
#include "transfer/formselectfolder.h"
#include "volumes/formvolumes.h"
#include "volumes/volumelist.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSessionManager>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>

using qvo::MsgIcon;

QvoApp::QvoApp() {
  // Windows that check what the user typed let themselves be closed while
  // the session ends.
  qvo::setShutdownPendingSource([this] { return ShutdownPending; });
  shutdownReset_ = new QTimer(this);
  shutdownReset_->setSingleShot(true);
  connect(shutdownReset_, &QTimer::timeout, this, [this] { ShutdownPending = false; });
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
    // A running process keeps the session alive; the refusal is shown when
    // the session manager lets the program speak.
    if (qvo::ProcessGuard::isSet() && !manager.allowsInteraction()) {
      manager.cancel();
      return;
    }
    if (!SessionEnding()) {
      manager.release();
      manager.cancel();
    }
  });
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
    if (DataModule) DataModule->Disconnect();
  });
}

QvoApp::~QvoApp() {
  if (check_) check_->wait();
  qvo::setProcessEndedHandler({});
  delete DocumentIndexing;  // stops its run first
  DocumentIndexing = nullptr;
  delete TrayIcon;
  delete FormCopieProgress;
  delete FormProgressCataloguage;
  delete FormMain;  // with its child windows
  setPasswordPrompt(nullptr);
  setPasswordTerminateHandler({});
  delete FormPassword;
  delete PopupMenuTray;
  if (QvoConfig == config_.get()) QvoConfig = nullptr;
  if (Searcher == searcher_.get()) Searcher = nullptr;
  if (SearchHistory == history_.get()) SearchHistory = nullptr;
  qvo::setUncaughtCleanup({});
  qvo::setShutdownPendingSource({});
  qvo::Connection::setBusyIndicator({});
  qvo::setCatalogueWaitShown({});
  delete DataModule;
}

bool QvoApp::start() {
  // The data module's object comes first, so that the windows can show its
  // statements; its creation handler, the start-up sequence, still runs last.
  DataModule = new TDataModule1;
  DataModule1 = DataModule;
  createForms();
  // A failure that no command caught leaves no half-written change behind.
  qvo::setUncaughtCleanup([data = QPointer<TDataModule1>(DataModule)] {
    if (data) data->ADOConnection1.rollbackOpenTransaction();
  });
  // A wait for another program that holds the catalogue shows the wait
  // cursor until the program can take events again.
  qvo::Connection::setBusyIndicator([] {
    if (QThread::currentThread() != qApp->thread()) return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QTimer::singleShot(0, qApp, [] { QGuiApplication::restoreOverrideCursor(); });
  });
  // A save that waits for the catalogue with the event loop running shows
  // the wait cursor for the whole wait.
  qvo::setCatalogueWaitShown([](bool waiting) {
    if (waiting)
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QGuiApplication::restoreOverrideCursor();
  });
  return DataModuleCreate() && !terminateRequested_;
}

void QvoApp::createForms() {
  // Every window is made now, hidden, and lives until the program ends.
  QApplication::setWindowIcon(quarvoIcon());
  FormMain = new TFormMain(*this, *DataModule);
  ::FormMain = FormMain;
  FormEULA = new TFormEULA(FormMain);
  FormPassword = new TFormPassword;
  setPasswordPrompt(FormPassword);
  setPasswordTerminateHandler([this] { CmdQuitMenuClick(); });
  FormNouveau = new TFormNouveau(FormMain);
  // Its "..." buttons open the reference lists.
  FormNouveau->openCategories = [] { ViewCategories(); };
  FormNouveau->openOrganizations = [] { ViewOrganizations(); };
  FormNouveau->openBoxes = [] { ViewBoxes(); };
  FormRecordsStatistics = new TFormRecordsStatistics(DataModule->ds_record_statistics, FormMain);
  // Each reference list refreshes the menus that offer its values.
  FormCategory = new TFormCategory(*DataModule, FormMain);
  FormCategory->refreshAfterChange = [] { BuildCategoriesMenu(); };
  FormOrganismes = new TFormOrganismes(*DataModule, FormMain);
  FormOrganismes->refreshAfterChange = [] { BuildOrganismesMenus(); };
  FormConteneurs = new TFormConteneurs(*DataModule, FormMain);
  FormConteneurs->refreshAfterChange = [] { BuildBoxCodesMenu(); };
  FormCatalogFolder = new TFormCatalogFolder(*DataModule, FormMain);
  ::FormCatalogFolder = FormCatalogFolder;
  FormPathsConfig = new TFormPathsConfig(FormMain);
  ShortCutsForm = new TShortCutsForm(FormMain);
  // The copy window is a window of its own: it disables the main window
  // while it is shown, which would disable it too were it a child.
  FormCopieProgress = new TFormCopieProgress;
  ::FormCopieProgress = FormCopieProgress;
  FormCopieProgress->setCatalogWindow(FormCatalogFolder);
  FormPatienter = new TFormPatienter(FormMain);
  ::FormPatienter = FormPatienter;
  FormPatienter->focusAfterClose = [this] {
    if (FormMain) FormMain->resultsGrid()->setFocus();
  };
  FormExtensions = new TFormExtensions(*DataModule, FormMain);
  // Like the copy window, a window of its own: it disables the cataloguing
  // window while it is shown.
  FormProgressCataloguage = new TFormProgressCataloguage;
  ::FormProgressCataloguage = FormProgressCataloguage;
  FormProgressCataloguage->setCatalogWindow(FormCatalogFolder);
  FormProgressCataloguage->subjectsRecorded = [] {
    if (::FormMain) BuildYearsMenu();
  };
  FormArchiveInfos = new TFormArchiveInfos(FormMain);
  ::FormArchiveInfos = FormArchiveInfos;
  FormSecretData = new TFormSecretData(FormMain);
  FormPasswordChange = new TFormPasswordChange(FormMain);
  FormNewTask = new TFormNewTask(*DataModule, FormMain);
  FormNewTask->shutdownPending = [this] { return ShutdownPending; };
  FormNewTask->showPlaces = [this] {
    if (FormLieux) qvo::dialogs().execForm(FormLieux);
  };
  FormLieux = new TFormLieux(*DataModule, FormMain);
  FormAboutQVO = new TFormAboutQVO(FormMain);
  FormSpecialKeywords = new TFormSpecialKeywords(*DataModule, FormMain);
  FormSpecialKeywords->refreshAfterChange = [] { BuildSpecialKeywordsMenus(); };
  FormValidateSubject = new TFormValidateSubject(*DataModule, FormMain);
  FormValidateSubject->showBaseLights = [this] {
    if (FormMain) FormMain->ShowBaseLights();
  };
  FormNouveau->FormValidateSubject = FormValidateSubject;
  FormAdd_URL = new TFormAdd_URL(FormMain);
  FormEditAddKeys = new TFormEditAddKeys(FormMain);
  FormEditNotes = new TFormEditNotes(FormMain);
  FormWikis = new TFormWikis(FormMain);
  ::FormWikis = FormWikis;
  FormSelectFolder = new TFormSelectFolder(FormMain);
  ::FormSelectFolder = FormSelectFolder;
  FormVolumes = new TFormVolumes(FormMain);
  ::FormVolumes = FormVolumes;
  // A new volume is offered by the volume filter and listed by the Volumes
  // window at once.
  qvo::setVolumesChangedHandler([this] {
    if (::FormMain) BuildVolumesMenu();
    if (FormVolumes && FormVolumes->isVisible()) FormVolumes->refresh();
  });
  FormTrashSize = new TFormTrashSize(FormMain);
  ::FormTrashSize = FormTrashSize;
  FormCommonBaseSize = new TFormCommonBaseSize(FormMain);
  ::FormCommonBaseSize = FormCommonBaseSize;
  FormEmptyTrash = new TFormEmptyTrash(FormMain);
  ::FormEmptyTrash = FormEmptyTrash;
  createTray();
}

void QvoApp::createTray() {
  TrayIcon = new QSystemTrayIcon(quarvoIcon());
  TrayIcon->setToolTip(QStringLiteral("Quarvo"));
  PopupMenuTray = new QMenu;
  PopupMenuTray->setObjectName(QStringLiteral("PopupMenuTray"));
  MenuTraySearch = PopupMenuTray->addMenu(QStringLiteral("Search"));
  MenuTraySearch->setObjectName(QStringLiteral("MenuSearch"));
  PopupMenuTray->addSeparator();
  QAction* show = PopupMenuTray->addAction(QStringLiteral("Show Quarvo"), this, qvo::command([this] { ShowApplication(); }));
  show->setObjectName(QStringLiteral("CmdShowTray"));
  PopupMenuTray->addSeparator();
  // The tray's items run the main window's handlers, as its menus do.
  auto handler = [this](void (TFormMain::*h)()) {
    return qvo::command([this, h] {
      if (FormMain) (FormMain->*h)();
    });
  };
  QAction* lock = PopupMenuTray->addAction(QStringLiteral("Lock Quarvo"), this, handler(&TFormMain::CmdLockQVOMenuClick));
  lock->setObjectName(QStringLiteral("CmdLockQVOTray"));
  QAction* backup =
      PopupMenuTray->addAction(QStringLiteral("Backup Quarvo DB..."), this, handler(&TFormMain::CmdQvoBdBackupMenuClick));
  backup->setObjectName(QStringLiteral("CmdQvoDbBackupTray"));
  PopupMenuTray->addSeparator();
  QAction* exit = PopupMenuTray->addAction(QStringLiteral("Exit"), this, qvo::command([this] {
    if (FormMain)
      FormMain->CmdQuitMenuClick();
    else
      CmdQuitMenuClick();
  }));
  exit->setObjectName(QStringLiteral("CmdTerminateTray"));
  TrayIcon->setContextMenu(PopupMenuTray);
  connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) ShowApplication();
  });
}

bool QvoApp::DataModuleCreate() {
  // 5. No tray icon while starting.
  TrayIcon->hide();
  // 6. The catalogue is named without a folder: it is found beside the program.
  QDir::setCurrent(qvo::programFolder());
  // 7. The user manual.
  HelpFile = HelpFilePath();
  // 8. The catalogue.
  try {
    DataModule->Connect(connectionSettings);
  } catch (const qvo::DbError& e) {
    failStartup(e);
    return false;
  }
  // A catalogue that becomes unreadable past its schema (a damaged page, a
  // missing configuration row) fails the same way, wherever start-up meets it.
  try {
    if (!startupSteps()) return false;
  } catch (const qvo::DbError& e) {
    failStartup(e);
    return false;
  }
  startCatalogueCheck();
  return true;
}

void QvoApp::startCatalogueCheck() {
  check_ = std::make_unique<qvo::CatalogueCheck>();
  check_->file = DataModule->ADOConnection1.fileName();
  const QString backupFolder = QvoConfig ? QvoConfig->backupPath : QString();
  connect(check_.get(), &QThread::finished, this, [this, backupFolder] {
    checkTold_ = true;
    if (!check_ || !check_->damaged()) return;
    qWarning().noquote() << "Quarvo: the catalogue is damaged:" << check_->report();
    qvo::MessageRequest box{qvo::damagedCatalogueText(check_->file, backupFolder),
                            QStringLiteral("Quarvo - DataBase Error"),
                            MsgIcon::Critical,
                            qvo::Ok,
                            qvo::Ok,
                            false,
                            check_->report()};
    qvo::dialogs().message(box);
  });
  check_->start(QThread::LowPriority);
}

bool QvoApp::catalogueCheckRunning() const { return check_ && !checkTold_; }

bool QvoApp::startupSteps() {
  // 9. The start-up password, when one is set.
  if (!AskPassword()) {
    abortStartup();
    return false;
  }
  // 10. The configuration row.
  config_ = std::make_unique<TQvoConfig>(*DataModule);
  QvoConfig = config_.get();
  // 11. First use: the agreement and the base directories.
  if (needsFirstUsePaths(QvoConfig->commonBasePath, QvoConfig->archiveBasePath, QvoConfig->backupPath) &&
      !firstUsePaths()) {
    abortStartup();
    return false;
  }
  // 12. The first volume.
  if (CurrentVolume() == 0 && !firstVolume()) {
    abortStartup();
    return false;
  }
  // 13, 14. The search history and the search criteria.
  history_ = std::make_unique<TSearchHistory>();
  SearchHistory = history_.get();
  searcher_ = std::make_unique<TSearcher>();
  Searcher = searcher_.get();
  ViewLevel = 3;
  DeepSearch = false;
  // 15. The special-keyword menus, then the filter menus.
  BuildAllSearchMenus();
  // 16. The base lights, following the disks from now on.
  FormMain->ShowBaseLights();
  FormMain->FollowBaseLights();
  // 17. The application title in the About window.
  FormAboutQVO->LabelName->setText(qvo::applicationTitle());
  // 18. The tray icon.
  if (qvo::desktop().trayAvailable()) TrayIcon->show();
  // 19. The text of the documents, searched with Text.
  DocumentIndexFile = qvo::doctext::indexPathFor(DataModule->ADOConnection1.fileName());
  StartDocumentIndexing();
  return true;
}

void QvoApp::StartDocumentIndexing() {
  if (DocumentIndexing) return;
  if (!QFileInfo(qvo::doctext::defaultHelper()).isExecutable()) {
    qWarning().noquote() << "Document index: no document reader at" << qvo::doctext::defaultHelper()
                         << "- the index is not updated";
    return;
  }
  DocumentIndexing = new qvo::doctext::TDocumentIndexing(DataModule->ADOConnection1.fileName(), this);
  // While a long process moves files, the index waits for it to end.
  DocumentIndexing->paused = [] { return qvo::ProcessGuard::isSet(); };
  if (FormMain)
    FormMain->statusBar()->addPermanentWidget(new qvo::doctext::TDocumentIndexStatus(*DocumentIndexing, FormMain));
  qvo::setProcessEndedHandler([this] {
    if (DocumentIndexing) DocumentIndexing->update();
  });
  // Once the window is up.
  QTimer::singleShot(2000, DocumentIndexing, &qvo::doctext::TDocumentIndexing::update);
}

void QvoApp::reportCatalogueLost(const qvo::DbError& e) {
  // The user reads the reason in words they can act on; the database's own
  // message goes to the log and the box's details.
  qWarning().noquote() << "Quarvo: the catalogue cannot be used:" << e.message();
  exitCode_ = 1;
  if (DataModule) DataModule->Disconnect();
  qvo::MessageRequest box{QStringLiteral("Failed to get data from Quarvo DataBase !\n") + e.causeText(),
                          QStringLiteral("Quarvo - DataBase Error"),
                          MsgIcon::Critical,
                          qvo::Ok,
                          qvo::Ok,
                          true,
                          e.message()};
  qvo::dialogs().message(box);
}

void QvoApp::failStartup(const qvo::DbError& e) {
  reportCatalogueLost(e);
  abortStartup();
}

bool QvoApp::firstUsePaths() {
  if (qvo::dialogs().execForm(FormEULA) != QDialog::Accepted) return false;
  qvo::ShowMessage(QStringLiteral("This is your first use of Quarvo. In next, Please set Quarvo Directories."),
                   QStringLiteral("Quarvo - Welcome"), MsgIcon::Information, true);
  return QvoConfig->EditPaths(*FormPathsConfig);
}

bool QvoApp::firstVolume() {
  qvo::ShowMessage(QStringLiteral("Please set your first volume directory in the Quarvo common base directory."),
                   QStringLiteral("Quarvo - Welcome"), MsgIcon::Information, true);
  for (;;) {
    const std::optional<QString> text = qvo::dialogs().input(
        {QStringLiteral("Quarvo Welcome - Set your first volume for storing your files"), QStringLiteral("Volume :"), {}});
    if (!text) return false;
    QString refusal;
    const int volume = readFirstVolume(*text, &refusal);
    if (volume == 0) {
      qvo::ShowMessage(refusal);
      continue;
    }
    // The volume row and its folder come together or not at all.
    const QString folder = QvoConfig->commonBasePath + QString::number(volume);
    const bool existed = QFileInfo(folder).isDir();
    qvo::Connection& db = DataModule->ADOConnection1;
    db.execute(QStringLiteral("BEGIN;"));
    try {
      qvo::Statement& insert = *DataModule->req_insert_volume;
      insert.ParamByName(QStringLiteral("vvolume")) = volume;
      insert.ExecSQL();
      if (!QDir().mkpath(folder)) {
        db.rollbackOpenTransaction();
        qvo::ShowMessage(QStringLiteral("Can not create the volume directory %1 !").arg(folder));
        continue;
      }
      db.execute(QStringLiteral("COMMIT;"));
    } catch (...) {
      db.rollbackOpenTransaction();
      if (!existed) QDir().rmdir(folder);
      throw;
    }
    DataModule->req_volumes->Close();
    DataModule->req_volumes->Open();
    return true;
  }
}

void QvoApp::abortStartup() {
  DataModule->Disconnect();
  delete FormMain;  // with the agreement and paths windows, its children
  requestTerminate();
}

void QvoApp::requestTerminate() {
  terminateRequested_ = true;
  QCoreApplication::exit(exitCode_);
}

void QvoApp::CmdQuitMenuClick() {
  // Leaving now would cut a copy, a scan or an archiving in half.
  if (!qvo::NoProcessRunning()) return;
  if (DataModule) DataModule->Disconnect();
  if (TrayIcon) TrayIcon->hide();
  requestTerminate();
}

void QvoApp::ShowApplication() {
  if (!FormMain) return;
  FormMain->showNormal();
  FormMain->raise();
  FormMain->activateWindow();
}

void QvoApp::HideToTray() {
  if (!FormMain) return;
  if (inTray())
    FormMain->hide();
  else
    FormMain->showMinimized();  // no tray: keep the window reachable from the taskbar
}

bool QvoApp::inTray() const {
  return qvo::desktop().trayAvailable() && TrayIcon != nullptr && TrayIcon->isVisible();
}

bool QvoApp::SessionEnding() {
  if (!qvo::NoProcessRunning()) return false;
  // The session is ending: closing the main window must end the program. A
  // session that ends closes its programs within moments; one that did not end
  // (a checkpoint, a cancelled logout) leaves the program as it was, hiding to
  // the tray again.
  ShutdownPending = true;
  shutdownReset_->start(shutdownGraceMs);
  return true;
}
