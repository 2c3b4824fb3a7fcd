// A volume folder verified against its manifest: each kind of damage named
// with its subject and file, the real sha256sum agreeing on the same volume,
// a cancelled run saying what it checked, and a manifest that tries to lead
// the reading out of the volume.
#include "catalogue.h"
#include "testmain.h"
#include "trees.h"

#include "verification/archivemanifest.h"
#include "verification/volumecheck.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <thread>

using namespace qvo;
using namespace qvo::test;

class VolumeCheckTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> dir_;
  QString volume_;  // <tmp>/archive/1003

  QByteArray folder() const { return QFile::encodeName(volume_); }
  QString at(const QString& relative) const { return volume_ + u'/' + relative; }

  // The manifest of the volume as it is now.
  void writeVolumeManifest() {
    const VolumeListing listing = listVolume(folder());
    const ManifestBuild build = hashVolume(folder(), listing, {});
    QVERIFY(build.complete());
    QString problem;
    QVERIFY2(writeManifest(folder(), manifestText(build.entries, {}), true, &problem), qPrintable(problem));
  }

  // What sha256sum -c finds wrong, as relative paths.
  QStringList sha256sumFailures() {
    QProcess tool;
    tool.setWorkingDirectory(volume_);
    tool.start(QStringLiteral("sha256sum"), {QStringLiteral("-c"), QStringLiteral("--quiet"), QStringLiteral("SHA256SUMS")});
    if (!tool.waitForFinished(60000)) return {QStringLiteral("sha256sum did not end")};
    QStringList failed;
    for (const QString& line : QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
      static const QRegularExpression failure(QStringLiteral("^(.*): FAILED( open or read)?$"));
      const QRegularExpressionMatch m = failure.match(line);
      failed << (m.hasMatch() ? m.captured(1) : QStringLiteral("unexpected: ") + line);
    }
    failed.sort();
    return failed;
  }

 private slots:
  void initTestCase() { QVERIFY(dropRootPrivileges()); }
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    volume_ = dir_->path() + QStringLiteral("/archive/1003");
    writeFile(at(QStringLiteral("1003-01/Taxes/a.pdf")), "the tax return of the year");
    writeFile(at(QStringLiteral("1003-01/Taxes/Sub/b.txt")), "a long enough text to be cut");
    writeFile(at(QStringLiteral("1003-02/Car/c.txt")), "the car's papers");
    writeFile(at(QStringLiteral("1003-02/Car/.hidden")), "hidden");
    writeFile(at(QStringLiteral("1003-03/Home/d.txt")), "deed of the house");
    writeFile(at(QStringLiteral("1003-03/Home/same.txt")), "unchanged");
    makeFolder(at(QStringLiteral("1003-04/Empty")));
    // Kept as a link by the copy: what it points to is listed under its own name.
    makeLink(QStringLiteral("../Taxes/a.pdf"), at(QStringLiteral("1003-01/Taxes/Sub/link.pdf")));
  }
  void cleanup() {
    restoreRights(dir_->path());
    dir_.reset();
  }

  void soundVolumeIsSoundForBoth() {
    writeVolumeManifest();
    const VolumeVerification v = verifyVolume(folder(), {});
    QVERIFY(v.sound());
    QCOMPARE(v.filesInManifest, qint64(6));
    QCOMPARE(v.filesChecked, qint64(6));
    QCOMPARE(verificationOutcome(v), QStringLiteral("Sound"));
    QCOMPARE(verificationReport(1003, v), QStringList({QStringLiteral(" Volume 1003 : 6 files checked (102 bytes), all sound.")}));
    QCOMPARE(sha256sumFailures(), QStringList());
  }

  // One byte flipped, one file cut short, one added, one removed, one
  // replaced by another of the same size: exactly those are named.
  void everyKindOfDamageIsNamed() {
    writeVolumeManifest();
    QFile flip(at(QStringLiteral("1003-01/Taxes/a.pdf")));
    QVERIFY(flip.open(QIODevice::ReadWrite));
    QByteArray bytes = flip.readAll();
    bytes[5] = char(bytes[5] ^ 0x01);
    QVERIFY(flip.seek(0));
    QCOMPARE(flip.write(bytes), bytes.size());
    flip.close();
    QVERIFY(QFile::resize(at(QStringLiteral("1003-01/Taxes/Sub/b.txt")), 10));
    writeFile(at(QStringLiteral("1003-02/Car/new.txt")), "added later");
    QVERIFY(QFile::remove(at(QStringLiteral("1003-02/Car/c.txt"))));
    QVERIFY(QFile::remove(at(QStringLiteral("1003-03/Home/d.txt"))));
    writeFile(at(QStringLiteral("1003-03/Home/d.txt")), "deed of the HOUSE");

    const VolumeVerification v = verifyVolume(folder(), {});
    QVERIFY(!v.sound());
    QCOMPARE(verificationOutcome(v), QStringLiteral("Differences"));
    QCOMPARE(v.filesChecked, qint64(5));
    QCOMPARE(verificationReport(1003, v),
             QStringList({"  Changed -> subject 1003-01 : Taxes/Sub/b.txt",
                          "  Changed -> subject 1003-01 : Taxes/a.pdf",
                          "  Missing -> subject 1003-02 : Car/c.txt",
                          "  Not in the manifest -> subject 1003-02 : Car/new.txt",
                          "  Changed -> subject 1003-03 : Home/d.txt",
                          " Volume 1003 : 5 files checked (68 bytes), 5 differences."}));
    // The tool agrees on what no longer matches (it does not look for files
    // beyond the manifest).
    QStringList ours;
    for (const Finding& f : v.findings)
      if (f.kind == FindingKind::Changed || f.kind == FindingKind::Missing) ours << QFile::decodeName(f.path);
    ours.sort();
    QCOMPARE(sha256sumFailures(), ours);
  }

  void unreadableFileIsALineNotTheEnd() {
    writeVolumeManifest();
    setMode(at(QStringLiteral("1003-02/Car/c.txt")), 0);
    const VolumeVerification v = verifyVolume(folder(), {});
    setMode(at(QStringLiteral("1003-02/Car/c.txt")), 0644);
    QCOMPARE(verificationReport(1003, v),
             QStringList({"  Read error -> subject 1003-02 : Car/c.txt (Permission denied)",
                          " Volume 1003 : 5 files checked (86 bytes), 1 differences."}));
  }

  void missingManifestIsSaid() {
    const VolumeVerification v = verifyVolume(folder(), {});
    QVERIFY(!v.manifestFound);
    QCOMPARE(verificationOutcome(v), QStringLiteral("No manifest"));
    QCOMPARE(verificationReport(1003, v), QStringList({" No manifest in volume 1003 ! It can not be verified."}));
  }

  // Lines that lead out of the volume are refused and the files they name
  // never read; a link placed in the archive that leads out is not followed.
  void nothingOutsideTheVolumeIsRead() {
    writeFile(dir_->path() + QStringLiteral("/archive/secret.txt"), "not the volume's");
    makeLink(dir_->path() + QStringLiteral("/archive/secret.txt"), at(QStringLiteral("1003-02/Car/out.txt")));
    const QByteArray digest = sha256Hex("not the volume's");
    const QByteArray text = digest + "  ../secret.txt\n" + digest + "  " + QFile::encodeName(dir_->path()) +
                            "/archive/secret.txt\n" + digest + "  1003-02/Car/out.txt\n" + sha256Hex("hidden") +
                            "  1003-02/Car/.hidden\n";
    QString problem;
    QVERIFY(writeManifest(folder(), text, true, &problem));
    std::atomic<qint64> bytes{0};
    HashOptions options;
    options.bytesDone = &bytes;
    const VolumeVerification v = verifyVolume(folder(), options);
    QCOMPARE(v.refused.size(), size_t(2));
    QCOMPARE(v.refused[0].line, 1);
    QCOMPARE(v.refused[1].line, 2);
    QCOMPARE(v.filesChecked, qint64(1));
    // Only .hidden was read.
    QCOMPARE(bytes.load(), qint64(6));
    const QStringList report = verificationReport(1003, v);
    QVERIFY(report.contains(QStringLiteral("  Read error -> subject 1003-02 : Car/out.txt (leads out of the volume)")));
    QVERIFY(report.contains(QStringLiteral("  Manifest line 1 refused : path leaves the volume")));
    QVERIFY(report.contains(QStringLiteral("  Manifest line 2 refused : path leaves the volume")));
  }

  // A subject emptied from the trash leaves the manifest with its folder;
  // every other line stays as written, the comment and escaped names too.
  void deletedSubjectLeavesTheManifest() {
    writeFile(at(QStringLiteral("1003-02/Car/back\\slash.txt")), "escaped");
    writeFile(at(QStringLiteral("1003-020/Other/o.txt")), "a longer code, not the subject");
    const ManifestBuild build = hashVolume(folder(), listVolume(folder()), {});
    QString problem;
    QVERIFY(writeManifest(folder(), manifestText(build.entries, QStringLiteral("a comment")), true, &problem));
    QVERIFY(QDir(at(QStringLiteral("1003-02"))).removeRecursively());
    QVERIFY(forgetSubjectInManifest(at(QStringLiteral("1003-02")), &problem));
    QFile manifest(at(QStringLiteral("SHA256SUMS")));
    QVERIFY(manifest.open(QIODevice::ReadOnly));
    const QByteArray text = manifest.readAll();
    QVERIFY(text.startsWith("# a comment\n"));
    QVERIFY(!text.contains("1003-02/"));
    QVERIFY(text.contains("  1003-020/Other/o.txt\n"));
    QVERIFY(verifyVolume(folder(), {}).sound());
    QCOMPARE(sha256sumFailures(), QStringList());
    // A volume without a manifest has nothing to forget.
    QVERIFY(QFile::remove(at(QStringLiteral("SHA256SUMS"))));
    QVERIFY(forgetSubjectInManifest(at(QStringLiteral("1003-01")), &problem));
    QVERIFY(!QFileInfo::exists(at(QStringLiteral("SHA256SUMS"))));
  }

  // Cancelled while reading: it says how many files it checked of how many,
  // and names nothing it did not read as changed or missing.
  void cancelledRunSaysWhatItChecked() {
    const QByteArray block(1 << 20, 'x');
    for (int i = 0; i < 40; ++i) writeFile(at(QStringLiteral("1003-05/Big/f%1.bin").arg(i, 2, 10, QLatin1Char('0'))), block);
    writeVolumeManifest();
    std::atomic<qint64> bytes{0};
    std::atomic<bool> cancel{false};
    HashOptions options;
    options.bytesDone = &bytes;
    options.cancel = &cancel;
    options.threads = 1;
    std::thread canceller([&] {
      while (bytes.load() < 3 * (1 << 20)) std::this_thread::yield();
      cancel.store(true);
    });
    const VolumeVerification v = verifyVolume(folder(), options);
    canceller.join();
    QVERIFY(v.cancelled);
    QCOMPARE(verificationOutcome(v), QStringLiteral("Cancelled"));
    QVERIFY(v.filesChecked >= 3);
    QVERIFY(v.filesChecked < 46);
    QVERIFY(v.findings.empty());
    QCOMPARE(verificationReport(1003, v),
             QStringList({QStringLiteral(" Volume 1003 : cancelled, %1 files checked (%2 bytes) of 46 in the manifest.")
                              .arg(v.filesChecked)
                              .arg(QLocale().toString(v.bytesChecked))}));
  }
};

QVO_TEST_MAIN(VolumeCheckTest)
#include "tst_volumecheck.moc"
