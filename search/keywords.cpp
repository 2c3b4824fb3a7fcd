#include "search/keywords.h"

QStringList SplitKeywords(const QString& text) {
  QStringList words;
  const QString t = text.trimmed();
  QString word;
  QChar quote;  // the quote that opened the stretch being read, if any
  bool inWord = false;
  for (const QChar c : t) {
    if (quote.isNull() && c.isSpace()) {
      if (inWord) words << word;
      word.clear();
      inWord = false;
      continue;
    }
    if (c == u'"' || c == u'\'') {
      if (quote.isNull())
        quote = c;
      else if (quote == c)
        quote = QChar();
    }
    word += c;
    inWord = true;
  }
  if (inWord) words << word;
  return words;
}

std::array<QString, kMaxKeywords> KeywordPatterns(const QStringList& words) {
  std::array<QString, kMaxKeywords> patterns;
  for (int i = 0; i < kMaxKeywords; ++i)
    patterns[std::size_t(i)] = i < words.size() ? u'%' + words[i] + u'%' : QStringLiteral("%");
  return patterns;
}
