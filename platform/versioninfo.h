// The version block embedded in each program file, and reading it back.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <stdexcept>

namespace qvo {

struct TEXEVersionData {
  QString CompanyName;
  QString FileDescription;
  QString FileVersion;
  QString InternalName;
  QString LegalCopyright;
  QString LegalTrademarks;
  QString OriginalFileName;
  QString ProductName;
  QString ProductVersion;
  QString Comments;
  QString PrivateBuild;
  QString SpecialBuild;
};

struct FixedVersion {
  int major = 0, minor = 0, release = 0, build = 0;
};

class VersionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the version block of a program file; throws VersionError with the
// system's message when the file has none or cannot be read.
TEXEVersionData ReadVersionInfo(const QString& filePath);
FixedVersion ReadFixedVersion(const QString& filePath);

// The same from the bytes of a program file already in memory. Any bytes may be
// given: a damaged or hostile image gives VersionError, never a read outside it.
TEXEVersionData versionInfoFromImage(QByteArrayView image);
FixedVersion fixedVersionFromImage(QByteArrayView image);

// "1.2.0 Rev 1" for version 1.2.0.1.
QString formatVersionText(const FixedVersion& v);

}  // namespace qvo
