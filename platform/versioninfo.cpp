#include "platform/versioninfo.h"

#include <QFile>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <elf.h>

namespace qvo {

namespace {

constexpr char kSection[] = ".qvo_version";
constexpr char kMagic[] = "QVOVERSION1";

[[noreturn]] void fail(const QString& message) { throw VersionError(message.toStdString()); }

template <typename T>
T readAt(const QByteArray& data, quint64 offset) {
  T v;
  if (offset + sizeof(T) > quint64(data.size())) fail(QStringLiteral("The image file is invalid."));
  std::memcpy(&v, data.constData() + offset, sizeof(T));
  return v;
}

// The raw bytes of the version section of an ELF64 file.
QByteArray versionSection(const QString& filePath) {
  QFile f(filePath);
  if (!f.open(QIODevice::ReadOnly)) fail(f.errorString());
  const QByteArray data = f.readAll();
  if (data.size() < qsizetype(sizeof(Elf64_Ehdr)) || std::memcmp(data.constData(), ELFMAG, SELFMAG) != 0 ||
      data[EI_CLASS] != ELFCLASS64)
    fail(QStringLiteral("The file is not a program file: %1").arg(filePath));
  const auto eh = readAt<Elf64_Ehdr>(data, 0);
  if (eh.e_shoff == 0 || eh.e_shstrndx == SHN_UNDEF)
    fail(QStringLiteral("The specified resource type cannot be found in the image file."));
  const auto names = readAt<Elf64_Shdr>(data, eh.e_shoff + quint64(eh.e_shstrndx) * eh.e_shentsize);
  for (int i = 0; i < eh.e_shnum; ++i) {
    const auto sh = readAt<Elf64_Shdr>(data, eh.e_shoff + quint64(i) * eh.e_shentsize);
    const quint64 nameAt = names.sh_offset + sh.sh_name;
    if (nameAt + sizeof kSection > quint64(data.size())) continue;
    if (std::memcmp(data.constData() + nameAt, kSection, sizeof kSection) != 0) continue;
    if (sh.sh_offset + sh.sh_size > quint64(data.size())) fail(QStringLiteral("The image file is invalid."));
    return data.mid(qsizetype(sh.sh_offset), qsizetype(sh.sh_size));
  }
  fail(QStringLiteral("The specified resource type cannot be found in the image file."));
}

struct Block {
  FixedVersion fixed;
  QStringList pairs;  // key, value, key, value...
};

Block readBlock(const QString& filePath) {
  const QByteArray raw = versionSection(filePath);
  QList<QByteArray> parts = raw.split('\0');
  if (parts.size() < 2 || parts[0] != kMagic)
    fail(QStringLiteral("The specified resource type cannot be found in the image file."));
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

}  // namespace

TEXEVersionData ReadVersionInfo(const QString& filePath) {
  const Block b = readBlock(filePath);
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

FixedVersion ReadFixedVersion(const QString& filePath) { return readBlock(filePath).fixed; }

QString formatVersionText(const FixedVersion& v) {
  return QStringLiteral("%1.%2.%3 Rev %4").arg(v.major).arg(v.minor).arg(v.release).arg(v.build);
}

}  // namespace qvo
