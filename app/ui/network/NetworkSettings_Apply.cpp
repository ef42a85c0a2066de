// The network settings dialog's address conversions, input check and Apply.
#include <cstdio>

#include <QComboBox>
#include <QLineEdit>

#include "app/core/settings/SUnitInfo.h"
#include "app/ui/network/NetworkSettings.h"
#include "app/ui/services/IVlUiServices.h"
#include "app/ui/services/StringBridges.h"
#include "shared/VlParamWrite.h"
#include "shared/vocab/VlParamIds.h"

namespace {

const QString kTitle = QStringLiteral("Velmar");
const char* const kNoDhcpChoice = "Please select either DHCP or manually configured IP address.";
const char* const kNotFourNumbers =
    "The IP address must consist of 4 numbers from 0 to 255, separated by periods.";
const char* const kFirstQuad =
    "The first quad of the value entered is out of range and cannot be used as the address for the unit.";
const char* const kBadMask = "The entered subnet mask is invalid.";
const char* const kBadCombination = "The entered IP address and subnet mask combination is invalid.";
// Word for word as the unit's users know it, typo included.
const char* const kNameTooLong =
    "The Dante name entered is too long. Dante names are limited to 30 charaters.";
const char* const kNameFirstLetter = "Dante names must start with a letter.";
const char* const kNameCharacter =
    "Invalid character entered in the Dante name.\r\nOnly letters (a, b..z, A, B..Z), digts (0, 1..9) and "
    "hyphens (-) are allowed.";
const char* const kRestartQuestion =
    "The unit has to be restarted for the changes in network settings to take effect.\r\nDo you want to "
    "restart now?";
const char* const kBroadcastRefused =
    "The network settings cannot be sent: the unit's serial number or an address holds characters that a "
    "network unit does not accept.";

// ValidateDanteName compares the QString length against this, so 30 characters pass and 31 are
// refused.
constexpr uint32_t kMaxNameLength = 30;

// The four numbers of an address text; false when it is none.
bool ParseAddress(const QString& text, unsigned (&quad)[4])
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() > 15)
        return false;
    char rest[16] = {};
    if (std::sscanf(utf8.constData(), "%u.%u.%u.%u%15s", &quad[0], &quad[1], &quad[2], &quad[3], rest) != 4)
        return false;
    for (unsigned q : quad)
        if (q > 255)
            return false;
    return true;
}

bool IsLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Gateway and DNS fields: empty, or a valid address.
bool OptionalAddressValid(const QLineEdit* pField)
{
    unsigned quad[4];
    // A field holding only spaces counts as empty and passes.
    return pField->text().trimmed().isEmpty() || ParseAddress(pField->text(), quad);
}

// The message names the field first: the alert hides which field the focus moved to.
bool Fail(QString* pMessage, const QString& where, const char* pcField, const char* pcText, QWidget* pFocus)
{
    *pMessage = QStringLiteral("%1, %2:\n%3").arg(where, QLatin1String(pcField), QString::fromUtf8(pcText));
    // Returns false so that every check can end with return Fail(...); the message reads, for
    // example, "Main CPU port, subnet mask:" with the text on the next line.
    pFocus->setFocus();
    return false;
}

}  // namespace

uint32_t String2IP(const QString& text)
{
    unsigned quad[4];
    if (!ParseAddress(text, quad))
        return 0;
    return (quad[0] << 24) | (quad[1] << 16) | (quad[2] << 8) | quad[3];
}

std::wstring String2IPVlString(const QString& text)
{
    unsigned quad[4] = {0, 0, 0, 0};
    if (!ParseAddress(text, quad))
        quad[0] = quad[1] = quad[2] = quad[3] = 0;
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%u.%u.%u.%u", quad[0], quad[1], quad[2], quad[3]);
    // Each char is widened on its own, which works because the buffer holds only digits and
    // periods.
    return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}

// ---------------------------------------------------------------------------------------------

// Both sides are compared normalised, so an empty text and 0.0.0.0, or 010.1.1.1 and 10.1.1.1,
// count as the same address (the copies of an interface never shown hold the unit's raw texts).
bool NetworkSettings::PortDiffers(IVlParams* pParams, uint32_t channel, bool bDhcp,
                                  std::initializer_list<std::pair<uint32_t, const std::wstring*>> texts)
{
    // The DHCP flag is stored as a float and counts as on above 0.5; a value that cannot be read
    // is not a difference.
    float value = 0.0f;
    if (ReadValue(pParams, kPidDhcpEnable, channel, &value) && (value > 0.5f) != bDhcp)
        return true;
    // Returns at the first differing address; an unreadable parameter is skipped, so a port whose
    // values cannot be read counts as unchanged.
    for (const auto& [id, pCopy] : texts) {
        std::wstring text;
        if (ReadText(pParams, id, channel, &text) &&
            String2IPVlString(VlString2QString(text)) != String2IPVlString(VlString2QString(*pCopy)))
            return true;
    }
    return false;
}

bool NetworkSettings::ValidatePort(const SPortCtrls& port, const QString& where, QString* pMessage)
{
    // Index 1 is DHCP (ApplySettings reads it so) and 0 the manual setting; -1 means nothing is
    // selected, and any index but 0 needs no addresses.
    const int choice = port.pDhcp->currentIndex();
    if (choice < 0)
        return Fail(pMessage, where, "configuration", kNoDhcpChoice, port.pDhcp);
    if (choice != 0)
        return true;
    const uint32_t a = String2IP(port.pIpAdd->text());
    if (a == 0)
        return Fail(pMessage, where, "IP address", kNotFourNumbers, port.pIpAdd);
    if (a < 0x01000000u || a >= 0xE0000000u || (a >> 24) == 127)
        return Fail(pMessage, where, "IP address", kFirstQuad, port.pIpAdd);
    const uint32_t m = String2IP(port.pMask->text());
    // One to 31 one-bits from the top, then only zeros.
    const uint32_t hostBits = ~m;
    if (m == 0 || hostBits == 0 || (hostBits & (hostBits + 1)) != 0)
        return Fail(pMessage, where, "subnet mask", kBadMask, port.pMask);
    if ((a & m) == 0 || (a & ~m) == 0 || (a & ~m) == ~m)
        return Fail(pMessage, where, "IP address", kBadCombination, port.pIpAdd);
    if (!OptionalAddressValid(port.pGate))
        return Fail(pMessage, where, "gateway", kNotFourNumbers, port.pGate);
    // Only Dante ports pass a DNS field; the main CPU port passes null.
    if (port.pDns && !OptionalAddressValid(port.pDns))
        return Fail(pMessage, where, "DNS server", kNotFourNumbers, port.pDns);
    return true;
}

bool NetworkSettings::ValidateDanteName(const QString& where, QString* pMessage)
{
    const QString name = m_pDanteName->text();
    // Length is tested after the first-letter rule, so a 40-character name starting with a digit
    // reports the first-letter message.
    const char* pcTooLong = name.size() > static_cast<qsizetype>(kMaxNameLength) ? kNameTooLong : nullptr;
    if (name.isEmpty() || !IsLetter(name.front()))
        return Fail(pMessage, where, "Dante name", kNameFirstLetter, m_pDanteName);
    if (pcTooLong)
        return Fail(pMessage, where, "Dante name", pcTooLong, m_pDanteName);
    // Only ASCII letters, digits and hyphens pass: "Stage-2" passes, "Stage 2" fails.
    for (QChar c : name)
        if (!IsLetter(c) && !IsDigit(c) && c != QLatin1Char('-'))
            return Fail(pMessage, where, "Dante name", kNameCharacter, m_pDanteName);
    return true;
}

bool NetworkSettings::ShownPortEdited(uint32_t port) const
{
    // The copies hold two ports per listed interface, so interface 1's secondary port is entry 3.
    const uint32_t j = 2 * m_iSelDnt + port;
    const SPortCtrls ctrls =
        port == 0
            ? SPortCtrls{m_pDantePriDhcp, m_pDantePriIpAdd, m_pDantePriMask, m_pDantePriGate, m_pDantePriDns}
            : SPortCtrls{m_pDanteSecDhcp, m_pDanteSecIpAdd, m_pDanteSecMask, m_pDanteSecGate, m_pDanteSecDns};
    return ctrls.pDhcp->currentIndex() != (m_pbDntDhcp[j] ? 1 : 0) ||
           ctrls.pIpAdd->text() != VlString2QString(m_pwcDntIpAdd[j]) ||
           ctrls.pMask->text() != VlString2QString(m_pwcDntSubNet[j]) ||
           ctrls.pGate->text() != VlString2QString(m_pwcDntGateway[j]) ||
           ctrls.pDns->text() != VlString2QString(m_pwcDntDns[j]);
}

bool NetworkSettings::ValidateCtrl(QString* pMessage, bool bDanteOnly)
{
    // bDanteOnly skips the main CPU port; ApplyAct always checks it.
    if (!bDanteOnly &&
        !ValidatePort({m_pMainCpuDhcp, m_pMainCpuIpAdd, m_pMainCpuMask, m_pMainCpuGate, nullptr},
                      QStringLiteral("Main CPU port"), pMessage))
        return false;
    // A locked interface is never written, and what the user left as the unit reports it is not
    // sent again: neither can be refused (a unit may report a name the rule refuses).
    if (!m_bDante || ShownLocked())
        return true;
    // Only the interface shown in the controls, m_iSelDnt, is checked; the copies of the other
    // interfaces are not validated here.
    const QString where =
        QStringLiteral("Dante interface %1").arg(DanteInterfaceTitle(m_pDntPort[m_iSelDnt]));
    if (ShownPortEdited(0) &&
        !ValidatePort({m_pDantePriDhcp, m_pDantePriIpAdd, m_pDantePriMask, m_pDantePriGate, m_pDantePriDns},
                      where + QStringLiteral(", primary port"), pMessage))
        return false;
    // An unchanged name skips the naming rule.
    if (m_pDanteName->text() != UnitText2QString(m_pwcDntName[m_iSelDnt]) &&
        !ValidateDanteName(where, pMessage))
        return false;
    // The secondary port is checked only when switch-mode index 1 is chosen and the interface has
    // a secondary port.
    if (m_pSwitchMode->currentIndex() == 1 && m_bDanteSec && ShownPortEdited(1))
        return ValidatePort(
            {m_pDanteSecDhcp, m_pDanteSecIpAdd, m_pDanteSecMask, m_pDanteSecGate, m_pDanteSecDns},
            where + QStringLiteral(", secondary port"), pMessage);
    return true;
}

void NetworkSettings::ShowValidationAlert(const QString& message)
{
    m_Services.ShowAlert(this, kTitle, message, {}, IVlUiServices::ALERT_WARNING);
}

void NetworkSettings::ApplyAct()
{
    QString message;
    // Nothing is sent unless every checked control passes; after the alert the dialog stays open
    // with focus on the failing field.
    if (!ValidateCtrl(&message, false)) {
        ShowValidationAlert(message);
        return;
    }
    // The dialog closes only when ApplySettings returns true; when nothing differed it stays open.
    if (ApplySettings())
        close();
}

bool NetworkSettings::ApplySettings()
{
    // False when the callback is missing; then a disconnected unit cannot be reached and no
    // restart question is asked.
    const bool bMainWindow = m_Env.fnMainWindow && m_Env.fnMainWindow();
    const bool bDhcp = m_pMainCpuDhcp->currentIndex() == 1;
    const std::wstring address = String2IPVlString(m_pMainCpuIpAdd->text());
    const std::wstring mask = String2IPVlString(m_pMainCpuMask->text());
    const std::wstring gateway = String2IPVlString(m_pMainCpuGate->text());

    SDevInfo* pDevice = Device();
    if (!pDevice)
        return false;
    // A disconnected unit takes no parameter writes, so only its main port settings go out, by
    // broadcast keyed on its serial number; Dante settings are not sent on this path.
    if (!pDevice->connected) {
        if (!bMainWindow || !m_Env.fnBroadcastIPConfig)
            return false;
        // The broadcast refuses a serial number or address that a unit would misread.
        if (m_Env.fnBroadcastIPConfig(pDevice->serial, bDhcp, address, mask, gateway, true) != VL_OK) {
            m_Services.ShowAlert(this, kTitle, QString::fromUtf8(kBroadcastRefused), {},
                                 IVlUiServices::ALERT_WARNING);
            return false;
        }
        // The device shows up again when it answers discovery with its new address.
        if (m_Env.fnRemoveDevice)
            m_Env.fnRemoveDevice(pDevice);
        return true;
    }

    IVlParams* pParams = nullptr;
    IGuiParams* pGui = nullptr;
    if (!UnitOf(&pParams, &pGui))
        return false;
    bool bRestart = false;
    // The main port is channel 0; SendDante uses channels from 1 upwards, so the two never
    // overlap.
    const bool bMainChanged =
        PortDiffers(pParams, 0, bDhcp,
                    {{kPidIpAddress, &address}, {kPidSubnetMask, &mask}, {kPidGatewayAddress, &gateway}});
    if (bMainChanged) {
        // The DNS argument is empty because the main CPU controls have no DNS field.
        pGui->SetNetwork(NETWORK_PORT_MAIN, bDhcp, address, mask, gateway, std::wstring());
        bRestart = true;
    }
    if (m_bDante)
        SendDante(pParams, pGui, &bRestart);

    // An answer of 1 restarts the unit; any other answer leaves it running, and true is still
    // returned so the dialog closes.
    if (bRestart && bMainWindow) {
        if (ShowMessageBox(m_Services, this, kTitle, QString::fromUtf8(kRestartQuestion), 2) == 1) {
            // Looked up again after the question: the unit may have gone while it was open.
            if (UnitOf(&pParams, &pGui))
                pGui->Restart(false);
            // The device entry is removed only when the main port settings changed; a Dante-only
            // change keeps it.
            SDevInfo* pStill = Device();
            if (bMainChanged && pStill && m_Env.fnRemoveDevice)
                m_Env.fnRemoveDevice(pStill);
        }
        return true;
    }
    // With no main window no question is asked: true means something was sent, false that nothing
    // differed.
    return bRestart;
}

void NetworkSettings::SendDante(IVlParams* pParams, IGuiParams* pGui, bool* pbRestart)
{
    // Runs before the loop, which reads only the per-interface copies and never the controls.
    UpdSelDante();
    for (uint32_t n = 0; n < m_nNumDnt; ++n) {
        const uint32_t k = m_pDntPort[n];
        // Locked interfaces are never written, and a port number of MAX_DANTE or more is skipped.
        if (m_pbDanteLocked[n] || k >= MAX_DANTE)
            continue;
        uint32_t index = 0;
        std::wstring name;
        // The name is written only when it can be read, differs and has an index; a name change
        // alone does not set bRestart.
        if (ReadText(pParams, kPidDanteName, k, &name) && name != m_pwcDntName[n] &&
            pParams->GetParamIndex(kPidDanteName, k, &index) == PR_DONE) {
            std::wstring newName = m_pwcDntName[n];
            WriteParam(pParams, index, 0.0f, &newName);
        }
        float mode = 0.0f;
        // Only switch modes 0 to 2 are sent, and a change asks for a restart.
        if (m_pSwMode[n] <= 2 && ReadValue(pParams, kPidDanteSwitchMode, k, &mode) &&
            static_cast<uint32_t>(mode) != m_pSwMode[n] &&
            pParams->GetParamIndex(kPidDanteSwitchMode, k, &index) == PR_DONE) {
            *pbRestart = true;
            WriteParam(pParams, index, static_cast<float>(m_pSwMode[n]));
        }
        for (uint32_t p = 0; p < 2; ++p) {
            // Interface k's primary and secondary ports are channels 2k+1 and 2k+2, after the main
            // port at 0, so k = 1 uses 3 and 4; j instead indexes the copies by list position n.
            const uint32_t c = 2 * k + 1 + p;
            const uint32_t j = 2 * n + p;
            // A port without a DHCP parameter is skipped whole.
            if (pParams->GetParamIndex(kPidDhcpEnable, c, &index) != PR_DONE)
                continue;
            if (PortDiffers(pParams, c, m_pbDntDhcp[j],
                            {{kPidIpAddress, &m_pwcDntIpAdd[j]},
                             {kPidSubnetMask, &m_pwcDntSubNet[j]},
                             {kPidGatewayAddress, &m_pwcDntGateway[j]},
                             {kPidDnsAddress, &m_pwcDntDns[j]}})) {
                // All five values go out in one SetNetwork call, including those that did not
                // change.
                pGui->SetNetwork(c, m_pbDntDhcp[j], m_pwcDntIpAdd[j], m_pwcDntSubNet[j], m_pwcDntGateway[j],
                                 m_pwcDntDns[j]);
                *pbRestart = true;
            }
        }
    }
}
