#include "store/collation.h"

namespace qvo {

int compareCatalogueText(QStringView a, QStringView b) {
  return a.compare(b, Qt::CaseInsensitive);
}

}  // namespace qvo
