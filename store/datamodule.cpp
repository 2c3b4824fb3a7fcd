/*
 * Builds each listed statement from its text on the one connection, wraps fifteen of them in data
 * sources for views, and passes Recherche's open, scroll and close events to the results view.
 * Connecting opens the reference statements, and disconnecting closes every statement before the
 * connection. The first module built becomes the global DataModule1.
 */
#include "store/datamodule.h"

#include "store/dberror.h"
#include "store/statements.h"

TDataModule1* DataModule1 = nullptr;

TDataModule1::TDataModule1(QObject* parent) : QObject(parent) {
  setObjectName(QStringLiteral("DataModule1"));
  auto make = [this](const char* name) {
    const qvo::StatementDef* def = qvo::findStatement(name);
    // A listed name without statement text makes construction throw.
    if (def == nullptr) throw qvo::DbError(QStringLiteral("No statement text for %1").arg(QString::fromUtf8(name)));
    // The statement is parented to the module, so Qt deletes it with the module.
    auto* s = new qvo::Statement(ADOConnection1, *def, this);
    statements_.push_back(s);
    return s;
  };
// Each name in QVO_STATEMENTS fills the member of the same name, in the list's order.
#define QVO_MAKE_STATEMENT(n) n = make(#n);
  QVO_STATEMENTS(QVO_MAKE_STATEMENT)
#undef QVO_MAKE_STATEMENT

  auto source = [this](qvo::Statement* s, const char* name) {
    auto* m = new qvo::StatementModel(s, this);
    m->setObjectName(QString::fromUtf8(name));
    return m;
  };
  ds_recherche = source(Recherche, "ds_recherche");
  ds_liste_taches = source(liste_taches, "ds_liste_taches");
  ds_record_statistics = source(req_records_statistics, "ds_record_statistics");
  ds_liste_categories = source(req_liste_categories, "ds_liste_categories");
  ds_liste_organismes = source(req_liste_organismes, "ds_liste_organismes");
  ds_liste_organismes_to = source(req_liste_organismes_to, "ds_liste_organismes_to");
  ds_volumes = source(req_volumes, "ds_volumes");
  ds_conteneurs = source(Conteneurs, "ds_conteneurs");
  ds_extensions = source(Extensions, "ds_extensions");
  ds_liste_lieux = source(liste_lieux, "ds_liste_lieux");
  ds_special_keywords = source(special_keywords, "ds_special_keywords");
  ds_Similar_Sujects = source(Similar_Subjects, "ds_Similar_Sujects");
  ds_ListeAnnees = source(ListeAnnees, "ds_ListeAnnees");
  ds_config = source(Req_config, "ds_config");
  ds_Wikis = source(Wikis, "ds_Wikis");

  // When no results view is set, these events go nowhere.
  Recherche->AfterOpen = [this](qvo::Statement& s) { RechercheAfterOpen(s); };
  Recherche->AfterScroll = [this](qvo::Statement& s) { RechercheAfterScroll(s); };
  Recherche->AfterClose = [this](qvo::Statement& s) { RechercheAfterClose(s); };

  // A second module never replaces the global one.
  if (DataModule1 == nullptr) DataModule1 = this;
}

TDataModule1::~TDataModule1() {
  Disconnect();
  // The global is cleared only when it points at this module.
  if (DataModule1 == this) DataModule1 = nullptr;
}

void TDataModule1::Connect(const qvo::ConnectionSettings& settings) {
  ADOConnection1.open(settings);
  ADOConnection1AfterConnect();
}

void TDataModule1::Disconnect() {
  // Statements are closed before the connection they run on.
  for (qvo::Statement* s : statements_) s->Close();
  ADOConnection1.close();
}

void TDataModule1::ADOConnection1AfterConnect() {
  for (qvo::Statement* s : {req_volumes, req_liste_categories, req_liste_organismes, req_liste_organismes_to, Conteneurs,
                            Extensions, liste_lieux, special_keywords, ListeAnnees, Wikis})
    s->Open();
}

void TDataModule1::RechercheAfterOpen(qvo::Statement& statement) {
  // The view gets the row count that Recherche reports right after opening.
  if (resultsView_) resultsView_->resultsOpened(statement.RecordCount());
}

void TDataModule1::RechercheAfterScroll(qvo::Statement&) {
  if (resultsView_) resultsView_->currentSubjectChanged();
}

void TDataModule1::RechercheAfterClose(qvo::Statement&) {
  if (resultsView_) resultsView_->resultsClosed();
}

qvo::Statement* TDataModule1::statement(const QString& name) const {
  // A linear search by object name, in which the first match wins.
  for (qvo::Statement* s : statements_)
    if (s->objectName() == name) return s;
  return nullptr;
}
