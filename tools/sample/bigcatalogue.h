// Large catalogues for the benchmarks: any number of subjects with realistic
// main, additional and files keywords, spread over yearly volumes, written in
// one transaction with prepared statements reused row after row.
#pragma once

#include <QString>
#include <cstdint>

namespace qvo::sample {

struct BigOptions {
  qint64 subjects = 100000;
  QString out;    // the new catalogue file; must not exist
  QString bases;  // when set: the three bases are made there and stored in the configuration row
  std::uint64_t seed = 20240501;
  QString shippedCatalogue;
};

struct BigSummary {
  QString file;
  qint64 subjects = 0;
  qint64 tasks = 0;
  int volumes = 0;
  int currentVolume = 0;
};

// Throws SampleError or DbError; a failed run leaves no file behind.
BigSummary writeBigCatalogue(const BigOptions& options);

}  // namespace qvo::sample
