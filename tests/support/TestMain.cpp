#include <gtest/gtest.h>
#include <QCoreApplication>

#include "tests/support/TestNetns.h"

int main(int argc, char** argv)
{
    if (!VlTestInPrivateNetns())
        return 2;
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
