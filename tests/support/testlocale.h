// Tests that also run under another locale (LC_ALL set by their CTest entry)
// prove that the locale really took: a locale missing from the machine would
// leave the C locale in place and the run would prove nothing.
#pragma once

#include <QtTest>
#include <clocale>

namespace qvo::test {

// Call from initTestCase(): the C library's locale is the one QVO_TEST_LOCALE
// names, when it names one.
inline void requireTestLocale() {
  const QByteArray wanted = qgetenv("QVO_TEST_LOCALE");
  if (wanted.isEmpty()) return;
  const char* current = std::setlocale(LC_NUMERIC, nullptr);
  QVERIFY2(current != nullptr && wanted == current,
           qPrintable(QStringLiteral("locale %1 is not installed (scripts/deps.sh --test makes it)").arg(QString::fromLatin1(wanted))));
}

}  // namespace qvo::test
