#include "store/datamodule.h"

#include "store/dberror.h"
#include "store/statements.h"

TDataModule1* DataModule1 = nullptr;

TDataModule1::TDataModule1(QObject* parent) : QObject(parent) {
  setObjectName(QStringLiteral("DataModule1"));
  auto make = [this](const char* name) {
    const qvo::StatementDef* def = qvo::findStatement(name);
    if (def == nullptr) throw qvo::DbError(QStringLiteral("No statement text for %1").arg(QString::fromUtf8(name)));
    auto* s = new qvo::Statement(ADOConnection1, *def, this);
    statements_.push_back(s);
    return s;
  };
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

  Recherche->AfterOpen = [this](qvo::Statement& s) { RechercheAfterOpen(s); };
  Recherche->AfterScroll = [this](qvo::Statement& s) { RechercheAfterScroll(s); };
  Recherche->AfterClose = [this](qvo::Statement& s) { RechercheAfterClose(s); };

  auto attach = [this](void (TDataModule1::*handler)(qvo::Statement&), std::initializer_list<qvo::Statement*> to) {
    for (qvo::Statement* s : to) s->AfterScroll = [this, handler](qvo::Statement& moved) { (this->*handler)(moved); };
  };
  attach(&TDataModule1::req_liste_categoriesAfterScroll, {req_liste_categories, liste_cat_sl});
  attach(&TDataModule1::req_liste_organismesAfterScroll, {req_liste_organismes, req_liste_organismes_to, liste_org_sl});
  attach(&TDataModule1::ConteneursAfterScroll, {Conteneurs});
  attach(&TDataModule1::liste_lieuxAfterScroll, {liste_lieux});
  attach(&TDataModule1::special_keywordsAfterScroll, {special_keywords, special_Keywords_SL});
  attach(&TDataModule1::ExtensionsAfterScroll, {Extensions});

  if (DataModule1 == nullptr) DataModule1 = this;
}

TDataModule1::~TDataModule1() {
  Disconnect();
  if (DataModule1 == this) DataModule1 = nullptr;
}

void TDataModule1::Connect(const qvo::ConnectionSettings& settings) {
  ADOConnection1.open(settings);
  ADOConnection1AfterConnect();
}

void TDataModule1::Disconnect() {
  for (qvo::Statement* s : statements_) s->Close();
  ADOConnection1.close();
}

void TDataModule1::ADOConnection1AfterConnect() {
  for (qvo::Statement* s : {req_volumes, req_liste_categories, req_liste_organismes, req_liste_organismes_to, Conteneurs,
                            Extensions, liste_lieux, special_keywords, ListeAnnees, Wikis})
    s->Open();
}

void TDataModule1::RechercheAfterOpen(qvo::Statement& statement) {
  if (resultsView_) resultsView_->resultsOpened(statement.RecordCount());
}

void TDataModule1::RechercheAfterScroll(qvo::Statement&) {
  if (resultsView_) resultsView_->currentSubjectChanged();
}

void TDataModule1::RechercheAfterClose(qvo::Statement&) {
  if (resultsView_) resultsView_->resultsClosed();
}

qvo::Statement* TDataModule1::statement(const QString& name) const {
  for (qvo::Statement* s : statements_)
    if (s->objectName() == name) return s;
  return nullptr;
}

void TDataModule1::setListView(ReferenceTable table, ReferenceListView* view) { listViews_[int(table)] = view; }

qvo::Statement* TDataModule1::listStatement(ReferenceTable table) const {
  switch (table) {
    case ReferenceTable::Categories: return req_liste_categories;
    case ReferenceTable::Organismes: return req_liste_organismes;
    case ReferenceTable::Boxes: return Conteneurs;
    case ReferenceTable::Places: return liste_lieux;
    case ReferenceTable::SpecialKeywords: return special_keywords;
    case ReferenceTable::Extensions: return Extensions;
  }
  return nullptr;
}

ReferenceRow TDataModule1::currentListRow(ReferenceTable table) const {
  const qvo::Statement& list = *listStatement(table);
  ReferenceRow row;
  if (!list.Active() || list.IsEmpty()) return row;
  auto field = [&list](const char* name) { return list.FieldByName(QString::fromUtf8(name)); };
  switch (table) {
    case ReferenceTable::Categories: row.key = field("categorie").asString(); break;
    case ReferenceTable::Organismes: row.key = field("organisme").asString(); break;
    case ReferenceTable::Boxes: row.key = field("code_conteneur").asString(); break;
    case ReferenceTable::Places: row.key = field("lieu").asString(); break;
    case ReferenceTable::SpecialKeywords: row.key = field("mot_cle").asString(); break;
    case ReferenceTable::Extensions:
      row.key = field("extension").asString();
      row.meaning = field("signification").asString();
      break;
  }
  if (table == ReferenceTable::Categories || table == ReferenceTable::Organismes ||
      table == ReferenceTable::SpecialKeywords) {
    const qvo::Field sl = field("sl");
    const int level = sl.isNull() ? 0 : sl.asInteger();
    row.level = level >= 1 && level <= 3 ? level : 0;
  }
  return row;
}

void TDataModule1::fillListView(ReferenceTable table, bool ignoreFailures) {
  ReferenceListView* view = listViews_[int(table)];
  if (view == nullptr) return;
  if (!ignoreFailures) {
    view->showListRow(currentListRow(table));
    return;
  }
  try {
    view->showListRow(currentListRow(table));
  } catch (const qvo::DbError&) {
    // The window keeps what it showed.
  }
}

void TDataModule1::req_liste_categoriesAfterScroll(qvo::Statement&) { fillListView(ReferenceTable::Categories, true); }
void TDataModule1::req_liste_organismesAfterScroll(qvo::Statement&) { fillListView(ReferenceTable::Organismes, true); }
void TDataModule1::ConteneursAfterScroll(qvo::Statement&) { fillListView(ReferenceTable::Boxes, true); }
void TDataModule1::liste_lieuxAfterScroll(qvo::Statement&) { fillListView(ReferenceTable::Places, true); }
void TDataModule1::special_keywordsAfterScroll(qvo::Statement&) { fillListView(ReferenceTable::SpecialKeywords, true); }
void TDataModule1::ExtensionsAfterScroll(qvo::Statement&) { fillListView(ReferenceTable::Extensions, false); }
