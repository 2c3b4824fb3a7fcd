#include "search/searcher.h"

TSearcher* Searcher = nullptr;
TSearchHistory* SearchHistory = nullptr;
int ViewLevel = 3;
bool DeepSearch = false;

TSearcher::TSearcher() { keywords.fill(QStringLiteral("%")); }
