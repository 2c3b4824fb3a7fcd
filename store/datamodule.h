// The data module: the one catalogue connection and every named statement, with
// the data sources that let views show a statement's rows.
#pragma once

#include "store/connection.h"
#include "store/statement.h"
#include "store/statement_list.h"
#include "store/statementmodel.h"

#include <QObject>
#include <functional>
#include <vector>

// The window that shows the search results, as the handlers of Recherche
// reach it: the data module knows no widget.
class SearchResultsView {
 public:
  virtual ~SearchResultsView() = default;
  // Recherche was opened with this many rows.
  virtual void resultsOpened(int count) = 0;
  // The current subject changed (the first row after opening included).
  virtual void currentSubjectChanged() = 0;
  // Recherche was closed.
  virtual void resultsClosed() = 0;
};

class TDataModule1 : public QObject {
  Q_OBJECT
 public:
  explicit TDataModule1(QObject* parent = nullptr);
  ~TDataModule1() override;

  // Opens the catalogue named by the settings (a bare file name is resolved
  // against the current directory), then runs ADOConnection1AfterConnect.
  // Throws qvo::DbError when the file cannot be opened as a catalogue.
  void Connect(const qvo::ConnectionSettings& settings = qvo::catalogueSettings());
  // Closes every statement, then the connection.
  void Disconnect();
  bool Connected() const { return ADOConnection1.isOpen(); }

  // Opens the reference statements, in the order the windows expect them.
  void ADOConnection1AfterConnect();

  // The handlers of Recherche: they pass each event to the results view.
  void RechercheAfterOpen(qvo::Statement& statement);
  void RechercheAfterScroll(qvo::Statement& statement);
  void RechercheAfterClose(qvo::Statement& statement);
  void setResultsView(SearchResultsView* view) { resultsView_ = view; }

  // The statement with the given component name; nullptr when there is none.
  qvo::Statement* statement(const QString& name) const;
  const std::vector<qvo::Statement*>& statements() const { return statements_; }

  qvo::Connection ADOConnection1;

#define QVO_DECLARE_STATEMENT(n) qvo::Statement* n = nullptr;
  QVO_STATEMENTS(QVO_DECLARE_STATEMENT)
#undef QVO_DECLARE_STATEMENT

  // Data sources: views bind to these.
  qvo::StatementModel* ds_recherche = nullptr;
  qvo::StatementModel* ds_liste_taches = nullptr;
  qvo::StatementModel* ds_record_statistics = nullptr;
  qvo::StatementModel* ds_liste_categories = nullptr;
  qvo::StatementModel* ds_liste_organismes = nullptr;
  qvo::StatementModel* ds_liste_organismes_to = nullptr;
  qvo::StatementModel* ds_volumes = nullptr;
  qvo::StatementModel* ds_conteneurs = nullptr;
  qvo::StatementModel* ds_extensions = nullptr;
  qvo::StatementModel* ds_liste_lieux = nullptr;
  qvo::StatementModel* ds_special_keywords = nullptr;
  qvo::StatementModel* ds_Similar_Sujects = nullptr;
  qvo::StatementModel* ds_ListeAnnees = nullptr;
  qvo::StatementModel* ds_config = nullptr;
  qvo::StatementModel* ds_Wikis = nullptr;

 private:
  std::vector<qvo::Statement*> statements_;
  SearchResultsView* resultsView_ = nullptr;
};

// The program's data module while it exists.
extern TDataModule1* DataModule1;
