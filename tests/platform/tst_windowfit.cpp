// Windows open no larger than the free area of the screen they open on, and
// inside it: the rule on rectangles, then real windows against a small screen.
#include "testmain.h"

#include "platform/windowfit.h"

#include <QDialog>
#include <QTest>

using namespace qvo;

class WindowFitTest : public QObject {
  Q_OBJECT

 private slots:
  void fittedGeometry_data() {
    QTest::addColumn<QRect>("wanted");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("fitted");
    const QRect screen(0, 0, 1280, 1000);
    const QMargins titleBar(0, 30, 0, 0);
    const QMargins borders(4, 30, 4, 4);
    QTest::newRow("fits: unchanged") << QRect(100, 100, 900, 600) << titleBar << screen << QRect(100, 100, 900, 600);
    QTest::newRow("fits exactly with its title bar")
        << QRect(0, 30, 1280, 970) << titleBar << screen << QRect(0, 30, 1280, 970);
    QTest::newRow("one pixel too tall") << QRect(0, 30, 1280, 971) << titleBar << screen << QRect(0, 30, 1280, 970);
    QTest::newRow("task preview on a 1000 px screen")
        << QRect(190, 30, 900, 1000) << titleBar << screen << QRect(190, 30, 900, 970);
    QTest::newRow("past the bottom: moved up")
        << QRect(100, 700, 900, 500) << titleBar << screen << QRect(100, 500, 900, 500);
    QTest::newRow("past the right: moved left")
        << QRect(900, 100, 600, 400) << borders << screen << QRect(676, 100, 600, 400);
    QTest::newRow("above and left: moved in")
        << QRect(-50, -20, 300, 200) << borders << screen << QRect(4, 30, 300, 200);
    QTest::newRow("too wide and too tall") << QRect(0, 0, 2000, 1500) << borders << screen
                                           << QRect(4, 30, 1272, 966);
    QTest::newRow("panel on top, small screen")
        << QRect(0, 0, 900, 1000) << titleBar << QRect(0, 32, 800, 568) << QRect(0, 62, 800, 538);
    QTest::newRow("second screen on the right")
        << QRect(1300, 10, 900, 1000) << titleBar << QRect(1280, 0, 1024, 768) << QRect(1300, 30, 900, 738);
    QTest::newRow("no free area: unchanged") << QRect(10, 10, 300, 200) << titleBar << QRect() << QRect(10, 10, 300, 200);
  }
  void fittedGeometry() {
    QFETCH(QRect, wanted);
    QFETCH(QMargins, frame);
    QFETCH(QRect, available);
    QFETCH(QRect, fitted);
    QCOMPARE(qvo::fittedGeometry(wanted, frame, available), fitted);
  }

  // A real window given a small screen's free area: it shrinks and moves in,
  // its least size giving way; one that fits is left alone.
  void fitToScreen_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<bool>("changed");
    QTest::newRow("preview 900 x 1000 on 1024 x 768") << QSize(900, 1000) << QSize() << QRect(0, 0, 1024, 768) << true;
    QTest::newRow("least size taller than the screen")
        << QSize(640, 700) << QSize(600, 700) << QRect(0, 24, 800, 576) << true;
    QTest::newRow("small window") << QSize(460, 420) << QSize() << QRect(0, 0, 1024, 768) << false;
  }
  void fitToScreen() {
    QFETCH(QSize, size);
    QFETCH(QSize, minimum);
    QFETCH(QRect, available);
    QFETCH(bool, changed);
    QDialog window;
    if (minimum.isValid()) window.setMinimumSize(minimum);
    window.setGeometry(QRect(available.topLeft() + QPoint(40, 60), size));
    const QRect before = window.geometry();
    qvo::fitToScreen(window, available);
    QCOMPARE(window.geometry() != before, changed);
    QVERIFY(window.width() <= available.width());
    QVERIFY(window.height() < available.height());  // room left for a title bar
    QVERIFY(available.contains(window.geometry()));
    QVERIFY(window.minimumHeight() <= window.height());
  }

  // A window nobody placed is only made smaller: the window manager still
  // chooses where it goes.
  void aWindowNobodyPlacedStaysUnplaced() {
    QDialog window;
    window.resize(900, 1000);
    QVERIFY(!window.testAttribute(Qt::WA_Moved));
    qvo::fitToScreen(window, QRect(0, 0, 1024, 768));
    QVERIFY(window.height() < 768);
    QVERIFY(!window.testAttribute(Qt::WA_Moved));
  }
};

QVO_TEST_MAIN(WindowFitTest)
#include "tst_windowfit.moc"
