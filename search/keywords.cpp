#include "search/keywords.h"

namespace {

bool isQuote(QChar c) { return c == u'"' || c == u'\''; }

}  // namespace

QStringList SplitKeywords(const QString& text) {
  QStringList words;
  const QString t = text.trimmed();
  QString word;
  QChar quote;  // the quote that opened the stretch being read, if any
  bool inWord = false;
  auto endWord = [&] {
    // Quotes with nothing between them name no keyword.
    if (inWord && !word.isEmpty()) words << word;
    word.clear();
    inWord = false;
  };
  for (qsizetype i = 0; i < t.size(); ++i) {
    const QChar c = t.at(i);
    if (quote.isNull()) {
      if (c.isSpace()) {
        endWord();
        continue;
      }
      // Only a quote that begins a word opens a stretch: inside a word it is
      // a letter (l'assurance).
      if (isQuote(c) && !inWord) {
        quote = c;
        inWord = true;
        continue;
      }
      word += c;
      inWord = true;
      continue;
    }
    // A single quote closes its stretch only before a blank or the end; one
    // followed by a letter is an apostrophe ('l'assurance auto').
    const bool closes = c == quote && (quote == u'"' || i + 1 == t.size() || t.at(i + 1).isSpace());
    if (closes)
      quote = QChar();
    else
      word += c;
  }
  endWord();
  return words;
}

std::array<QString, kMaxKeywords> KeywordPatterns(const QStringList& words) {
  std::array<QString, kMaxKeywords> patterns;
  for (int i = 0; i < kMaxKeywords; ++i)
    patterns[std::size_t(i)] = i < words.size() ? u'%' + words[i] + u'%' : QStringLiteral("%");
  return patterns;
}
