#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

// Every test binary runs on Qt's offscreen platform unless told otherwise, so that test
// discovery at build time and CI runs work without a display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
