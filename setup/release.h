// The release this setup program was built with: the items its cabinet must
// hold, in order, and the size its header records. Both are generated when the
// cabinet is built, so they always match the cabinet shipped beside the setup.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace qvo::setup {

struct ExpectedCabinet {
  QStringList items;
  quint32 size = 0;
};

ExpectedCabinet releaseCabinet();
// The items that are programs or libraries (installed with mode 0755).
QSet<QString> releaseExecutables();

}  // namespace qvo::setup
