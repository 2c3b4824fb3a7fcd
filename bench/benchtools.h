// Helpers the benchmarks share: clocks, medians, resident memory, running an
// outside program with its output sent to a file.
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start);
double median(std::vector<double> v);
// Resident memory of this process, in bytes.
long residentBytes();
// Runs a program (no shell) with its standard output sent to outputFile and
// waits for it; milliseconds from the start to its end. extraEnv: NAME=value
// entries added to the environment. Throws std::runtime_error when it cannot
// start or does not end with status 0.
double runProgram(const QString& program, const QStringList& arguments, const QString& outputFile,
                  const QStringList& extraEnv = {});
// Keeps this process (and the programs it starts) on the processor it runs
// on, so that neither side gets a faster or less busy one. Returns it.
int pinToOneProcessor();

}  // namespace bench
