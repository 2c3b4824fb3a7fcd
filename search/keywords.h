// The keyword box turned into the five keyword criteria.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

// At most five keywords are searched at once.
inline constexpr int kMaxKeywords = 5;

// Splits the keyword box text into words: leading and trailing blanks are
// dropped, blanks separate words (a run of them gives no empty word), and a
// stretch between double or single quotes is part of one word, blanks and
// quotes included ('"tax return" 2014' gives "tax return" with its quotes, and
// 2014). A quote left open runs to the end of the text.
QStringList SplitKeywords(const QString& text);

// The five keyword patterns: "%" + word + "%" for each word, "%" for the rest.
// Words past the fifth are ignored (RunSearch refuses them first).
std::array<QString, kMaxKeywords> KeywordPatterns(const QStringList& words);
