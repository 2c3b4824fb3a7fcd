/*
 * Keeps the run's search state. TSearcher turns the panel into like-patterns (TakePanel) and binds
 * them to the Recherche statement (Execute), adding the subject ids the document index finds when
 * text search is on; TakePanel comes first so Execute sees the new criteria. TSearchHistory keeps
 * ten parallel lists of past panels, a walking index and a record stamp per entry. MatchingLines
 * and LocateSubject serve the panes that read the results.
 */
#include "search/searcher.h"

#include "doctext/textindex.h"
#include "store/datamodule.h"

#include <QRegularExpression>
#include <algorithm>

TSearcher* Searcher = nullptr;
TSearchHistory* SearchHistory = nullptr;
int ViewLevel = 3;
bool DeepSearch = false;
bool TextSearch = false;
QString DocumentIndexFile;

namespace {

const QString kAll = QStringLiteral("All");
const QString kAny = QStringLiteral("%");

// "All" on a filter button becomes the match-all pattern; any other caption is compared as it
// stands.
QString filterCriterion(const QString& caption) { return caption == kAll ? kAny : caption; }

// A text with accents and case aside, as the keyword criteria compare texts.
QString plainText(const QString& text) {
  // Compatibility decomposition splits an accented letter into its base and a nonspacing mark,
  // which is dropped, and case folding follows: "É" gives "e".
  const QString d = text.normalized(QString::NormalizationForm_KD);
  QString out;
  out.reserve(d.size());
  for (const QChar c : d)
    if (c.category() != QChar::Mark_NonSpacing) out += c;
  return out.toCaseFolded();
}

}  // namespace

TSearcher::TSearcher() { keywords.fill(kAny); }

void TSearcher::Execute() {
  qvo::Statement& q = *DataModule1->Recherche;
  q.Close();
  auto set = [&q](const char* name, const QVariant& value) { q.ParamByName(QString::fromUtf8(name)) = value; };
  set("vcategorie", categorie);
  set("vorganisme", organisme);
  set("vorganisme_to", organisme_to);
  set("vvolume", volume);
  set("vnum_ordre", num_ordre);
  set("vannee", annee);
  set("vcode_conteneur", code_conteneur);
  set("vfolio", folio);
  // The one DVD criterion is bound to all four DVD parameters.
  for (const char* dvd : {"vnum_dvd1", "vnum_dvd2", "vnum_dvd3", "vnum_dvd4"}) set(dvd, num_dvd);
  // Each keyword pattern goes to three parameters of its number: key1, key_supp1 and key_detcont1
  // for the first.
  for (int i = 0; i < kMaxKeywords; ++i) {
    const QString& k = keywords[std::size_t(i)];
    q.ParamByName(QStringLiteral("key%1").arg(i + 1)) = k;
    q.ParamByName(QStringLiteral("key_supp%1").arg(i + 1)) = k;
    q.ParamByName(QStringLiteral("key_detcont%1").arg(i + 1)) = k;
  }
  set("vsuivi", suivi);
  // The same view level is bound to all four level parameters.
  for (const char* level : {"vsecurite", "vslc", "vslo", "vsloto"}) set(level, viewLevel);
  set("vsupprime", trash);
  set("vdeep", DeepSearch);
  // The subjects whose documents hold every keyword, found in the document
  // index and handed to the query as a JSON array of ids.
  std::optional<QSet<qint64>> textHits;
  // textHits stays empty when text search is off or no index is set; an index that cannot be
  // opened gives an empty set, so vtext is true with no id.
  if (TextSearch && !DocumentIndexFile.isEmpty()) {
    qvo::doctext::TextIndex index;
    if (index.open(DocumentIndexFile, true))
      textHits = index.subjectsMatching(QStringList(keywords.begin(), keywords.end()));
    else
      textHits = QSet<qint64>();
  }
  // A JSON array of the ids: {12, 40} gives "[12,40]" (in the set's order), the last comma
  // chopped; no hit gives "[]".
  QString ids = QStringLiteral("[");
  if (textHits) {
    for (const qint64 id : *textHits) ids += QString::number(id) + u',';
    if (ids.size() > 1) ids.chop(1);
  }
  ids += u']';
  set("vtext", textHits.has_value());
  set("vtext_ids", ids);
  q.Open();
}

void TSearcher::Reset() {
  // suivi, viewLevel and trash are left as they are.
  categorie = organisme = organisme_to = volume = num_ordre = annee = code_conteneur = folio = kAny;
  num_dvd = QString();
  keywords.fill(kAny);
}

QString TSearcher::TakePanel(const SearchPanelValues& panel) {
  const QStringList words = SplitKeywords(panel.keywords);
  // Refused before any member changes, so the previous criteria stay whole.
  if (words.size() > kMaxKeywords) return QStringLiteral("Too many keywords !");
  QVariant dvd = QString();
  if (!panel.dvdNumber.isEmpty()) {
    bool ok = false;
    // Parsed after trimming: " 12 " gives 12, "12a" is refused, and a box of blanks only is
    // refused too, being non-empty before trimming.
    const int n = panel.dvdNumber.trimmed().toInt(&ok);
    if (!ok) return QStringLiteral("Invalid DVD Number !");
    dvd = n;
  }
  // Past this point nothing can fail, so every criterion is replaced together.
  keywords = KeywordPatterns(words);
  // Typed as they stand: "%" and "_" act as wildcards, and 5 does not match 05.
  num_ordre = panel.orderNumber.isEmpty() ? kAny : panel.orderNumber;
  folio = panel.folio.isEmpty() ? kAny : panel.folio;
  num_dvd = dvd;
  categorie = filterCriterion(panel.category);
  organisme = filterCriterion(panel.author);
  organisme_to = filterCriterion(panel.addressee);
  annee = filterCriterion(panel.year);
  volume = filterCriterion(panel.volume);
  code_conteneur = filterCriterion(panel.boxCode);
  return {};
}

// ---------------------------------------------------------------- history

SearchPanelValues TSearchHistory::entry(int i) const {
  SearchPanelValues v;
  v.category = lists[Category][i];
  v.author = lists[Author][i];
  v.addressee = lists[Addressee][i];
  v.year = lists[Year][i];
  v.volume = lists[Volume][i];
  v.orderNumber = lists[OrderNumber][i];
  v.boxCode = lists[BoxCode][i];
  v.folio = lists[Folio][i];
  v.dvdNumber = lists[DvdNumber][i];
  v.keywords = lists[Keywords][i];
  return v;
}

void TSearchHistory::Record(const SearchPanelValues& v) {
  // HistoryIndex is a public field, so it is brought into 0..size before inserting.
  const int at = std::clamp(HistoryIndex, 0, size());
  const QString values[Count] = {v.category, v.author,      v.addressee, v.year,  v.volume,
                                 v.orderNumber, v.boxCode, v.folio,     v.dvdNumber, v.keywords};
  for (int l = 0; l < Count; ++l) lists[std::size_t(l)].insert(at, values[l]);
  // Entries move as others are inserted before them, so each carries a rising stamp to find the
  // oldest by.
  recorded_.insert(at, ++clock_);
  HistoryIndex = at;
  // At 21 entries the one with the smallest stamp goes; the new entry has the largest, so it is
  // never the one dropped, and an earlier removal shifts HistoryIndex down to stay on it.
  if (size() > kCapacity) {
    const qsizetype oldest = std::min_element(recorded_.cbegin(), recorded_.cend()) - recorded_.cbegin();
    for (QStringList& list : lists) list.removeAt(oldest);
    recorded_.removeAt(oldest);
    if (oldest < HistoryIndex) --HistoryIndex;
  }
}

std::optional<SearchPanelValues> TSearchHistory::Back() {
  if (size() == 0) return std::nullopt;
  // One step towards older entries, wrapping: with three entries, index 2 goes to 0.
  HistoryIndex = HistoryIndex + 1 >= size() ? 0 : HistoryIndex + 1;
  return entry(HistoryIndex);
}

std::optional<SearchPanelValues> TSearchHistory::Forward() {
  if (size() == 0) return std::nullopt;
  // One step towards newer entries, wrapping: index 0 goes to size() - 1.
  HistoryIndex = HistoryIndex - 1 < 0 ? size() - 1 : HistoryIndex - 1;
  return entry(HistoryIndex);
}

void TSearchHistory::Clear() {
  for (QStringList& list : lists) list.clear();
  recorded_.clear();
  HistoryIndex = 0;
}

// ---------------------------------------------------------------- panes

QStringList MatchingLines(const QString& filesKeywords, const std::array<QString, kMaxKeywords>& keywords) {
  QStringList words;
  for (const QString& k : keywords) {
    if (k == kAny) continue;
    // Unused slots hold exactly "%" and are skipped above; removing every "%" turns "%tax%" into
    // "tax".
    const QString word = plainText(QString(k).remove(u'%'));
    if (!word.isEmpty()) words << word;  // an empty word is found nowhere
  }
  QStringList lines;
  if (words.isEmpty()) return lines;
  static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
  // CRLF is tried first so a Windows line ending does not leave an empty line behind.
  for (const QString& line : filesKeywords.split(lineEnd)) {
    for (const QString& w : words) {
      // The break keeps a line from being listed twice when it holds several words.
      if (plainText(line).contains(w)) {
        lines << line;
        break;
      }
    }
  }
  return lines;
}

bool LocateSubject(qint64 id) {
  qvo::Statement& q = *DataModule1->Recherche;
  if (!q.Active()) return false;
  const int col = q.rows().columnIndex(u"id");
  for (int r = 0; r < q.RecordCount(); ++r) {
    if (q.rows().integer(r, col) == id) {
      // The record number counts from 1, so row r is record r + 1.
      q.SetRecNo(r + 1);
      return true;
    }
  }
  return false;
}
