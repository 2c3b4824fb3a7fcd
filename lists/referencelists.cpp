/*
 * Maps each reference table onto its insert, update and delete statements and their parameter
 * names, then runs them for ReferenceList. Every change sets the parameters, executes, and
 * re-opens the list statement; add and update also move the list to the stored key. rereadUsers
 * re-opens the search results or the task list that show a renamed value. The two free functions
 * set the extensions' include flag for one row or for all rows, then re-read the list the same
 * way.
 */
#include "lists/referencelists.h"

#include "store/collation.h"
#include "store/statement.h"

namespace qvo {

namespace {

// The statements and parameters of one table.
struct TableStatements {
  // insertKey, updateNew, updateOld and deleteKey are the statements' parameter names; keyField is
  // the list statement's column that locate searches.
  Statement* insert;
  Statement* update;
  Statement* remove;
  const char* keyField;
  const char* insertKey;
  const char* updateNew;
  const char* updateOld;
  const char* deleteKey;
};

// Built afresh on each call from the data module's statements; the strings are parameter and field
// names of those statements.
TableStatements statementsOf(const TDataModule1& d, ReferenceTable table) {
  switch (table) {
    case ReferenceTable::Categories:
      return {d.req_insert_categorie, d.req_update_categorie, d.req_delete_categorie, "categorie",
              "vcategorie", "vcategorie_new", "vcategorie_old", "vcategorie"};
    case ReferenceTable::Organismes:
      return {d.req_insert_organisme, d.req_update_organisme, d.req_delete_organisme, "organisme",
              "vorganisme", "vorganisme_new", "vorganisme_old", "vorganisme"};
    case ReferenceTable::Boxes:
      return {d.req_insert_conteneur, d.req_update_conteneur, d.req_delete_conteneur, "code_conteneur",
              "vcode_conteneur", "vcode_conteneur_new", "vcode_conteneur_old", "vcode_conteneur"};
    case ReferenceTable::Places:
      return {d.insert_lieu, d.update_lieu, d.delete_lieu, "lieu", "vlieu", "vlieu_new", "vlieu_old", "vlieu"};
    case ReferenceTable::SpecialKeywords:
      return {d.insert_special_keyword, d.update_special_keyword, d.delete_special_keyword, "mot_cle",
              "vmotcle", "vmotcle_new", "vmotcle_old", "vmotcle"};
    case ReferenceTable::Extensions:
      return {d.Insert_Extension, d.Update_Extension, d.Delete_Extension, "extension",
              "vextension", "vextension_new", "vextension_old", "vextension"};
  }
  return {};
}

QString name(const char* text) { return QString::fromUtf8(text); }

// Close then Open runs the query again so the list shows the change. add and update then move the
// row with locate.
void reopen(Statement& s) {
  s.Close();
  s.Open();
}

}  // namespace

ReferenceList::ReferenceList(TDataModule1& data, ReferenceTable table) : data_(data), table_(table) {}

bool ReferenceList::hasLevel() const {
  // Only these three tables carry a level.
  return table_ == ReferenceTable::Categories || table_ == ReferenceTable::Organismes ||
         table_ == ReferenceTable::SpecialKeywords;
}

bool ReferenceList::hasMeaning() const { return table_ == ReferenceTable::Extensions; }

bool ReferenceList::complete(const ReferenceRow& v) const {
  if (v.key.isEmpty()) return false;
  // The range 1..3 matches the three level items of the window.
  if (hasLevel() && (v.level < 1 || v.level > 3)) return false;
  if (hasMeaning() && v.meaning.isEmpty()) return false;
  return true;
}

void ReferenceList::add(const ReferenceRow& v) {
  const TableStatements t = statementsOf(data_, table_);
  Statement& insert = *t.insert;
  insert.ParamByName(name(t.insertKey)) = v.key;
  // The level goes in as text: level 2 becomes "2".
  if (hasLevel()) insert.ParamByName(QStringLiteral("vsl")) = QString::number(v.level);
  if (hasMeaning()) insert.ParamByName(QStringLiteral("vsignification")) = v.meaning;
  insert.ExecSQL();
  reread();
  locate(v.key);
}

void ReferenceList::update(const ReferenceRow& v) {
  const TableStatements t = statementsOf(data_, table_);
  // The old key is read before executing, because reread afterwards moves the current row.
  const QString old = currentRow().key;
  Statement& update = *t.update;
  // The old key picks the row to rename; the new key is the name it takes.
  update.ParamByName(name(t.updateOld)) = old;
  update.ParamByName(name(t.updateNew)) = v.key;
  if (hasLevel()) update.ParamByName(QStringLiteral("vsl")) = QString::number(v.level);
  if (hasMeaning()) update.ParamByName(QStringLiteral("vsignification")) = v.meaning;
  update.ExecSQL();
  reread();
  locate(v.key);
}

void ReferenceList::remove() {
  const TableStatements t = statementsOf(data_, table_);
  Statement& remove = *t.remove;
  // Only the current row's key is sent; the catalogue decides whether the delete is allowed.
  remove.ParamByName(name(t.deleteKey)) = currentRow().key;
  remove.ExecSQL();
  // No locate after deleting: the list stays where reopening leaves it.
  reread();
}

void ReferenceList::reread() {
  reopen(list());
  // The organizations have a second list statement, re-opened too so both show the change.
  if (table_ == ReferenceTable::Organismes) reopen(*data_.req_liste_organismes_to);
}

bool ReferenceList::locate(const QString& key) {
  Statement& l = list();
  // A closed list cannot be searched; a key field missing from the list's columns also gives
  // false.
  if (!l.Active()) return false;
  const int col = l.rows().columnIndex(name(statementsOf(data_, table_).keyField));
  if (col < 0) return false;
  for (int r = 0; r < l.RecordCount(); ++r) {
    // Rows are scanned in order, and the first one equal under the catalogue's comparison wins.
    // SetRecNo counts from 1, hence r + 1.
    if (compareCatalogueText(l.rows().text(r, col), key) == 0) {
      l.SetRecNo(r + 1);
      return true;
    }
  }
  return false;
}

void ReferenceList::rereadUsers() {
  switch (table_) {
    case ReferenceTable::Categories:
    case ReferenceTable::Organismes:
    case ReferenceTable::Boxes: {
      Statement& results = *data_.Recherche;
      // Re-opened only when the results are open and hold rows, so a search not yet made stays
      // closed.
      if (results.Active() && !results.IsEmpty()) reopen(results);
      break;
    }
    case ReferenceTable::Places: {
      // The task list belongs to the subject shown; with none it stays shut.
      Statement& results = *data_.Recherche;
      Statement& tasks = *data_.liste_taches;
      if (results.Active() && !results.IsEmpty()) {
        tasks.Close();
        // The task list is opened again for the id of the current search result, so that subject's
        // tasks show the renamed place.
        tasks.ParamByName(QStringLiteral("vid_sujet")) = results.FieldByName(QStringLiteral("id")).asInt64();
        tasks.Open();
      } else {
        tasks.Close();
      }
      break;
    }
    case ReferenceTable::SpecialKeywords:
    case ReferenceTable::Extensions:
      break;
  }
}

void SetExtensionIncluded(TDataModule1& data, bool include) {
  // A temporary ReferenceList over the extensions supplies the current row. Its key is kept so the
  // row can be found again after the re-read.
  ReferenceList list(data, ReferenceTable::Extensions);
  if (list.isEmpty()) return;
  const QString extension = list.currentRow().key;
  Statement& s = include ? *data.IncludeExtension : *data.ExcludeExtension;
  s.ParamByName(QStringLiteral("vextension")) = extension;
  s.ExecSQL();
  list.reread();
  list.locate(extension);
}

void SetAllExtensionsIncluded(TDataModule1& data, bool include) {
  ReferenceList list(data, ReferenceTable::Extensions);
  if (list.isEmpty()) return;
  Statement& s = *data.IncludeExcludeAll;
  // Yes/no true is -1.
  s.ParamByName(QStringLiteral("vinclure")) = include ? -1 : 0;
  s.ExecSQL();
  // No locate here: the current row stays where reopening leaves it.
  list.reread();
}

}  // namespace qvo
