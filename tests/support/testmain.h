// QTEST_MAIN for tests of windows: the program's own application object, so
// failures escaping a handler are reported as in the program.
#pragma once

#include "platform/application.h"

#include <QtTest>

#define QVO_TEST_MAIN(TestObject)                   \
  int main(int argc, char* argv[]) {                \
    qvo::Application app(argc, argv);               \
    app.setAttribute(Qt::AA_Use96Dpi, true);        \
    TestObject tc;                                  \
    QTEST_SET_MAIN_SOURCE_PATH                      \
    return QTest::qExec(&tc, argc, argv);           \
  }
