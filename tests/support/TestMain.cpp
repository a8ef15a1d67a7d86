#include "tests/support/PgSuiteDatabase.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

// Every test binary runs on Qt's offscreen platform unless told otherwise, so that test
// discovery at build time and CI runs work without a display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The test server's storekeepers sign in with a password (the test logins share one); the
    // processes a test starts (the tool, the host, the workers) inherit it.
    if (!qEnvironmentVariableIsEmpty("TAVRO_TEST_PG") && qEnvironmentVariableIsEmpty("PGPASSWORD"))
        qputenv("PGPASSWORD", suite_test::kTestLoginPassword);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
