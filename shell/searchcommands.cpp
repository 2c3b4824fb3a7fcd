// The search commands: the search panel run, reset and cleared, the history,
// the two views, Deep, the filter and special-keyword menus, "Search like
// this" and F8.
#include "shell/commands.h"

#include "doctext/indexworker.h"
#include "doctext/reader.h"
#include "platform/dialogs.h"
#include "search/searcher.h"
#include "shell/formmain.h"
#include "shell/qvoapp.h"
#include "shell/resultsgrid.h"
#include "shell/searchpanel.h"
#include "store/datamodule.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>

namespace {

// Every command here reaches the search panel through FormMain, so FormMain must exist before any
// of them runs.
TSearchPanel& panel() { return *FormMain->searchPanel(); }

}  // namespace

// TakePanel returns a non-empty message to refuse the panel's values; the message is shown and
// nothing is searched or recorded. Only an accepted search is recorded, and only when record is
// true. History navigation passes false, so that stepping back or forward adds no entry.
void RunSearch(bool record) {
  commandReached(QStringLiteral("RunSearch"));
  TSearchPanel& p = panel();
  const SearchPanelValues values = p.values();
  const QString refusal = Searcher->TakePanel(values);
  if (!refusal.isEmpty()) {
    qvo::ShowMessage(refusal);
    return;
  }
  Searcher->Execute();
  if (record) SearchHistory->Record(values);
  // The keywords are selected and focused so that the next typing replaces them.
  p.EditKeyWord->selectAll();
  p.EditKeyWord->setFocus();
  FormMain->relayoutGrids();
}

// Clears the searcher, both mode flags and their boxes, all six filters back to All and the four
// boxes. It then closes Recherche, which leaves sortByColumn and SearchLikeThis with nothing to
// act on until the next search.
void ResetSearch() {
  commandReached(QStringLiteral("ResetSearch"));
  Searcher->Reset();
  DeepSearch = false;
  TextSearch = false;
  TSearchPanel& p = panel();
  p.resetFilters();
  p.clearBoxes();
  p.CheckBoxDeep->setChecked(false);
  p.CheckBoxText->setChecked(false);
  DataModule1->Recherche->Close();
}

void ClearAllSearchKeys() {
  commandReached(QStringLiteral("ClearAllSearchKeys"));
  ResetSearch();
  panel().EditKeyWord->setFocus();
}

// Unlike ClearAllSearchKeys, this keeps the filters and the Deep and Text boxes, then clicks
// Search with the boxes empty.
void ClearSearchBoxes() {
  commandReached(QStringLiteral("ClearSearchBoxes"));
  panel().clearBoxes();
  panel().CmdRechercher->click();
}

void HistoryBack() {
  commandReached(QStringLiteral("HistoryBack"));
  // An empty optional means there is no entry in that direction, and nothing happens. Otherwise
  // the entry goes back into the panel and is run without being recorded.
  if (const std::optional<SearchPanelValues> entry = SearchHistory->Back()) {
    panel().setValues(*entry);
    RunSearch(false);
  }
}

void HistoryForward() {
  commandReached(QStringLiteral("HistoryForward"));
  if (const std::optional<SearchPanelValues> entry = SearchHistory->Forward()) {
    panel().setValues(*entry);
    RunSearch(false);
  }
}

void ToggleTrashView() {
  commandReached(QStringLiteral("ToggleTrashView"));
  Searcher->trash = !Searcher->trash;
  FormMain->showTrashView(Searcher->trash);
  Searcher->Execute();
}

void ToggleFollowedView() {
  commandReached(QStringLiteral("ToggleFollowedView"));
  // Any value other than -1 counts as off. From "%" a toggle sets "-1" and shows the followed
  // view; from "-1" it goes back to "%" and hides it.
  const bool on = Searcher->suivi != u"-1";
  // Yes/no true is -1: only followed-up subjects.
  Searcher->suivi = on ? QStringLiteral("-1") : QStringLiteral("%");
  FormMain->showFollowedView(on);
  Searcher->Execute();
}

void DeepSwitch() {
  commandReached(QStringLiteral("DeepSwitch"));
  // The global flag follows the box before the search runs again. ResetSearch clears both the flag
  // and the box, so they stay in agreement.
  DeepSearch = panel().CheckBoxDeep->isChecked();
  Searcher->Execute();
}

void TextSwitch() {
  commandReached(QStringLiteral("TextSwitch"));
  TextSearch = panel().CheckBoxText->isChecked();
  Searcher->Execute();
}

void RebuildDocumentIndex() {
  commandReached(QStringLiteral("RebuildDocumentIndex"));
  qvo::doctext::TDocumentIndexing* indexing = FormMain->app().DocumentIndexing;
  // DocumentIndexing is null when the index was never started, and the message names the missing
  // reader's path.
  if (indexing == nullptr) {
    // Without its reader the index was never started: say so rather than
    // leave the command without a word.
    qvo::ShowMessage(QStringLiteral("The document index can not be rebuilt: its reader %1 is missing.\n"
                                    "Build or install Quarvo again to search the text of the documents.")
                         .arg(QDir::toNativeSeparators(qvo::doctext::defaultHelper())),
                     QStringLiteral("Quarvo - Document index"), qvo::MsgIcon::Warning);
    return;
  }
  if (!qvo::AskYesNo(QStringLiteral("Read the text of every document again ?\n"
                                    "Until it is read again, a document is not found by its text. "
                                    "Reading scans can take long; the status bar shows how far it got."),
                     QStringLiteral("Quarvo - Document index")))
    return;
  indexing->rebuild();
}

void ChooseFilter(QPushButton* button, const QString& value) {
  commandReached(QStringLiteral("ChooseFilter ") + value);
  // Only a TFilterButton takes the chosen caption. With any other button the search still runs and
  // is recorded.
  if (auto* filter = qobject_cast<TFilterButton*>(button)) filter->setCaption(value);
  RunSearch(true);
}

void SearchSpecialKeyword(const QString& keyword) {
  commandReached(QStringLiteral("SearchSpecialKeyword ") + keyword);
  ResetSearch();
  panel().EditKeyWord->setText(keyword);
  panel().CmdRechercher->click();
  // Called from the tray, the program may be hidden or minimised, so it is shown again after the
  // search.
  if (!FormMain->isVisible() || FormMain->isMinimized()) FormMain->app().ShowApplication();
}

void SearchLikeThis() {
  commandReached(QStringLiteral("SearchLikeThis"));
  const qvo::Statement& results = *DataModule1->Recherche;
  if (!results.Active() || results.IsEmpty()) return;
  // The keywords are read before ResetSearch closes Recherche; reading them afterwards would find
  // no row. Dots become spaces, so "tax.2010.invoice" is searched as "tax 2010 invoice".
  const QString keywords = results.FieldByName(QStringLiteral("mots_cles")).asString().replace(u'.', u' ');
  ResetSearch();
  panel().EditKeyWord->setText(keywords);
  panel().CmdRechercher->click();
}

void SecureAll() {
  commandReached(QStringLiteral("SecureAll"));
  // The history is cleared last, so that earlier searches can no longer be brought back with Back
  // or Forward.
  SetViewLevel(3);
  ResetSearch();
  panel().EditKeyWord->setFocus();
  SearchHistory->Clear();
}
