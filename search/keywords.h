// The keyword box turned into the five keyword criteria.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

// At most five keywords are searched at once.
inline constexpr int kMaxKeywords = 5;

// Splits the keyword box text into words: leading and trailing blanks are
// dropped, blanks separate words (a run of them gives no empty word). A
// double or single quote that begins a word opens a stretch that is part of
// one word, blanks included; the quotes group the words and are not part of
// the keyword ('"tax return" 2014' gives tax return, and 2014). A double quote
// closes at the next double quote; a single quote at the next single quote
// before a blank or the end. Inside a word a quote is a letter (l'assurance is
// one word with its apostrophe). A quote left open runs to the end of the
// text; quotes with nothing between them give no word.
QStringList SplitKeywords(const QString& text);

// The five keyword patterns: "%" + word + "%" for each word, "%" for the rest.
// Words past the fifth are ignored (RunSearch refuses them first).
std::array<QString, kMaxKeywords> KeywordPatterns(const QStringList& words);
