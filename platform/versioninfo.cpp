#include "platform/versioninfo.h"

#include <QFile>
#include <QStringList>
#include <bit>
#include <cstring>
#include <elf.h>

namespace qvo {

namespace {

constexpr char kSection[] = ".qvo_version";
constexpr char kMagic[] = "QVOVERSION1";

[[noreturn]] void fail(const QString& message) { throw VersionError(message.toStdString()); }
[[noreturn]] void invalid() { fail(QStringLiteral("The image file is invalid.")); }
[[noreturn]] void notFound() {
  fail(QStringLiteral("The specified resource type cannot be found in the image file."));
}

// True when the bytes [offset, offset + length) lie inside a file of the given
// size. Every offset and length comes from the file itself, so nothing is added
// that could wrap around: the comparison is made against size minus length.
constexpr bool fits(quint64 offset, quint64 length, quint64 size) {
  return length <= size && offset <= size - length;
}

template <typename T>
T readAt(QByteArrayView data, quint64 offset) {
  if (!fits(offset, sizeof(T), quint64(data.size()))) invalid();
  T v;
  std::memcpy(&v, data.data() + offset, sizeof(T));
  return v;
}

constexpr unsigned char kNativeData = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;

// The raw bytes of the version section of an ELF64 program image. Every field
// the image gives is checked before it is used: the image may be any file.
QByteArray versionSection(QByteArrayView data, const QString& name) {
  if (data.size() < qsizetype(sizeof(Elf64_Ehdr)) || std::memcmp(data.data(), ELFMAG, SELFMAG) != 0 ||
      data[EI_CLASS] != ELFCLASS64 || data[EI_DATA] != char(kNativeData))
    fail(name.isEmpty() ? QStringLiteral("The file is not a program file.")
                        : QStringLiteral("The file is not a program file: %1").arg(name));
  const quint64 size = quint64(data.size());
  const auto eh = readAt<Elf64_Ehdr>(data, 0);
  if (eh.e_shoff == 0) notFound();
  if (eh.e_shentsize < sizeof(Elf64_Shdr)) invalid();
  // With 0xff00 sections or more, section 0 holds their number and the index of
  // the section names.
  const auto first = readAt<Elf64_Shdr>(data, eh.e_shoff);
  const quint64 count = eh.e_shnum != 0 ? eh.e_shnum : first.sh_size;
  const quint64 namesIndex = eh.e_shstrndx == SHN_XINDEX ? first.sh_link : eh.e_shstrndx;
  if (namesIndex == SHN_UNDEF) notFound();
  // The whole table lies inside the image (e_shoff <= size was checked by the
  // read of section 0), so no entry's offset can wrap around.
  if (count > (size - eh.e_shoff) / eh.e_shentsize || namesIndex >= count) invalid();
  const auto header = [&](quint64 i) { return readAt<Elf64_Shdr>(data, eh.e_shoff + i * eh.e_shentsize); };
  const auto names = header(namesIndex);
  if (names.sh_type == SHT_NOBITS || !fits(names.sh_offset, names.sh_size, size)) invalid();
  for (quint64 i = 0; i < count; ++i) {
    const auto sh = header(i);
    // The name, its closing NUL included, lies inside the names section.
    if (!fits(sh.sh_name, sizeof kSection, names.sh_size)) continue;
    if (std::memcmp(data.data() + names.sh_offset + sh.sh_name, kSection, sizeof kSection) != 0) continue;
    if (sh.sh_type == SHT_NOBITS || !fits(sh.sh_offset, sh.sh_size, size)) invalid();
    return data.sliced(qsizetype(sh.sh_offset), qsizetype(sh.sh_size)).toByteArray();
  }
  notFound();
}

// Looks at a program file through a mapping of it: only the headers and the
// version section are read, not the whole program.
template <typename F>
auto withProgramFile(const QString& filePath, F use) {
  QFile f(filePath);
  if (!f.open(QIODevice::ReadOnly)) fail(f.errorString());
  const qint64 size = f.size();
  if (uchar* mapped = size > 0 ? f.map(0, size) : nullptr) {
    struct Unmap {
      QFile& file;
      uchar* at;
      ~Unmap() { file.unmap(at); }
    } unmap{f, mapped};
    return use(QByteArrayView(reinterpret_cast<const char*>(mapped), size));
  }
  const QByteArray bytes = f.readAll();
  return use(QByteArrayView(bytes));
}

struct Block {
  FixedVersion fixed;
  QStringList pairs;  // key, value, key, value...
};

Block readBlock(QByteArrayView image, const QString& name) {
  const QByteArray raw = versionSection(image, name);
  QList<QByteArray> parts = raw.split('\0');
  if (parts.size() < 2 || parts[0] != kMagic) notFound();
  Block b;
  const QList<QByteArray> numbers = parts[1].split('.');
  if (numbers.size() == 4) {
    b.fixed = FixedVersion{numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt()};
  }
  for (qsizetype i = 2; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;
    b.pairs << QString::fromUtf8(parts[i]) << QString::fromUtf8(parts[i + 1]);
  }
  return b;
}

TEXEVersionData textsOf(const Block& b) {
  TEXEVersionData d;
  const std::pair<const char*, QString*> fields[] = {
      {"CompanyName", &d.CompanyName},       {"FileDescription", &d.FileDescription},
      {"FileVersion", &d.FileVersion},       {"InternalName", &d.InternalName},
      {"LegalCopyright", &d.LegalCopyright}, {"LegalTrademarks", &d.LegalTrademarks},
      {"OriginalFileName", &d.OriginalFileName}, {"ProductName", &d.ProductName},
      {"ProductVersion", &d.ProductVersion}, {"Comments", &d.Comments},
      {"PrivateBuild", &d.PrivateBuild},     {"SpecialBuild", &d.SpecialBuild}};
  for (qsizetype i = 0; i + 1 < b.pairs.size(); i += 2)
    for (auto [key, field] : fields)
      if (b.pairs[i] == QLatin1String(key)) *field = b.pairs[i + 1];
  return d;
}

}  // namespace

TEXEVersionData versionInfoFromImage(QByteArrayView image) { return textsOf(readBlock(image, {})); }

FixedVersion fixedVersionFromImage(QByteArrayView image) { return readBlock(image, {}).fixed; }

TEXEVersionData ReadVersionInfo(const QString& filePath) {
  return withProgramFile(filePath, [&](QByteArrayView image) { return textsOf(readBlock(image, filePath)); });
}

FixedVersion ReadFixedVersion(const QString& filePath) {
  return withProgramFile(filePath, [&](QByteArrayView image) { return readBlock(image, filePath).fixed; });
}

QString formatVersionText(const FixedVersion& v) {
  return QStringLiteral("%1.%2.%3 Rev %4").arg(v.major).arg(v.minor).arg(v.release).arg(v.build);
}

}  // namespace qvo
