// Fuzz target for the version-block reader: any bytes as a program image.
// The reader may refuse them (VersionError) but must never read outside them,
// loop without end or fail in any other way.
#include "platform/versioninfo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The view does not copy: the sanitizer sees the fuzzer's own buffer, sized
  // exactly, so a read one byte past it is reported.
  const QByteArrayView image(reinterpret_cast<const char*>(data), qsizetype(size));
  try {
    (void)qvo::versionInfoFromImage(image);
    (void)qvo::fixedVersionFromImage(image);
  } catch (const qvo::VersionError&) {
  }
  return 0;
}
