// The search criteria and the search history of the run.
#pragma once

#include "search/keywords.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>

// The search panel as the user filled it: the captions of the six filter
// buttons ("All" or a value) and the texts of the four search boxes.
struct SearchPanelValues {
  QString category = QStringLiteral("All");
  QString author = QStringLiteral("All");
  QString addressee = QStringLiteral("All");
  QString year = QStringLiteral("All");
  QString volume = QStringLiteral("All");
  QString boxCode = QStringLiteral("All");
  QString orderNumber;
  QString folio;
  QString dvdNumber;
  QString keywords;
  bool operator==(const SearchPanelValues&) const = default;
};

// The criteria of the subject query. Every text criterion is a "like" pattern;
// "%" matches everything. The five keyword criteria match with accents and
// case aside (plain_like); the other criteria with case aside only. The object is never run as a thread: Execute runs
// the query on the caller's (the GUI) thread.
class TSearcher {
 public:
  TSearcher();

  // Runs the subject query Recherche with the current criteria (closed, every
  // parameter assigned, opened).
  void Execute();
  // Puts every panel criterion back to "all" (followed-up, view level and
  // trash stay as they are).
  void Reset();
  // Takes the panel's criteria: the keywords split into at most five words,
  // the order-number, folio and DVD boxes, the six filters. Returns the
  // refusal to show ("Too many keywords !", "Invalid DVD Number !") and then
  // changes nothing; an empty text when the criteria were taken.
  QString TakePanel(const SearchPanelValues& panel);

  QString categorie = QStringLiteral("%");
  QString organisme = QStringLiteral("%");
  QString organisme_to = QStringLiteral("%");
  QString volume = QStringLiteral("%");
  QString num_ordre = QStringLiteral("%");
  QString annee = QStringLiteral("%");
  QString code_conteneur = QStringLiteral("%");
  QString folio = QStringLiteral("%");
  // An integer, or an empty text when there is no DVD criterion.
  QVariant num_dvd = QString();
  std::array<QString, kMaxKeywords> keywords;
  // "%" for all subjects, "-1" for followed-up ones only.
  QString suivi = QStringLiteral("%");
  int viewLevel = 3;
  bool trash = false;
};

// Ten parallel lists, one entry per recorded search: the captions of the six
// filter buttons and the texts of the four search boxes. New searches are
// inserted at HistoryIndex, so with HistoryIndex 0 the newest comes first and
// Back walks towards older ones.
struct TSearchHistory {
  enum List { Category, Author, Addressee, Year, Volume, OrderNumber, BoxCode, Folio, DvdNumber, Keywords, Count };
  static constexpr int kCapacity = 20;

  std::array<QStringList, Count> lists;
  int HistoryIndex = 0;

  int size() const { return int(lists[0].size()); }
  SearchPanelValues entry(int index) const;
  // Records a search at HistoryIndex; past 20 entries the oldest recorded
  // one is dropped, HistoryIndex staying on the new entry.
  void Record(const SearchPanelValues& panel);
  // The entry after (Back) or before (Forward) HistoryIndex, wrapping round;
  // nothing when the history is empty.
  std::optional<SearchPanelValues> Back();
  std::optional<SearchPanelValues> Forward();
  void Clear();

 private:
  QList<quint64> recorded_;  // when each entry was recorded, to find the oldest
  quint64 clock_ = 0;
};

// The run's search state, created at start-up.
extern TSearcher* Searcher;
extern TSearchHistory* SearchHistory;
extern int ViewLevel;
extern bool DeepSearch;
// The keywords are searched in the text of the subjects' documents too.
extern bool TextSearch;
// The document index the text search reads (set at start-up).
extern QString DocumentIndexFile;

// The files-keywords lines holding one of the searched words: the five
// keywords without their "%" ("%" alone is skipped), compared with letter
// case and accents aside; each line at most once, in order.
QStringList MatchingLines(const QString& filesKeywords, const std::array<QString, kMaxKeywords>& keywords);

// Makes the subject with this id the selected result row again, when the
// results hold it. False when they do not.
bool LocateSubject(qint64 id);
