// The sample archive for newcomers: a program folder of its own holding a copy
// of the shipped catalogue filled with a family's papers over three volumes
// (two archived), the common, archive and backup bases with real small files
// in every subject folder, and the configuration row pointing at them.
#pragma once

#include <QString>

namespace qvo::sample {

struct DemoSummary {
  QString folder;  // absolute, links resolved
  int volumes = 0;
  int subjects = 0;
  int withoutFolder = 0;
  int trashed = 0;
  int followed = 0;
  int tasks = 0;
  int files = 0;
};

// The volumes of the sample: two archived ones and the current one.
inline constexpr int kDemoVolumes[3] = {2022, 2023, 2024};

// Writes the whole program folder, or nothing: it is built beside the folder
// and moved into place at the end. The folder must not exist or be empty.
// Throws SampleError or DbError with a message.
DemoSummary writeDemoArchive(const QString& folder, const QString& shippedCatalogue);

}  // namespace qvo::sample
