#pragma once

#include <QApplication>
#include <QTest>

// Tests that show mail pages: the web view needs its context sharing set before the
// application exists, and its sandbox cannot run as root, as the tests may.
#define KESTREL_WEB_VIEW_TEST_MAIN(TestObject)                                                     \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");                                               \
        if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))                             \
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");                                \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                \
        QApplication app(argc, argv);                                                              \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
