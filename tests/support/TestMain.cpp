#include <gtest/gtest.h>
#include <QCoreApplication>

#include "platform/serialports/CFakeSerialPortSource.h"
#include "tests/support/TestNetns.h"

int main(int argc, char** argv)
{
    if (!VlTestInPrivateNetns())
        return 2;
    // The machine's own serial ports stay out of every test; tests plug their ports in.
    SetSerialPortSourceFactory([] {
        return std::make_unique<CFakeSerialPortSource>(std::make_shared<CFakeSerialPortSource::SShared>());
    });
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
