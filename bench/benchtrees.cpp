/*
 * Writers for the benchmark trees. makeDocuments fills the folders named by the caller's callback
 * with slices of one random 8 KiB pool. makeScans writes count files, each made of 128 one-MiB
 * blocks. Both draw from the caller's QRandomGenerator, so a fixed seed gives the same tree every
 * time. Any failure goes through fail, which prints the reason and exits.
 */
#include "benchtrees.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>

namespace bench {

void fail(const char* what) {
  std::fprintf(stderr, "bench: %s\n", what);
  std::exit(1);
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) fail("cannot write the tree");
}

void makeDocuments(const QString& root, QRandomGenerator& rng, const std::function<QString(int top, int sub)>& folder) {
  QByteArray pool(8192, Qt::Uninitialized);
  for (char& c : pool) c = char(rng.bounded(256));
  int made = 0;
  for (int top = 0; top < 40; ++top) {
    for (int sub = 0; sub < 50; ++sub) {
      const QString path = root + u'/' + folder(top, sub);
      if (!QDir().mkpath(path)) fail("cannot make the tree");
      // Each document is a prefix of the shared pool, 1024 + bounded(7169) bytes long, so 1024 to
      // 8192. made counts across every folder, so no two document numbers repeat.
      for (int f = 0; f < 25; ++f, ++made)
        writeFile(QStringLiteral("%1/document %2.pdf").arg(path).arg(made), pool.left(1024 + rng.bounded(7 * 1024 + 1)));
    }
  }
}

void makeScans(const QString& folder, QRandomGenerator& rng, int count) {
  QByteArray block(1 << 20, Qt::Uninitialized);
  for (char& c : block) c = char(rng.bounded(256));
  if (!QDir().mkpath(folder)) fail("cannot make the tree");
  for (int f = 0; f < count; ++f) {
    QFile file(QStringLiteral("%1/scan %2.iso").arg(folder).arg(f));
    if (!file.open(QIODevice::WriteOnly)) fail("cannot write the tree");
    for (int mb = 0; mb < 128; ++mb) {
      // Before block mb is written, byte mb is set to the file index. Bytes 0 to 127 of each
      // file's blocks therefore carry that index, while the rest of the random block is the same
      // in every file.
      block[mb] = char(f);
      if (file.write(block) != block.size()) fail("cannot write the tree");
    }
  }
}

}  // namespace bench
