// How the catalogue compares texts outside SQLite: the order of rows sorted
// in memory must be the order the catalogue's own "order by" gives.
#pragma once

#include <QStringView>

namespace qvo {

// Negative, zero or positive as a sorts before, with or after b in the
// catalogue's order: letter case does not count.
int compareCatalogueText(QStringView a, QStringView b);

}  // namespace qvo
