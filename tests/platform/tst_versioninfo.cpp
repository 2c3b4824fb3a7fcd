// The version block embedded in the program files, read back from the files,
// and the reader's refusal of damaged or hostile images.
#include "platform/versioninfo.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <elf.h>
#include <functional>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Reads a test data file whole. A missing file stops the run with qFatal, since every row built on
// it would then mean nothing.
QByteArray fixture(const char* name) {
  QFile f(QStringLiteral(QVO_TEST_DATA "/") + QLatin1String(name));
  if (!f.open(QIODevice::ReadOnly)) qFatal("missing fixture %s", name);
  return f.readAll();
}

// Bytes laid between two inaccessible pages, flush against one of them, so that
// a read even one byte outside them ends the test on the spot instead of
// passing unseen.
class GuardedBytes {
 public:
  // AgainstStart puts the first byte right after the leading guard page and AgainstEnd puts the
  // last byte right before the trailing one. Each traps overreads on one side only, so
  // craftedImages uses both.
  enum Flush { AgainstStart, AgainstEnd };
  GuardedBytes(const QByteArray& bytes, Flush flush) {
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    // One page more than the bytes need, so even an empty image gets a readable page for mprotect.
    // With 4096-byte pages and 384 bytes: (384 + 4095) / 4096 + 1 = 2 data pages.
    const size_t dataPages = (size_t(bytes.size()) + page - 1) / page + 1;
    // Adds one guard page on each side, which makes 4 pages in the example above.
    length_ = (dataPages + 2) * page;
    // The whole range starts inaccessible and only the data pages are opened below, so the first
    // and last pages stay guards.
    void* m = ::mmap(nullptr, length_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) qFatal("mmap failed");
    base_ = static_cast<char*>(m);
    if (::mprotect(base_ + page, dataPages * page, PROT_READ | PROT_WRITE) != 0) qFatal("mprotect failed");
    // For AgainstEnd with 2 data pages of 4096 bytes and 384 bytes of data, the copy starts at
    // base_ + 4096 + 8192 - 384 and ends exactly at the trailing guard page.
    char* at = flush == AgainstStart ? base_ + page : base_ + page + dataPages * page - bytes.size();
    std::memcpy(at, bytes.constData(), size_t(bytes.size()));
    view_ = QByteArrayView(at, bytes.size());
  }
  // Unmaps the whole range, guard pages included, after which view() dangles. Copying is deleted
  // so the range is unmapped only once.
  ~GuardedBytes() { ::munmap(base_, length_); }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;
  QByteArrayView view() const { return view_; }

 private:
  char* base_ = nullptr;
  size_t length_ = 0;
  QByteArrayView view_;
};

// Edits of the minimal image: its header, or one of its three section headers
// (0 empty, 1 the section names, 2 the version block).
using ImageEdit = std::function<void(QByteArray&)>;

// Copies the header out with memcpy rather than casting a pointer, since QByteArray data need not
// be aligned for Elf64_Ehdr. The image must hold at least the header's bytes.
ImageEdit header(std::function<void(Elf64_Ehdr&)> edit) {
  return [edit](QByteArray& image) {
    Elf64_Ehdr h;
    std::memcpy(&h, image.constData(), sizeof h);
    edit(h);
    std::memcpy(image.data(), &h, sizeof h);
  };
}

// Finds the section header from the image's current e_shoff and e_shentsize, so an edit that
// changes those fields must come after the section edit. For example, with the table at offset T
// and 64-byte entries, index 2 sits at T + 128.
ImageEdit section(int index, std::function<void(Elf64_Shdr&)> edit) {
  return [index, edit](QByteArray& image) {
    Elf64_Ehdr h;
    std::memcpy(&h, image.constData(), sizeof h);
    Elf64_Shdr s;
    char* at = image.data() + h.e_shoff + quint64(index) * h.e_shentsize;
    std::memcpy(&s, at, sizeof s);
    edit(s);
    std::memcpy(at, &s, sizeof s);
  };
}

// The texts are compared with what() exactly, so they must match the reader's messages word for
// word.
const QString kInvalid = QStringLiteral("The image file is invalid.");
const QString kNotFound = QStringLiteral("The specified resource type cannot be found in the image file.");
const QString kNotProgram = QStringLiteral("The file is not a program file.");

}  // namespace

// Lets the data table hold an ImageEdit, which addColumn and QFETCH need.
Q_DECLARE_METATYPE(ImageEdit)

class TestVersionInfo : public QObject {
  Q_OBJECT

 private slots:
  void texts_data();
  void texts();
  void fixedVersion();
  void versionText_data();
  void versionText();
  void fileWithoutBlock_data();
  void fileWithoutBlock();
  void craftedImages_data();
  void craftedImages();
  void faultFixtureFromFile();
};

void TestVersionInfo::texts_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("description");
  QTest::addColumn<QString>("internalName");
  // The file reader is tried on two program files, the organizer and this test binary. Both share
  // every field except the description and the internal name.
  QTest::newRow("organizer") << QStringLiteral(QVO_PROGRAM_FILE) << "Quarvo organizer" << "Quarvo";
  // Each program file carries its own block.
  QTest::newRow("this test") << QCoreApplication::applicationFilePath() << "Quarvo test" << "platform_versioninfo";
}

void TestVersionInfo::texts() {
  QFETCH(QString, file);
  QFETCH(QString, description);
  QFETCH(QString, internalName);
  const qvo::TEXEVersionData d = qvo::ReadVersionInfo(file);
  QCOMPARE(d.CompanyName, QStringLiteral("Quarvo"));
  QCOMPARE(d.FileDescription, description);
  QCOMPARE(d.FileVersion, QStringLiteral("1.2.0.1"));
  QCOMPARE(d.InternalName, internalName);
  QCOMPARE(d.LegalCopyright, QStringLiteral("Copyright (C) 2026 Quarvo developers"));
  // Absent strings must come back as empty QStrings, not as errors.
  QCOMPARE(d.LegalTrademarks, QString());
  // OriginalFileName is expected to equal the internal name in both rows.
  QCOMPARE(d.OriginalFileName, internalName);
  QCOMPARE(d.ProductName, QStringLiteral("Quarvo"));
  QCOMPARE(d.ProductVersion, QStringLiteral("1.2.0.1"));
  QCOMPARE(d.Comments, QString());
  QCOMPARE(d.PrivateBuild, QString());
  QCOMPARE(d.SpecialBuild, QString());
}

void TestVersionInfo::fixedVersion() {
  const qvo::FixedVersion v = qvo::ReadFixedVersion(QStringLiteral(QVO_PROGRAM_FILE));
  QCOMPARE(v.major, 1);
  QCOMPARE(v.minor, 2);
  QCOMPARE(v.release, 0);
  QCOMPARE(v.build, 1);
  // The text is major.minor.release followed by "Rev" and the build number.
  QCOMPARE(qvo::formatVersionText(v), QStringLiteral("1.2.0 Rev 1"));
}

void TestVersionInfo::versionText_data() {
  QTest::addColumn<int>("major");
  QTest::addColumn<int>("minor");
  QTest::addColumn<int>("release");
  QTest::addColumn<int>("build");
  QTest::addColumn<QString>("text");
  QTest::newRow("two-digit parts") << 1 << 10 << 3 << 12 << "1.10.3 Rev 12";
  QTest::newRow("zeros") << 0 << 0 << 0 << 0 << "0.0.0 Rev 0";
}

void TestVersionInfo::versionText() {
  QFETCH(int, major);
  QFETCH(int, minor);
  QFETCH(int, release);
  QFETCH(int, build);
  QFETCH(QString, text);
  QCOMPARE(qvo::formatVersionText(qvo::FixedVersion{major, minor, release, build}), text);
}

void TestVersionInfo::fileWithoutBlock_data() {
  QTest::addColumn<QString>("name");
  // Each row names a file that both readers must refuse with VersionError.
  QTest::newRow("program without block") << "true";
  QTest::newRow("text file") << "notes.txt";
  QTest::newRow("empty file") << "empty";
  QTest::newRow("truncated program") << "truncated";
  QTest::newRow("missing file") << "missing";
}

void TestVersionInfo::fileWithoutBlock() {
  QFETCH(QString, name);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(name);
  if (name == u"true") {
    // /bin/true is a genuine program that carries no version block.
    QVERIFY(QFile::copy(QStringLiteral("/bin/true"), path));
  } else if (name != u"missing") {
    QFile f(path);
    // Opening for writing creates the file, so "empty" ends as a zero-byte file.
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The text holds strings that look like version data, yet it is no program and must still be
    // refused.
    if (name == u"notes.txt") f.write("FileVersion 1.2.0.1\nQVOVERSION1\n");
    if (name == u"truncated") {
      // The ELF header survives; the section table at the end of the file does not.
      QFile program(QStringLiteral(QVO_PROGRAM_FILE));
      QVERIFY(program.open(QIODevice::ReadOnly));
      // Only the first half of the program is written.
      f.write(program.read(program.size() / 2));
    }
  }
  QVERIFY_THROWS_EXCEPTION(qvo::VersionError, qvo::ReadVersionInfo(path));
  QVERIFY_THROWS_EXCEPTION(qvo::VersionError, qvo::ReadFixedVersion(path));
}

void TestVersionInfo::craftedImages_data() {
  QTest::addColumn<QByteArray>("base");
  QTest::addColumn<ImageEdit>("edit");
  QTest::addColumn<QString>("refusal");  // empty: the block is read

  const QByteArray minimal = fixture("elf_minimal_version_block.elf");
  const ImageEdit none = [](QByteArray&) {};
  // All bits set, 2^64 - 1. Offsets just below it overflow once a size is added.
  constexpr quint64 top = ~quint64(0);
  QTest::newRow("well-formed") << minimal << none << "";
  // With e_shnum 0 and e_shstrndx SHN_XINDEX, the ELF format keeps the real section count in
  // section 0's sh_size and the names index in its sh_link. Setting them to 3 and 1 restores the
  // same values, so the block must still be read.
  QTest::newRow("numbering in section 0") << minimal << ImageEdit([](QByteArray& image) {
    // This header edit runs first but leaves e_shoff and e_shentsize alone, so section() below
    // still finds section 0.
    header([](Elf64_Ehdr& h) { h.e_shnum = 0, h.e_shstrndx = SHN_XINDEX; })(image);
    section(0, [](Elf64_Shdr& s) { s.sh_size = 3, s.sh_link = 1; })(image);
  }) << "";

  // Offsets near 2^64 whose sums with a size or an index wrap around.
  QTest::newRow("section table offset wraps (fixture)")
      << fixture("elf_section_table_offset_wraps.elf") << none << kInvalid;
  // top - 63 plus one 64-byte entry is 2^64, which wraps to 0.
  QTest::newRow("section table offset wraps")
      << minimal << header([](Elf64_Ehdr& h) { h.e_shoff = top - 63; }) << kInvalid;
  // top - 15 plus any names size of 16 or more wraps.
  QTest::newRow("names offset wraps")
      << minimal << section(1, [](Elf64_Shdr& s) { s.sh_offset = top - 15; }) << kInvalid;
  // Any nonzero offset plus top wraps.
  QTest::newRow("names size wraps") << minimal << section(1, [](Elf64_Shdr& s) { s.sh_size = top; }) << kInvalid;
  // top - 7 plus 8 wraps to exactly 0.
  QTest::newRow("block offset wraps")
      << minimal << section(2, [](Elf64_Shdr& s) { s.sh_offset = top - 7, s.sh_size = 8; }) << kInvalid;
  // The offset plus top - 7 wraps whenever the block's offset is 8 or more.
  QTest::newRow("block size wraps") << minimal << section(2, [](Elf64_Shdr& s) { s.sh_size = top - 7; }) << kInvalid;
  // A name offset far past the names reads as no match, so the refusal is kNotFound rather than
  // kInvalid.
  QTest::newRow("name offset wraps within the names")
      << minimal << section(2, [](Elf64_Shdr& s) { s.sh_name = 0xFFFFFFFFu; }) << kNotFound;
  QTest::newRow("section count in section 0 wraps") << minimal << ImageEdit([](QByteArray& image) {
    header([](Elf64_Ehdr& h) { h.e_shnum = 0; })(image);
    // (top / 64 + 2) * 64 is 2^64 + 64, which wraps to a 64-byte table that looks as if it fits.
    section(0, [](Elf64_Shdr& s) { s.sh_size = top / 64 + 2; })(image);
  }) << kInvalid;

  // Sizes and indexes past the end, without wrapping.
  QTest::newRow("entries smaller than a section header")
      << minimal << header([](Elf64_Ehdr& h) { h.e_shentsize = 1; }) << kInvalid;
  // One entry more than the three sections. The table ends at the end of the file, so the fourth
  // entry lies outside it.
  QTest::newRow("table past the end") << minimal << header([](Elf64_Ehdr& h) { h.e_shnum = 4; }) << kInvalid;
  // Index 3 is one past the last section, which is 2.
  QTest::newRow("names index past the table")
      << minimal << header([](Elf64_Ehdr& h) { h.e_shstrndx = 3; }) << kInvalid;
  // Ending the block at 384 + 1 assumes the minimal image is 384 bytes long.
  QTest::newRow("block one byte past the end")
      << minimal << section(2, [](Elf64_Shdr& s) { s.sh_size = 384 - s.sh_offset + 1; }) << kInvalid;
  QTest::newRow("names one byte past the end")
      << minimal << section(1, [](Elf64_Shdr& s) { s.sh_offset = 384 - s.sh_size + 1; }) << kInvalid;
  // SHT_NOBITS sections take no bytes in the file, so their offset and size describe nothing that
  // can be read.
  QTest::newRow("names without bytes in the file")
      << minimal << section(1, [](Elf64_Shdr& s) { s.sh_type = SHT_NOBITS; }) << kInvalid;
  QTest::newRow("block without bytes in the file")
      << minimal << section(2, [](Elf64_Shdr& s) { s.sh_type = SHT_NOBITS; }) << kInvalid;
  // The name lies in the file right after the names section, not inside it.
  QTest::newRow("name outside the names section")
      << minimal << section(1, [](Elf64_Shdr& s) { s.sh_size = 11; }) << kNotFound;
  // A size of 23 ends the names partway through the block's name, so the name does not match and
  // the block reads as not found.
  QTest::newRow("name cut short by the end of the names")
      << minimal << section(1, [](Elf64_Shdr& s) { s.sh_size = 23; }) << kNotFound;

  // A zero offset means no section table, which counts as a missing block, not a damaged image.
  QTest::newRow("no section table") << minimal << header([](Elf64_Ehdr& h) { h.e_shoff = 0; }) << kNotFound;
  QTest::newRow("no names section")
      << minimal << header([](Elf64_Ehdr& h) { h.e_shstrndx = SHN_UNDEF; }) << kNotFound;
  // A 32-bit class is refused as no program rather than as an invalid image, and so is a flipped
  // byte order below.
  QTest::newRow("32-bit image") << minimal << ImageEdit([](QByteArray& image) { image[EI_CLASS] = ELFCLASS32; })
                                << kNotProgram;
  QTest::newRow("other byte order") << minimal << ImageEdit([](QByteArray& image) {
    image[EI_DATA] = image[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB;
  }) << kNotProgram;
  // 63 bytes is one short of the 64-byte ELF64 header.
  QTest::newRow("header cut short") << minimal << ImageEdit([](QByteArray& image) { image.truncate(63); })
                                    << kNotProgram;
  // The section table closes the file, so dropping its last byte leaves the header whole but the
  // table cut.
  QTest::newRow("section table cut short") << minimal << ImageEdit([](QByteArray& image) { image.chop(1); })
                                           << kInvalid;
}

void TestVersionInfo::craftedImages() {
  QFETCH(QByteArray, base);
  QFETCH(ImageEdit, edit);
  QFETCH(QString, refusal);
  // Edits a copy, so base stays as the data table holds it.
  QByteArray image = base;
  edit(image);
  // Each image is read twice, once flush against each guard, so an overread past either end
  // faults.
  for (const auto flush : {GuardedBytes::AgainstStart, GuardedBytes::AgainstEnd}) {
    const GuardedBytes bytes(image, flush);
    // An empty refusal means the block must be read and match the minimal image's values.
    if (refusal.isEmpty()) {
      const qvo::TEXEVersionData d = qvo::versionInfoFromImage(bytes.view());
      QCOMPARE(d.CompanyName, QStringLiteral("Quarvo"));
      QCOMPARE(d.InternalName, QStringLiteral("minimal"));
      QCOMPARE(d.ProductName, QStringLiteral("Quarvo"));
      QCOMPARE(d.FileVersion, QStringLiteral("1.2.0.1"));
      QCOMPARE(d.Comments, QString());
      const qvo::FixedVersion v = qvo::fixedVersionFromImage(bytes.view());
      QCOMPARE(qvo::formatVersionText(v), QStringLiteral("1.2.0 Rev 1"));
      continue;
    }
    // On a refusal only versionInfoFromImage is tried, and its message must equal the row's text.
    try {
      qvo::versionInfoFromImage(bytes.view());
      QFAIL("the image was read");
    } catch (const qvo::VersionError& e) {
      QCOMPARE(QString::fromStdString(e.what()), refusal);
    }
  }
}

// Going through the file reader, the fixture gives the same kInvalid as its in-memory copy does in
// craftedImages.
void TestVersionInfo::faultFixtureFromFile() {
  const QString path = QStringLiteral(QVO_TEST_DATA "/elf_section_table_offset_wraps.elf");
  try {
    qvo::ReadVersionInfo(path);
    QFAIL("the file was read");
  } catch (const qvo::VersionError& e) {
    QCOMPARE(QString::fromStdString(e.what()), kInvalid);
  }
  // A file that is no program names itself.
  const QString text = QStringLiteral(QVO_TEST_DATA "/text_not_a_database.quarvo");
  try {
    qvo::ReadFixedVersion(text);
    QFAIL("the file was read");
  } catch (const qvo::VersionError& e) {
    // For a file that is no program, the message is kNotProgram followed by ": " and the path.
    QCOMPARE(QString::fromStdString(e.what()), QStringLiteral("The file is not a program file: ") + text);
  }
}

QTEST_GUILESS_MAIN(TestVersionInfo)
#include "tst_versioninfo.moc"
