// The font of text shown in columns is fixed-pitch as the machine resolves it,
// whatever the desktop's "monospace" turns out to be: a system fixed font that
// is really proportional (as Noto Sans Mono is reported, declaring no spacing)
// or not installed at all is passed over for an installed fixed-pitch family.
#include "testmain.h"

#include "platform/fixedfont.h"

#include <QFontDatabase>
#include <QFontInfo>

class FixedFontTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // scripts/deps.sh installs both; without them the rows below say nothing.
    const QStringList families = QFontDatabase::families();
    QVERIFY2(families.contains(QStringLiteral("DejaVu Sans Mono")), "DejaVu Sans Mono is not installed");
    QVERIFY2(families.contains(QStringLiteral("DejaVu Sans")), "DejaVu Sans is not installed");
    QVERIFY(!QFontInfo(QFont(QStringLiteral("DejaVu Sans"))).fixedPitch());
  }

  void chosenFontIsFixedPitch_data() {
    QTest::addColumn<QString>("systemFamily");
    QTest::addColumn<bool>("kept");  // the system's font is the one used
    QTest::newRow("system font fixed-pitch") << "DejaVu Sans Mono" << true;
    QTest::newRow("system font proportional") << "DejaVu Sans" << false;
    QTest::newRow("system font not installed") << "Quarvo No Such Family" << false;
  }
  void chosenFontIsFixedPitch() {
    QFETCH(QString, systemFamily);
    QFETCH(bool, kept);
    QFont system(systemFamily);
    system.setPointSizeF(11.5);
    const QFont chosen = qvo::fixedPitchFont(system);
    const QFontInfo shown(chosen);
    QVERIFY2(shown.fixedPitch(), qPrintable(QStringLiteral("resolved to %1").arg(shown.family())));
    QCOMPARE(chosen.pointSizeF(), 11.5);
    if (kept) QCOMPARE(chosen, system);
    else QVERIFY(shown.family() != QFontInfo(system).family());
  }

  void theProgramsChoiceIsFixedPitch() {
    QVERIFY(QFontInfo(qvo::fixedPitchFont()).fixedPitch());
    // The system's fixed font is kept where it really is one.
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (QFontInfo(system).fixedPitch()) QCOMPARE(qvo::fixedPitchFont(), system);
  }
};

QVO_TEST_MAIN(FixedFontTest)
#include "tst_fixedfont.moc"
