// The two commands on the selected subject's files keywords: rebuilt from the
// files of its folder, or cleared. Both do nothing when the results are empty.
#pragma once

#include "platform/waitwindow.h"

#include <QString>

namespace qvo {

// "Update files keywords": for a subject with a volume, the lines of its
// subject folder's tree (the content folder then comes as its "Folder : "
// line) replace its files keywords; a missing subject folder gives none. A
// folder of the tree that cannot be read changes nothing and is named in a
// message. The results are opened again on the same subject.
void UpdateSelectedFilesKeywords(WaitWindow& wait);

// "Clear files keywords...": asked first, then the files keywords emptied.
void ClearSelectedFilesKeywords();

}  // namespace qvo
