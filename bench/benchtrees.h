// The folder trees the copy and verification benchmarks work on, made the
// same way for each: many small documents in many folders, a few large scans.
// A tree that cannot be made ends the benchmark with a message.
#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <functional>

namespace bench {

// Prints the reason and ends the benchmark.
[[noreturn]] void fail(const char* what);

void writeFile(const QString& path, const QByteArray& bytes);

// 40 top folders of 50 folders each (2,000 folders), 25 documents of 1 to
// 8 KiB of random bytes in each (50,000 files). folder(top, sub) names each
// folder below root; top and sub from 0.
void makeDocuments(const QString& root, QRandomGenerator& rng, const std::function<QString(int top, int sub)>& folder);

// count files of 128 MiB of random bytes in folder, each different.
void makeScans(const QString& folder, QRandomGenerator& rng, int count);

}  // namespace bench
