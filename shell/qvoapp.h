// The organizer's run: its windows, created hidden at start and kept to the
// end, the data module, the start-up sequence, the tray icon and the ways out.
#pragma once

#include "store/connection.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QMenu;
class QTimer;
class QSystemTrayIcon;
class TDataModule1;
class TFormAboutQVO;
class TFormCategory;
class TFormConteneurs;
class TFormExtensions;
class TFormLieux;
class TFormNewTask;
class TFormOrganismes;
class TFormPasswordChange;
class TFormSecretData;
class TFormSpecialKeywords;
class TFormArchiveInfos;
class TFormCatalogFolder;
class TFormCopieProgress;
class TFormAdd_URL;
class TFormEditAddKeys;
class TFormEditNotes;
class TFormEULA;
class TFormMain;
class TFormNouveau;
class TFormPassword;
class TFormPathsConfig;
class TFormPatienter;
class TFormValidateSubject;
class TFormProgressCataloguage;
class TFormWikis;
class TFormRecordsStatistics;
class TFormVolumes;
class TFormSelectFolder;
class TFormTrashSize;
class TFormCommonBaseSize;
class TFormEmptyTrash;
class TQvoConfig;
class TSearcher;
class TShortCutsForm;
struct TSearchHistory;
namespace qvo {
class CatalogueCheck;
class DbError;
namespace doctext {
class TDocumentIndexing;
}
}

class QvoApp : public QObject {
  Q_OBJECT
 public:
  QvoApp();
  ~QvoApp() override;

  // Creates every window hidden, in order, then the data module, whose creation
  // runs the start-up sequence. False when the program must end without
  // showing the main window.
  [[nodiscard]] bool start();

  // The start-up sequence that runs when the data module is created. False
  // when it took the abort path or the database could not be opened.
  bool DataModuleCreate();
  // True from the start of the catalogue's check after start-up until its
  // outcome was told.
  bool catalogueCheckRunning() const;
  // Starts keeping the document index up to date (after start-up and after
  // every long process), with its part of the status bar.
  void StartDocumentIndexing();

  // The quit command: close the database and end the program, no question;
  // refused with a message while a process runs.
  void CmdQuitMenuClick();
  // Shows the main window again from the tray.
  void ShowApplication();
  // Hides the program to the tray (or minimises it where there is no tray).
  void HideToTray();
  // True while the program has its icon in the desktop's tray.
  bool inTray() const;

  bool terminateRequested() const { return terminateRequested_; }
  // What the program ends with: 0, or 1 once the catalogue could not be used.
  int exitCode() const { return exitCode_; }
  // The catalogue cannot be used (at start-up, or when it does not open again):
  // logs the database's message and shows "Failed to get data from Quarvo
  // DataBase !" with the reason below it, in an ownerless error box; the
  // program will end with exit code 1.
  void reportCatalogueLost(const qvo::DbError& e);
  // The session manager asks to end the session (logout, shutdown). False
  // when the program refuses (a process runs): the session should not end.
  bool SessionEnding();
  bool ShutdownPending = false;
  // How long ShutdownPending stays set when the session does not end.
  int shutdownGraceMs = 10000;

  // The catalogue start-up opens (the one beside the program).
  qvo::ConnectionSettings connectionSettings = qvo::catalogueSettings();
  // The user manual, set at start-up.
  QString HelpFile;

  QPointer<TFormMain> FormMain;
  QPointer<TFormEULA> FormEULA;
  QPointer<TFormPassword> FormPassword;
  QPointer<TFormNouveau> FormNouveau;
  QPointer<TFormPathsConfig> FormPathsConfig;
  QPointer<TShortCutsForm> ShortCutsForm;
  QPointer<TFormPatienter> FormPatienter;
  QPointer<TFormAboutQVO> FormAboutQVO;
  QPointer<TFormCopieProgress> FormCopieProgress;
  QPointer<TFormArchiveInfos> FormArchiveInfos;
  QPointer<TFormValidateSubject> FormValidateSubject;
  QPointer<TFormAdd_URL> FormAdd_URL;
  QPointer<TFormEditAddKeys> FormEditAddKeys;
  QPointer<TFormEditNotes> FormEditNotes;
  QPointer<TFormWikis> FormWikis;
  QPointer<TFormRecordsStatistics> FormRecordsStatistics;
  QPointer<TFormCategory> FormCategory;
  QPointer<TFormOrganismes> FormOrganismes;
  QPointer<TFormConteneurs> FormConteneurs;
  QPointer<TFormExtensions> FormExtensions;
  QPointer<TFormSecretData> FormSecretData;
  QPointer<TFormPasswordChange> FormPasswordChange;
  QPointer<TFormNewTask> FormNewTask;
  QPointer<TFormLieux> FormLieux;
  QPointer<TFormSpecialKeywords> FormSpecialKeywords;
  QPointer<TFormCatalogFolder> FormCatalogFolder;
  QPointer<TFormProgressCataloguage> FormProgressCataloguage;
  QPointer<TFormVolumes> FormVolumes;
  QPointer<TFormSelectFolder> FormSelectFolder;
  QPointer<TFormTrashSize> FormTrashSize;
  QPointer<TFormCommonBaseSize> FormCommonBaseSize;
  QPointer<TFormEmptyTrash> FormEmptyTrash;
  TDataModule1* DataModule = nullptr;
  // The document index kept up to date in the background; none without the
  // document reader beside the program.
  qvo::doctext::TDocumentIndexing* DocumentIndexing = nullptr;
  QSystemTrayIcon* TrayIcon = nullptr;
  QMenu* PopupMenuTray = nullptr;
  QMenu* MenuTraySearch = nullptr;  // "Search": one entry per special keyword

 private:
  void createForms();
  void createTray();
  bool startupSteps();
  void failStartup(const qvo::DbError& e);
  bool firstUsePaths();
  bool firstVolume();
  void abortStartup();
  void requestTerminate();
  void startCatalogueCheck();

  bool terminateRequested_ = false;
  int exitCode_ = 0;
  QTimer* shutdownReset_ = nullptr;
  std::unique_ptr<TQvoConfig> config_;
  std::unique_ptr<TSearcher> searcher_;
  std::unique_ptr<TSearchHistory> history_;
  // The quick check run after start-up; waited for when the program ends.
  std::unique_ptr<qvo::CatalogueCheck> check_;
  bool checkTold_ = false;
};
