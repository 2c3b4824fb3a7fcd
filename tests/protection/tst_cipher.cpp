// The old program's fixed-key cipher, kept to read what its catalogues hold:
// byte by byte with the key's characters in turn, modulo 256. Every
// character survives a round trip; the old program's own stored texts read
// back as it wrote them.
#include "legacyforms.h"

#include "protection/cipher.h"

#include <QtTest>

using namespace qvo;

class CipherTest : public QObject {
  Q_OBJECT

 private slots:
  void keyIsTheSettingsDefault() { QCOMPARE(cipherKey(), QStringLiteral("QW7TH04ZN352Y619")); }

  void enciphersByteByByteWithTheKeyInTurn() {
    // 'A' + 'Q', 'B' + 'W', 'C' + '7'.
    const QChar expected[] = {QChar(0x92), QChar(0x99), QChar(0x7A)};
    QCOMPARE(EncipherText(QStringLiteral("ABC")), QString(expected, 3));
    // Past 255 the sum wraps round: 0xFF as the 17th byte meets 'Q' again.
    const QString seventeen = QStringLiteral("0123456789abcdef") + QChar(0x7F);
    const QString out = EncipherText(seventeen);
    QCOMPARE(out.size(), 17);
    QCOMPARE(out[16].unicode(), char16_t((0x7F + 'Q') % 256));
    QCOMPARE(EncipherText(QString()), QString());
    QCOMPARE(DecipherText(QString()), QString());
  }

  void everyCharacterSurvivesARoundTrip_data() {
    QTest::addColumn<QString>("text");
    // Each of the 256 first characters alone, at every position of the key.
    for (int c = 0; c < 256; ++c) {
      QString text;
      for (int pos = 0; pos < 16; ++pos) text += QChar(char16_t(c));
      QTest::addRow("U+%04X", c) << text;
    }
    QTest::newRow("greek and japanese") << QStringLiteral("Ωμέγα 日本語 ключ");
    QTest::newRow("outside the basic plane") << QStringLiteral("🙂 𝄞 end");
    QTest::newRow("line breaks") << QStringLiteral("line 1\r\nline 2\nline 3");
  }
  void everyCharacterSurvivesARoundTrip() {
    QFETCH(QString, text);
    const QString stored = EncipherText(text);
    // One stored character per byte, none above U+00FF.
    QCOMPARE(stored.size(), text.toUtf8().size());
    for (QChar c : stored) QVERIFY(c.unicode() <= 0xFF);
    QCOMPARE(DecipherText(stored), text);
  }

  void allCharactersAtOnce() {
    QString text;
    for (int c = 0; c < 256; ++c) text += QChar(char16_t(c));
    text += QStringLiteral("Ωμέγα 日本語 🙂");
    QCOMPARE(DecipherText(EncipherText(text)), text);
  }

  void readsTheOldProgramsStoredTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QStringLiteral("Account 0042-17 PIN 9921");
    QTest::newRow("accents and euro") << QStringLiteral("Clé du coffre : 12€ – «ouvert»");
    QTest::newRow("starting with a byte that enciphers to NUL") << QStringLiteral("¯ macron first");
  }
  void readsTheOldProgramsStoredTexts() {
    QFETCH(QString, text);
    QCOMPARE(DecipherText(test::oldProgramCipher(test::cp1252Bytes(text))), text);
  }

  void readsEveryByteTheOldProgramCouldStore() {
    // Code-page bytes 0 to 255 (undefined ones as the system mapped them).
    QByteArray bytes;
    for (int b = 0; b < 256; ++b) bytes += char(b);
    QCOMPARE(DecipherText(test::oldProgramCipher(bytes)), test::cp1252Text(bytes));
  }

  void anotherKeyGivesAnotherText() {
    const QString text = QStringLiteral("same text");
    QVERIFY(EncipherText(text, QStringLiteral("OTHERKEY")) != EncipherText(text));
    QCOMPARE(DecipherText(EncipherText(text, QStringLiteral("OTHERKEY")), QStringLiteral("OTHERKEY")), text);
  }
};

QTEST_APPLESS_MAIN(CipherTest)
#include "tst_cipher.moc"
