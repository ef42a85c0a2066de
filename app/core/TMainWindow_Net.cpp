// The network-settings command. It reaches every unit on the segment and the unit takes the
// addresses as given, so only a plain serial number and dotted quads go out.
#include "app/core/TMainWindow.h"
#include "app/core/net/CThunderboltIF.h"
#include "app/core/net/CUdpBroadcast.h"

namespace {

constexpr size_t MAX_SERIAL_LENGTH = 16;  // the longest key a discovery reply carries

bool IsSerialText(const std::wstring& serial)
{
    if (serial.empty() || serial.size() > MAX_SERIAL_LENGTH)
        return false;
    for (wchar_t c : serial) {
        const bool bOk =
            (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'-';
        if (!bOk)
            return false;
    }
    return true;
}

// Four decimal fields of 1 to 3 digits, each at most 255. Empty means "not given" (the unit
// ignores the addresses while DHCP is on) and gives two adjacent quotes.
bool IsDottedQuadOrEmpty(const std::wstring& address)
{
    if (address.empty())
        return true;
    int nFields = 0;
    size_t i = 0;
    while (true) {
        size_t nDigits = 0;
        unsigned nValue = 0;
        while (i < address.size() && address[i] >= L'0' && address[i] <= L'9' && nDigits < 4) {
            nValue = nValue * 10 + static_cast<unsigned>(address[i] - L'0');
            ++nDigits;
            ++i;
        }
        if (nDigits == 0 || nDigits > 3 || nValue > 255)
            return false;
        ++nFields;
        if (i == address.size())
            return nFields == 4;
        if (address[i] != L'.' || nFields == 4)
            return false;
        ++i;
    }
}

}  // namespace

bool TMainWindow::BuildIPConfigMessage(const std::wstring& serial, bool bDhcp, const std::wstring& address,
                                       const std::wstring& mask, const std::wstring& gateway, bool bFlag,
                                       std::string* pBytes)
{
    if (!pBytes || !IsSerialText(serial) || !IsDottedQuadOrEmpty(address) || !IsDottedQuadOrEmpty(mask) ||
        !IsDottedQuadOrEmpty(gateway))
        return false;
    const std::wstring text = L"%eip,'" + serial + L"'," + (bDhcp ? L"1" : L"0") + L",'" + address + L"','" +
                              mask + L"','" + gateway + L"'," + (bFlag ? L"1" : L"0") + L"\r";
    // Every character left is ASCII, so the low 8 bits are the character itself.
    std::string bytes;
    bytes.reserve(text.size());
    for (wchar_t c : text)
        bytes.push_back(static_cast<char>(static_cast<unsigned>(c) & 0xFF));
    *pBytes = std::move(bytes);
    return true;
}

tVlResult TMainWindow::BroadcastIPConfig(std::wstring serial, bool bDhcp, std::wstring address,
                                         std::wstring mask, std::wstring gateway, bool bFlag)
{
    std::string bytes;
    try {
        if (!BuildIPConfigMessage(serial, bDhcp, address, mask, gateway, bFlag, &bytes))
            return VL_E_INVALIDARG;
    } catch (...) {
        return VL_E_FAIL;
    }
    // Not to Thunderbolt units: the command is for units on a network segment.
    CUdpBroadcast::Send(bytes.data(), bytes.size(), m_Env.net.nQueryPort, m_Env.net);
    return VL_OK;
}

void UseThunderboltClient(SMainWindowEnv& env)
{
    if (!GetThunderboltClient())
        return;
    const uint32_t nQueryPort = env.net.nQueryPort;
    env.fnThunderboltBroadcast = [nQueryPort] { BroadcastThunderboltUDP("?edev\r", nQueryPort); };
    env.fnThunderboltLookup = LookUpThunderbolt;
}
