#pragma once

#include "KestrelApplication.h"

#include <QTest>

// Tests of the client core run under the client's own application object, so that the
// application-wide error handler is the one under test.
#define KESTREL_CLIENT_TEST_MAIN(TestObject)                                                       \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        KestrelApplication app(argc, argv);                                                        \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
