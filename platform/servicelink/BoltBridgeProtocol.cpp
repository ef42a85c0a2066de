/*
 * Turns the BoltBridge calls into link messages and back. Each proxy method builds an SLinkMessage
 * and sends it; every message except start and stop begins with the device UID and adds the
 * remaining arguments in the order that the matching signature string lists them. On the receiving
 * side, CServiceLink decodes each message against one of the signature tables here, and a
 * dispatcher reads the same argument positions back into a call on the real object. A signature,
 * its proxy's argument order and its dispatcher's indexes have to change together.
 */
#include "platform/servicelink/BoltBridgeProtocol.h"

#include "platform/servicelink/CServiceLink.h"

namespace {

SLinkMessage Message(uint16_t nMethod, const std::string& sUid)
{
    SLinkMessage msg;
    msg.m_nMethod = nMethod;
    msg.m_vArgs.push_back(sUid);
    return msg;
}

std::string Bytes(const uint8_t* pData, size_t nSize)
{
    // A null pointer gives an empty argument whatever nSize is, so the frame still carries a
    // zero-length bytes argument.
    return pData ? std::string(reinterpret_cast<const char*>(pData), nSize) : std::string();
}

const uint8_t* Data(const std::string& s)
{
    // The pointer is valid only while the string lives. The dispatchers pass it into calls that
    // run while msg is still held.
    return reinterpret_cast<const uint8_t*>(s.data());
}

}  // namespace

const char* BoltBridgeServiceSignature(uint16_t nMethod)
{
    switch (nMethod) {
    // The letters line up with the order in which writeUnconfirmedPackageForDevice adds its
    // arguments: the UID, then the port number, then the bytes.
    case kBBSWriteUnconfirmed: return "TUB";
    case kBBSOpenConfirmed: return "T";
    case kBBSCloseConfirmed: return "T";
    case kBBSWriteConfirmed: return "TB";
    // Start and stop carry no arguments; an empty signature, unlike null, still names a known
    // method.
    case kBBSStart: return "";
    case kBBSStop: return "";
    // Null is returned for any method number missing from this table.
    default: return nullptr;
    }
}

const char* BBSListenerSignature(uint16_t nMethod)
{
    switch (nMethod) {
    case kBBLDeviceAdded: return "TT";
    case kBBLDeviceRemoved: return "T";
    // Here the bytes come before the port, the reverse of the service's "TUB".
    case kBBLReceivedUnconfirmed: return "TBU";
    case kBBLReceivedConfirmed: return "TB";
    default: return nullptr;
    }
}

void DispatchToService(const SLinkMessage& msg, BoltBridgeServiceProtocol& service)
{
    // The arguments are indexed without checks, because the decoder has already matched the
    // message against the signature above.
    const auto& a = msg.m_vArgs;
    switch (msg.m_nMethod) {
    case kBBSWriteUnconfirmed:
        // Argument 1 is read back as a number through Number, and argument 2 holds the raw bytes.
        service.writeUnconfirmedPackageForDevice(a[0], msg.Number(1), Data(a[2]), a[2].size());
        break;
    case kBBSOpenConfirmed: service.openConfirmedConnectionForDevice(a[0]); break;
    case kBBSCloseConfirmed: service.closeConfirmedConnectionForDevice(a[0]); break;
    case kBBSWriteConfirmed: service.writeConfirmedPackageForDevice(a[0], Data(a[1]), a[1].size()); break;
    // The booster block does not cross the link, so the service receives an empty function of its
    // own.
    case kBBSStart: service.startWithQosBooster([] {}); break;
    case kBBSStop: service.stop(); break;
    default: break;
    }
}

void DispatchToListener(const SLinkMessage& msg, BBSListener& listener)
{
    const auto& a = msg.m_vArgs;
    switch (msg.m_nMethod) {
    case kBBLDeviceAdded: listener.deviceAddedWithDeviceUid(a[0], a[1]); break;
    case kBBLDeviceRemoved: listener.deviceRemovedWithDeviceUid(a[0]); break;
    case kBBLReceivedUnconfirmed:
        // The port is argument 2 here, after the bytes.
        listener.receivedUnconfirmedPackageData(a[0], Data(a[1]), a[1].size(), msg.Number(2));
        break;
    case kBBLReceivedConfirmed: listener.receivedConfirmedPackageData(a[0], Data(a[1]), a[1].size()); break;
    default: break;
    }
}

void CServiceProxy::writeUnconfirmedPackageForDevice(const std::string& sUid, uint32_t nPort,
                                                     const uint8_t* pData, size_t nSize)
{
    SLinkMessage msg = Message(kBBSWriteUnconfirmed, sUid);
    // The number is added after the UID and before the bytes, matching "TUB".
    msg.AddNumber(nPort);
    msg.m_vArgs.push_back(Bytes(pData, nSize));
    // The result of Send is not used; if the link has ended, the call is dropped.
    m_Link.Send(msg);
}

void CServiceProxy::openConfirmedConnectionForDevice(const std::string& sUid)
{
    m_Link.Send(Message(kBBSOpenConfirmed, sUid));
}

void CServiceProxy::closeConfirmedConnectionForDevice(const std::string& sUid)
{
    m_Link.Send(Message(kBBSCloseConfirmed, sUid));
}

void CServiceProxy::writeConfirmedPackageForDevice(const std::string& sUid, const uint8_t* pData,
                                                   size_t nSize)
{
    SLinkMessage msg = Message(kBBSWriteConfirmed, sUid);
    msg.m_vArgs.push_back(Bytes(pData, nSize));
    m_Link.Send(msg);
}

void CServiceProxy::startWithQosBooster(std::function<void()>)
{
    // Only the method number goes out; the block passed in is not used.
    SLinkMessage msg;
    msg.m_nMethod = kBBSStart;
    m_Link.Send(msg);
}

void CServiceProxy::stop()
{
    SLinkMessage msg;
    msg.m_nMethod = kBBSStop;
    m_Link.Send(msg);
}

void CListenerProxy::deviceAddedWithDeviceUid(const std::string& sUid, const std::string& sPciDebug)
{
    SLinkMessage msg = Message(kBBLDeviceAdded, sUid);
    msg.m_vArgs.push_back(sPciDebug);
    m_Link.Send(msg);
}

void CListenerProxy::deviceRemovedWithDeviceUid(const std::string& sUid)
{
    m_Link.Send(Message(kBBLDeviceRemoved, sUid));
}

void CListenerProxy::receivedUnconfirmedPackageData(const std::string& sUid, const uint8_t* pData,
                                                    size_t nSize, uint32_t nPort)
{
    SLinkMessage msg = Message(kBBLReceivedUnconfirmed, sUid);
    msg.m_vArgs.push_back(Bytes(pData, nSize));
    // The number is added after the bytes, matching "TBU".
    msg.AddNumber(nPort);
    m_Link.Send(msg);
}

void CListenerProxy::receivedConfirmedPackageData(const std::string& sUid, const uint8_t* pData, size_t nSize)
{
    SLinkMessage msg = Message(kBBLReceivedConfirmed, sUid);
    msg.m_vArgs.push_back(Bytes(pData, nSize));
    m_Link.Send(msg);
}
