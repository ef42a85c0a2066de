/*
 * Turns unconfirmed packages into port datagrams and back without keeping state. Each received
 * package goes straight to the callback, and each send builds one package for the writer.
 */
#include "bridge/stream/BBSUnconfirmedPackageStream.h"

#include "platform/log/VlSysLog.h"

BBSUnconfirmedPackageStream::BBSUnconfirmedPackageStream(tCallback callback, tWriter writer)
    : m_Callback(std::move(callback)), m_Writer(std::move(writer))
{}

void BBSUnconfirmedPackageStream::receiveRawPackageData(const SDataPackage& pkg)
{
    // Other package types and malformed packages are dropped without a log.
    if (pkg.Type() != kPackageUnconfirmed || !IsPackageWellFormed(pkg))
        return;
    m_Callback(pkg.Port(), pkg.Payload(), pkg.PayloadLength());
}

void BBSUnconfirmedPackageStream::sendRawPackageForPortNumber(uint32_t nPort, const uint8_t* pPayload,
                                                              size_t nSize)
{
    // A null payload sends an empty package to the port.
    if (pPayload == nullptr)
        nSize = 0;
    if (nSize > kPackageMaxPayload) {
        VlSysLog(kVlLogError, "Unconfirmed package of %zu bytes to port %u is over %zu bytes, not sent",
                 nSize, nPort & 0xFFFF, kPackageMaxPayload);
        return;
    }
    // Built fresh per call; nothing outlives the writer call.
    SDataPackage pkg;
    BuildUnconfirmedPackage(pkg, nPort, pPayload, nSize);
    m_Writer(pkg);
}
