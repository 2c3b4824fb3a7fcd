// The search criteria and the search history of the run.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>

// The criteria of the subject query. Every text criterion is a "like" pattern;
// "%" matches everything.
class TSearcher {
 public:
  TSearcher();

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
  std::array<QString, 5> keywords;
  // "%" for all subjects, "-1" for followed-up ones only.
  QString suivi = QStringLiteral("%");
  int viewLevel = 3;
  bool trash = false;
};

// Ten parallel lists, one entry per recorded search: the captions of the six
// filter buttons and the texts of the four search boxes.
struct TSearchHistory {
  enum List { Category, Author, Addressee, Year, Volume, OrderNumber, BoxCode, Folio, DvdNumber, Keywords, Count };
  std::array<QStringList, Count> lists;
  int HistoryIndex = 0;
};

// The run's search state, created at start-up.
extern TSearcher* Searcher;
extern TSearchHistory* SearchHistory;
extern int ViewLevel;
extern bool DeepSearch;
