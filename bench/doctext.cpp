// bench_index: text PDFs read and indexed by the document indexer (through
// its helper, one process per file) against pdftotext over the same files;
// OCR of page images through the helper against the tesseract command.
// bench_textsearch: a two-word query over an index of 100,000 documents
// against the sqlite3 tool running the same FTS5 query on the same file.
#include "benchtools.h"

#include "doctext/indexer.h"
#include "doctext/reader.h"
#include "doctext/textindex.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cstdio>

namespace {

// The first two entries are the searched words. archiveText draws only from index 2 onward, so how
// often they appear there is set only by its own inserts.
const QStringList kWords = {
    QStringLiteral("roof"),     QStringLiteral("repair"),  QStringLiteral("invoice"), QStringLiteral("impôts"),
    QStringLiteral("école"),    QStringLiteral("bank"),    QStringLiteral("statement"), QStringLiteral("insurance"),
    QStringLiteral("contract"), QStringLiteral("garden"),  QStringLiteral("electricity"), QStringLiteral("water"),
    QStringLiteral("notice"),   QStringLiteral("payment"), QStringLiteral("account"), QStringLiteral("crèche"),
    QStringLiteral("doctor"),   QStringLiteral("receipt"), QStringLiteral("warranty"), QStringLiteral("salary")};

// Joins exactly words tokens with single spaces. Because each caller seeds its generator, the same
// PDFs and page images are produced on every run.
QString sentence(QRandomGenerator& random, int words) {
  QStringList out;
  for (int i = 0; i < words; ++i) {
    // Most words from a wide made-up vocabulary, some from the common ones.
    if (random.bounded(4) == 0)
      out << kWords[random.bounded(int(kWords.size()))];
    else
      out << QStringLiteral("w%1").arg(random.bounded(50000));
  }
  return out.join(u' ');
}

// An empty result means the tool is not on the PATH, and every caller then returns 1 without
// printing a RESULT line.
QString tool(const char* name) {
  const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
  if (found.isEmpty()) std::fprintf(stderr, "%s is not installed\n", name);
  return found;
}

int benchIndex() {
  QTemporaryDir dir;
  QRandomGenerator random(7);
  const QString folder = dir.filePath(QStringLiteral("base/S1"));
  QDir().mkpath(folder);
  constexpr int kPdfs = 60;
  for (int n = 0; n < kPdfs; ++n) {
    QPdfWriter pdf(QStringLiteral("%1/doc%2.pdf").arg(folder).arg(n));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&pdf);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    for (int page = 0; page < 3; ++page) {
      if (page > 0) pdf.newPage();
      // Each page gets 40 lines spaced 250 units apart, starting at 400. Three pages of 12-word
      // lines give 1,440 words per PDF.
      for (int line = 0; line < 40; ++line) p.drawText(300, 400 + line * 250, sentence(random, 12));
    }
  }
  const QString pdftotext = tool("pdftotext");
  const QString tesseract = tool("tesseract");
  // The PDFs are written before the tools are checked, so a missing tool is reported only after
  // the fixture has been built.
  if (pdftotext.isEmpty() || tesseract.isEmpty()) return 1;

  qvo::doctext::TextIndex index;
  index.open(dir.filePath(QStringLiteral("bench.quarvo-text")));
  qvo::doctext::DocumentIndexer indexer;
  indexer.options.helper = QStringLiteral(QVO_DOCREAD);
  auto start = bench::Clock::now();
  // The whole update is timed. run.read is printed next to kPdfs, so a file the indexer did not
  // read shows up in the output.
  const qvo::doctext::IndexRun run = indexer.update(index, {{1, folder, dir.filePath(QStringLiteral("base/"))}});
  const double ours = bench::msSince(start);
  start = bench::Clock::now();
  // "-" sends pdftotext's text to standard output, which runProgram redirects to /dev/null. Every
  // file is a separate process, just as each file gets its own helper on the indexer's side.
  for (int n = 0; n < kPdfs; ++n)
    bench::runProgram(pdftotext, {QStringLiteral("%1/doc%2.pdf").arg(folder).arg(n), QStringLiteral("-")},
                      QStringLiteral("/dev/null"));
  const double theirs = bench::msSince(start);
  std::printf("text PDFs: %d files, %d read: indexer %.0f ms, pdftotext %.0f ms\n", kPdfs, run.read, ours, theirs);

  // OCR: three page images.
  QStringList images;
  for (int n = 0; n < 3; ++n) {
    // Twelve 40-pixel lines spaced 80 pixels apart from y=100 put the last baseline at 980, inside
    // the 1200-pixel height.
    QImage image(2480, 1200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    p.setFont(font);
    for (int line = 0; line < 12; ++line) p.drawText(120, 100 + line * 80, sentence(random, 10));
    p.end();
    images << dir.filePath(QStringLiteral("page%1.png").arg(n));
    image.save(images.last());
  }
  qvo::doctext::ReadOptions o;
  o.helper = QStringLiteral(QVO_DOCREAD);
  // The same language setting goes to tesseract's -l argument below, so both sides run OCR with
  // the same languages.
  o.extract.ocrLanguages = qvo::doctext::ocrLanguagesSetting();
  start = bench::Clock::now();
  {
    // As the indexer reads them: one helper for the pages of a run.
    qvo::doctext::DocumentReader reader(o);
    for (const QString& image : images) reader.read(image);
  }
  // The braces destroy the reader before this point, so shutting down its helper is part of the
  // measured time.
  const double ocrOurs = bench::msSince(start);
  start = bench::Clock::now();
  for (const QString& image : images)
    bench::runProgram(tesseract, {image, QStringLiteral("stdout"), QStringLiteral("-l"), o.extract.ocrLanguages},
                      QStringLiteral("/dev/null"));
  const double ocrTheirs = bench::msSince(start);
  std::printf("OCR: %lld pages: helper %.0f ms, tesseract %.0f ms\n", qlonglong(images.size()), ocrOurs, ocrTheirs);
  std::printf("RESULT index pdf_ratio=%.2f (goal <= 1.3) ocr_ratio=%.2f (goal <= 1.1)\n", ours / theirs,
              ocrOurs / ocrTheirs);
  return 0;
}

// A document's text for the search bench: words of a wide vocabulary, few of
// them frequent (as in letters and statements), with the searched words as a
// real archive has them: "roof" in about one document in fifty, "repair" in
// one in forty; and the household words of kWords in nearly every document.
QString archiveText(QRandomGenerator& random, int words) {
  QStringList out;
  for (int i = 0; i < words; ++i) {
    // The inner bound is drawn first and the outer value falls below it, so small numbers are far
    // more likely. w0 can appear on almost any draw, while w49999 needs the inner draw to reach
    // 50000.
    if (random.bounded(4) == 0)
      out << kWords[2 + random.bounded(int(kWords.size()) - 2)];
    else
      out << QStringLiteral("w%1").arg(random.bounded(random.bounded(50000) + 1));
  }
  // About one document in fifty gets a single "roof" and one in forty a single "repair". Each is
  // inserted at a position below the current size, so it is never placed last.
  if (random.bounded(50) == 0) out.insert(random.bounded(int(out.size())), QStringLiteral("roof"));
  if (random.bounded(40) == 0) out.insert(random.bounded(int(out.size())), QStringLiteral("repair"));
  return out.join(u' ');
}

// Medians in milliseconds for the index and for the sqlite3 tool, plus the subject count from the
// index's last run.
struct TextSearchFigures {
  double ours = 0, theirs = 0;
  qsizetype hits = 0;
};

TextSearchFigures timeTextSearch(const QString& file, const QString& sqlite3Tool, const QStringList& keywords) {
  // Each keyword becomes its own MATCH, and intersect keeps the subject_ids that match both. Hits
  // are therefore counted per subject, not per document.
  const QString sql = QStringLiteral(
                          "select subject_id from document_text where document_text match '%1' intersect "
                          "select subject_id from document_text where document_text match '%2';")
                          .arg(qvo::doctext::matchExpression({keywords[0]}), qvo::doctext::matchExpression({keywords[1]}));
  std::vector<double> ours, theirs;
  TextSearchFigures f;
  // Each of the nine runs opens the index anew inside the timed part, because the tool's figure
  // also includes opening the file.
  for (int run = 0; run < 9; ++run) {
    auto start = bench::Clock::now();
    qvo::doctext::TextIndex index;
    index.open(file, true);
    f.hits = index.subjectsMatching(keywords)->size();
    ours.push_back(bench::msSince(start));
    theirs.push_back(bench::runProgram(sqlite3Tool, {file, sql}, QStringLiteral("/dev/null")));
  }
  f.ours = bench::median(ours);
  f.theirs = bench::median(theirs);
  return f;
}

int benchTextSearch() {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("bench.quarvo-text"));
  {
    qvo::doctext::TextIndex index;
    index.open(file);
    QRandomGenerator random(11);
    sqlite3* db = index.handle();
    // A single transaction wraps all 100,000 inserts. Without it, SQLite's autocommit would commit
    // each row on its own.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "insert into document_text (subject_id, path, body) values (?, ?, ?)", -1, &ins, nullptr);
    constexpr int kDocuments = 100000;
    for (int n = 0; n < kDocuments; ++n) {
      const QByteArray body = archiveText(random, 150).toUtf8();
      const QByteArray path = QStringLiteral("doc%1.pdf").arg(n).toUtf8();
      // Three consecutive documents share a subject, so documents 0, 1 and 2 map to subject 0, and
      // the index holds 33,334 subjects in all.
      sqlite3_bind_int64(ins, 1, n / 3);
      // SQLITE_TRANSIENT makes SQLite copy the bytes, because path and body are destroyed at the
      // end of each iteration.
      sqlite3_bind_text(ins, 2, path.constData(), int(path.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 3, body.constData(), int(body.size()), SQLITE_TRANSIENT);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  const QString sqlite3Tool = tool("sqlite3");
  if (sqlite3Tool.isEmpty()) return 1;
  // The 2 to 3% in the message below follows from the one-in-fifty and one-in-forty inserts in
  // archiveText.
  const TextSearchFigures rare = timeTextSearch(file, sqlite3Tool, {QStringLiteral("%roof%"), QStringLiteral("%repair%")});
  std::printf("\"roof repair\" over 100,000 documents (each word in 2 to 3%% of them): %lld subjects; index %.1f ms, "
              "sqlite3 tool %.1f ms\n",
              qlonglong(rare.hits), rare.ours, rare.theirs);
  // Words nearly every document holds: the worst case, for the record.
  const TextSearchFigures common =
      timeTextSearch(file, sqlite3Tool, {QStringLiteral("%invoice%"), QStringLiteral("%bank%")});
  std::printf("\"invoice bank\", words of nearly every document: %lld subjects; index %.1f ms, sqlite3 tool %.1f ms\n",
              qlonglong(common.hits), common.ours, common.theirs);
  // Both ratios divide the index's median by the tool's median, so a value below 1 means the index
  // was faster.
  std::printf("RESULT textsearch ms=%.1f (goal < 30) ratio=%.2f (goal <= 1.2) common_words_ms=%.1f common_words_ratio=%.2f\n",
              rare.ours, rare.ours / rare.theirs, common.ours, common.ours / common.theirs);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // The returned processor is not used here. Any bench name other than "index" runs the text
  // search.
  bench::pinToOneProcessor();
  return QStringLiteral(QVO_BENCH_NAME) == u"index" ? benchIndex() : benchTextSearch();
}
