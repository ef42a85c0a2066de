/*
 * Runs the GUI tests only inside the private namespace, on Qt's offscreen platform unless
 * QT_QPA_PLATFORM already names one.
 */
#include <gtest/gtest.h>
#include <QApplication>

#include "tests/support/TestNetns.h"

int main(int argc, char** argv)
{
    if (!VlTestInPrivateNetns())
        return 2;
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
