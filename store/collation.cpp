#include "store/collation.h"

#include "store/jetsql.h"

#include <QString>

namespace qvo {

int compareCatalogueText(QStringView a, QStringView b) {
  // The same collation the catalogue registers; a collator serves one thread
  // at a time, so each thread keeps its own.
  thread_local const jet::TextOrder order;
  const QByteArray ua = a.toUtf8();
  const QByteArray ub = b.toUtf8();
  return order.compare(std::string_view(ua.constData(), std::size_t(ua.size())),
                       std::string_view(ub.constData(), std::size_t(ub.size())));
}

}  // namespace qvo
