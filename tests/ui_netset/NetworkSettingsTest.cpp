// The network settings dialog over a recording fake unit: what it shows, how its controls
// enable, what it refuses and what Apply sends.
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>

#include "tests/ui_netset/NetworkSettingsFixture.h"

namespace {

// Alert texts compared character for character with what the dialog shows, so their spelling,
// punctuation and \r\n breaks must match the dialog's exactly.
const QString kFourNumbers =
    QStringLiteral("The IP address must consist of 4 numbers from 0 to 255, separated by periods.");
const QString kFirstQuad = QStringLiteral(
    "The first quad of the value entered is out of range and cannot be used as the address for the unit.");
const QString kBadMask = QStringLiteral("The entered subnet mask is invalid.");
const QString kCombination = QStringLiteral("The entered IP address and subnet mask combination is invalid.");
const QString kTooLong =
    QStringLiteral("The Dante name entered is too long. Dante names are limited to 30 charaters.");
const QString kFirstLetter = QStringLiteral("Dante names must start with a letter.");
const QString kBadCharacter = QStringLiteral(
    "Invalid character entered in the Dante name.\r\nOnly letters (a, b..z, A, B..Z), digts (0, 1..9) and "
    "hyphens (-) are allowed.");
const QString kRestart = QStringLiteral(
    "The unit has to be restarted for the changes in network settings to take effect.\r\nDo you want to "
    "restart "
    "now?");

// --- Address texts ----------------------------------------------------------------------------

TEST(NetworkAddressText, NumbersAndNormalisedTexts)
{
    struct CASE {
        const char* text;
        uint32_t number;
        const wchar_t* normalised;
    };
    const CASE cases[] = {
        {"192.168.1.10", 0xC0A8010A, L"192.168.1.10"},
        {"010.1.1.1", 0x0A010101, L"10.1.1.1"},
        {"10.0.0.1  ", 0x0A000001, L"10.0.0.1"},
        {"0.0.0.0", 0, L"0.0.0.0"},
        {"1.2.3.4.5", 0, L"0.0.0.0"},
        {"1.2.3", 0, L"0.0.0.0"},
        {"256.1.1.1", 0, L"0.0.0.0"},
        {"", 0, L"0.0.0.0"},
        {"111.111.111.111 ", 0, L"0.0.0.0"},  // 16 bytes: longer than an address can be
        {"1.2.3.4x", 0, L"0.0.0.0"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        // Both conversions get the same text, so the number and the normalised text must agree on
        // every case, including the refused ones.
        EXPECT_EQ(String2IP(QString::fromUtf8(c.text)), c.number);
        EXPECT_EQ(String2IPVlString(QString::fromUtf8(c.text)), c.normalised);
    }
}

// Dante names: the unit's bytes are UTF-8; a text that already is UTF-16 stays as it is.
TEST(DanteNameText, UnitBytesAreUtf8)
{
    const QString stroeme = QString::fromUtf8("Str\xC3\xB6me");
    // A wide string holding UTF-8 bytes one per character, here C3 B6, decodes to the single
    // character ö.
    EXPECT_EQ(UnitText2QString(L"Str\xC3\xB6me"), stroeme);
    // A lone ö as one UTF-16 unit is not valid UTF-8, so the text is kept as it is.
    EXPECT_EQ(UnitText2QString(L"Str\u00F6me"), stroeme) << "no UTF-8: one character per byte";
    // The euro sign, U+20AC, cannot be a byte, so the text counts as UTF-16 already. The following
    // C3 and B6 then stay two characters (Ã and ¶) instead of becoming ö.
    EXPECT_EQ(UnitText2QString(L"\x20AC-\xC3\xB6"), QString::fromUtf8("\xE2\x82\xAC-\xC3\x83\xC2\xB6"));
    // The reverse direction writes UTF-8 bytes one per wide character; ASCII names pass through
    // unchanged.
    EXPECT_EQ(QString2UnitText(stroeme), L"Str\xC3\xB6me");
    EXPECT_EQ(QString2UnitText(QStringLiteral("Walnut-2")), L"Walnut-2");
}

// --- Validation -------------------------------------------------------------------------------

// Which field a case types into and which control must hold the focus afterwards.
enum FIELD {
    F_NONE,
    F_MAIN_IP,
    F_MAIN_MASK,
    F_MAIN_GATE,
    F_PRI_IP,
    F_PRI_DNS,
    F_NAME,
    // Used only as a focus target: Focus maps it to the main DHCP pop-up, while Field returns null
    // for it.
    F_MAIN_DHCP
};

struct VALIDATION_CASE {
    const char* label;
    const char* ip;    // main CPU address
    const char* mask;  // main CPU mask
    const char* gate;  // main CPU gateway
    // Typed after the three main-port fields, so it can break a case that is otherwise valid.
    FIELD typeInto;    // one more field typed into (F_NONE: none)
    const char* typed;
    bool bMainDhcp;
    QString message;  // empty: valid, Apply goes ahead
    // Also chooses, through Where, the location prefix the alert text must carry.
    FIELD focus;
};

class NetworkValidation : public NetworkSettingsFixture {
protected:
    // Maps a case's field to its line edit. F_NONE and F_MAIN_DHCP give null, so callers only pass
    // fields that are typed into.
    QLineEdit* Field(FIELD f)
    {
        switch (f) {
        case F_MAIN_IP: return m_pDialog->MainCpuIpAdd();
        case F_MAIN_MASK: return m_pDialog->MainCpuMask();
        case F_MAIN_GATE: return m_pDialog->MainCpuGate();
        case F_PRI_IP: return m_pDialog->DantePriIpAdd();
        case F_PRI_DNS: return m_pDialog->DantePriDns();
        case F_NAME: return m_pDialog->DanteName();
        default: return nullptr;
        }
    }
    // The field a message names before its text.
    static QString Where(FIELD f)
    {
        switch (f) {
        case F_MAIN_IP: return QStringLiteral("Main CPU port, IP address:\n");
        case F_MAIN_MASK: return QStringLiteral("Main CPU port, subnet mask:\n");
        case F_MAIN_GATE: return QStringLiteral("Main CPU port, gateway:\n");
        case F_PRI_IP: return QStringLiteral("Dante interface Main, primary port, IP address:\n");
        case F_PRI_DNS: return QStringLiteral("Dante interface Main, primary port, DNS server:\n");
        case F_NAME: return QStringLiteral("Dante interface Main, Dante name:\n");
        default: return QString();
        }
    }
    QWidget* Focus(FIELD f)
    {
        return f == F_MAIN_DHCP ? static_cast<QWidget*>(m_pDialog->MainCpuDhcp()) : Field(f);
    }
};

TEST_F(NetworkValidation, ApplyChecksTheInputFirst)
{
    // Thirty-one characters starting with a digit. The expected first-letter message, not the
    // too-long one, shows the first letter is checked before the length.
    const std::string name31digit = "1" + std::string(30, 'a');
    const std::string name31 = std::string(31, 'a');
    // "Network address" and "broadcast address" have host bits all zero or all one under /24, so
    // only the combination is refused. With main DHCP chosen, the main fields are not checked at
    // all, and an empty gateway is accepted.
    const VALIDATION_CASE cases[] = {
        {"valid", "192.168.1.10", "255.255.255.0", "192.168.1.1", F_NONE, "", false, {}, F_NONE},
        {"network address", "192.168.1.0", "255.255.255.0", "", F_NONE, "", false, kCombination, F_MAIN_IP},
        {"broadcast address", "192.168.1.255", "255.255.255.0", "", F_NONE, "", false, kCombination,
         F_MAIN_IP},
        {"loopback", "127.0.0.1", "255.0.0.0", "", F_NONE, "", false, kFirstQuad, F_MAIN_IP},
        {"zero first quad", "0.1.2.3", "255.0.0.0", "", F_NONE, "", false, kFirstQuad, F_MAIN_IP},
        {"multicast", "224.0.0.1", "255.0.0.0", "", F_NONE, "", false, kFirstQuad, F_MAIN_IP},
        {"mask with a gap", "10.0.0.5", "255.255.0.255", "", F_NONE, "", false, kBadMask, F_MAIN_MASK},
        {"mask none", "10.0.0.5", "0.0.0.0", "", F_NONE, "", false, kBadMask, F_MAIN_MASK},
        {"mask all", "10.0.0.5", "255.255.255.255", "", F_NONE, "", false, kBadMask, F_MAIN_MASK},
        {"five numbers", "1.2.3.4.5", "255.0.0.0", "", F_NONE, "", false, kFourNumbers, F_MAIN_IP},
        {"three numbers", "1.2.3", "255.0.0.0", "", F_NONE, "", false, kFourNumbers, F_MAIN_IP},
        {"number above 255", "256.1.1.1", "255.0.0.0", "", F_NONE, "", false, kFourNumbers, F_MAIN_IP},
        {"DHCP port unchecked", "nonsense", "", "10.0", F_NONE, "", true, {}, F_NONE},
        {"gateway three numbers", "10.0.0.5", "255.255.255.0", "10.0.0", F_NONE, "", false, kFourNumbers,
         F_MAIN_GATE},
        {"gateway empty", "10.0.0.5", "255.255.255.0", "", F_NONE, "", false, {}, F_NONE},
        {"Dante DNS three numbers", "10.0.0.5", "255.255.255.0", "", F_PRI_DNS, "10.1.0", false, kFourNumbers,
         F_PRI_DNS},
        {"Dante address", "10.0.0.5", "255.255.255.0", "", F_PRI_IP, "10.1.0.0", false, kCombination,
         F_PRI_IP},
        {"name 31 from a digit", "10.0.0.5", "255.255.255.0", "", F_NAME, name31digit.c_str(), false,
         kFirstLetter, F_NAME},
        {"name 31 letters", "10.0.0.5", "255.255.255.0", "", F_NAME, name31.c_str(), false, kTooLong, F_NAME},
        {"name with hyphen", "10.0.0.5", "255.255.255.0", "", F_NAME, "Walnut-2", false, {}, F_NONE},
        {"name with underscore", "10.0.0.5", "255.255.255.0", "", F_NAME, "my_unit", false, kBadCharacter,
         F_NAME},
        {"name empty", "10.0.0.5", "255.255.255.0", "", F_NAME, "", false, kFirstLetter, F_NAME},
    };
    // Every case builds a fresh unit and dialog, because MakeUnit replaces the fake parameters and
    // Open replaces the dialog, so no edit carries over.
    for (const VALIDATION_CASE& c : cases) {
        SCOPED_TRACE(c.label);
        MakeUnit({{.k = 0, .name = L"Walnut"}});
        Open();
        m_Services.m_vAlerts.clear();
        m_Services.m_dAnswers = {2};  // "No" to a restart question
        // Index 1 is DHCP and 0 is manual, as the enabling test below shows by disabling the
        // address at 1.
        Choose(m_pDialog->MainCpuDhcp(), c.bMainDhcp ? 1 : 0);
        Type(m_pDialog->MainCpuIpAdd(), QString::fromUtf8(c.ip));
        Type(m_pDialog->MainCpuMask(), QString::fromUtf8(c.mask));
        Type(m_pDialog->MainCpuGate(), QString::fromUtf8(c.gate));
        if (c.typeInto != F_NONE)
            Type(Field(c.typeInto), QString::fromUtf8(c.typed));
        m_pDialog->ApplyButton()->click();
        // A valid case may only raise the restart question, never a check failure.
        if (c.message.isEmpty()) {
            EXPECT_TRUE(m_Services.m_vAlerts.empty() || m_Services.m_vAlerts[0].text == kRestart)
                << m_Services.m_vAlerts[0].text.toStdString();
        } else {
            ASSERT_EQ(m_Services.m_vAlerts.size(), 1u);
            EXPECT_EQ(m_Services.m_vAlerts[0].title, QStringLiteral("Velmar"));
            // The message starts with the failing field's location. That field takes the focus,
            // nothing reaches the unit, and the dialog stays open for correction.
            EXPECT_EQ(m_Services.m_vAlerts[0].text, Where(c.focus) + c.message);
            EXPECT_EQ(m_pDialog->focusWidget(), Focus(c.focus));
            EXPECT_TRUE(m_pParams->m_vGuiCalls.empty()) << "nothing is sent after a failed check";
            EXPECT_TRUE(m_pParams->m_vSetCalls.empty());
            EXPECT_TRUE(m_pDialog->isVisible());
        }
    }
}

// A Dante name is checked also while the primary port uses DHCP; its address is not.
TEST_F(NetworkValidation, DanteNameCheckedBehindADhcpPrimaryPort)
{
    MakeUnit({{.k = 0}});
    Open();
    // With the primary port on DHCP its garbage address is skipped, so the only alert is the
    // name's, here for the default name replaced by "my_unit".
    Choose(m_pDialog->DantePriDhcp(), 1);
    Type(m_pDialog->DantePriIpAdd(), QStringLiteral("garbage"));
    Type(m_pDialog->DanteName(), QStringLiteral("my_unit"));
    m_pDialog->ApplyButton()->click();
    ASSERT_EQ(m_Services.m_vAlerts.size(), 1u);
    EXPECT_EQ(m_Services.m_vAlerts[0].text, Where(F_NAME) + kBadCharacter);
}

// --- What the dialog shows --------------------------------------------------------------------

TEST_F(NetworkSettingsFixture, InterfacesListedByNumberAndTheSecondReadsItsOwnChannels)
{
    MakeUnit({{.k = 0, .name = L"Walnut"}, {.k = 3, .name = L"Cedar"}});
    NetworkSettings& dlg = Open();
    EXPECT_EQ(dlg.width(), 950);
    ASSERT_EQ(dlg.SelectDnt()->count(), 2);
    EXPECT_EQ(dlg.SelectDnt()->itemText(0), QStringLiteral("Main"));
    EXPECT_EQ(dlg.SelectDnt()->itemText(1), QStringLiteral("Card 3"));
    EXPECT_EQ(dlg.MainCpuIpAdd()->text(), QStringLiteral("192.168.1.10"));
    EXPECT_EQ(dlg.DanteName()->text(), QStringLiteral("Walnut"));
    EXPECT_EQ(dlg.DantePriIpAdd()->text(), QStringLiteral("10.1.0.2"));

    Choose(dlg.SelectDnt(), 1);
    EXPECT_TRUE(m_Services.m_vAlerts.empty());
    EXPECT_EQ(dlg.DanteName()->text(), QStringLiteral("Cedar"));
    EXPECT_EQ(dlg.DantePriIpAdd()->text(), QStringLiteral("10.1.3.2"));  // channel 7
    EXPECT_EQ(dlg.DanteSecIpAdd()->text(), QStringLiteral("10.2.3.2"));  // channel 8
    EXPECT_EQ(dlg.SwitchMode()->itemText(1), QStringLiteral("Redundant"));
}

TEST_F(NetworkSettingsFixture, WithoutDanteOnlyTheMainPortIn332)
{
    // Without Dante interfaces the Dante part and the lock group are hidden and the dialog shrinks
    // to 332 wide.
    MakeUnit({});
    NetworkSettings& dlg = Open();
    EXPECT_EQ(dlg.width(), 332);
    EXPECT_FALSE(dlg.DantePart()->isVisible());
    EXPECT_FALSE(dlg.DdmLockBox()->isVisible());
    EXPECT_TRUE(dlg.MainCpuIpAdd()->isVisible());
}

TEST_F(NetworkSettingsFixture, SwitchModeOneOpensTheSecondaryPort)
{
    MakeUnit({{.k = 0, .switchMode = 0}});
    NetworkSettings& dlg = Open();
    // Switch mode 0 keeps the secondary port closed. Mode 1 opens it, its own DHCP choice then
    // governs its address, and returning to mode 0 closes it again whatever DHCP says.
    EXPECT_FALSE(dlg.DanteSecDhcp()->isEnabled());
    EXPECT_FALSE(dlg.DanteSecIpAdd()->isEnabled());
    Choose(dlg.SwitchMode(), 1);
    EXPECT_TRUE(dlg.DanteSecDhcp()->isEnabled());
    EXPECT_TRUE(dlg.DanteSecIpAdd()->isEnabled());
    EXPECT_TRUE(dlg.DanteSecDns()->isEnabled());
    Choose(dlg.DanteSecDhcp(), 1);
    EXPECT_FALSE(dlg.DanteSecIpAdd()->isEnabled());
    Choose(dlg.SwitchMode(), 0);
    EXPECT_FALSE(dlg.DanteSecDhcp()->isEnabled());
    // The main CPU fields follow their own pop-up.
    Choose(dlg.MainCpuDhcp(), 1);
    EXPECT_FALSE(dlg.MainCpuIpAdd()->isEnabled());
    Choose(dlg.MainCpuDhcp(), 0);
    EXPECT_TRUE(dlg.MainCpuGate()->isEnabled());
}

TEST_F(NetworkSettingsFixture, LockStatesTextAndEnabling)
{
    struct CASE {
        SFakeDante dante;
        QString text;  // empty: the lock group hidden
        bool bLocked;
    };
    // In these cases enrolment 3 reads enrolled and 2 not enrolled. Connection 3 reads connected,
    // 1 connecting, 2 not connected; access 2 read only, 1 none, 3 full. The controls lock when
    // the PIN is on, or when enrolled and connected or connecting.
    const CASE cases[] = {
        {{.pin = 0, .enrolment = 3, .connection = 3, .access = 2},
         QStringLiteral(
             "The Dante interface is enrolled and connected to a domain manager. The local controller "
             "has read only access."),
         true},
        {{.pin = 1, .enrolment = 2, .connection = 0, .access = 3},
         QStringLiteral("The Dante interface is locked with a pin code."),
         true},
        {{.pin = 0, .enrolment = 3, .connection = 1, .access = 1},
         QStringLiteral("The Dante interface is enrolled and is connecting to a domain manager. The local "
                        "controller has no access."),
         true},
        {{.pin = 0, .enrolment = 3, .connection = 2, .access = 3},
         QStringLiteral("The Dante interface is enrolled but not connected to a domain manager. The local "
                        "controller has full access."),
         false},
        {{.pin = 0, .enrolment = 3, .connection = 0, .access = 0},  // "None", "Undefined"
         QStringLiteral(
             "The Dante interface is enrolled with unknown connection status to a domain manager. The "
             "local controller has unknown access."),
         false},
        {{.pin = 0, .enrolment = 2, .connection = 3, .access = 2},
         QStringLiteral("The Dante interface is not enrolled in a domain."),
         false},
        {{.pin = 0, .enrolment = 1},  // "None"
         QStringLiteral("The Dante interface is in an unknown enrollment state."),
         false},
        // Without the PIN parameter the group stays hidden; enrolment and access still lock.
        {{.enrolment = 3, .connection = 3, .access = 2}, QString(), true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        MakeUnit({c.dante});
        NetworkSettings& dlg = Open();
        EXPECT_EQ(dlg.DdmLockBox()->isVisible(), !c.text.isEmpty());
        if (!c.text.isEmpty()) {
            EXPECT_EQ(dlg.DdmLockStat()->text(), c.text);
        }
        // The four controls that follow the lock; each must be enabled exactly when the case is
        // unlocked.
        for (QWidget* pControl : std::initializer_list<QWidget*>{dlg.SwitchMode(), dlg.DanteName(),
                                                                 dlg.DantePriDhcp(), dlg.DantePriIpAdd()}) {
            EXPECT_EQ(pControl->isEnabled(), !c.bLocked);
        }
    }
}

// The unit's reports refresh the controls: the main CPU fields from the unit, the shown
// interface from its copies; a lock report disables its controls at once.
TEST_F(NetworkSettingsFixture, UnitReportsRefreshTheControls)
{
    // Interface 0 has a PIN parameter, so its lock group shows, but is unlocked and not enrolled.
    // Interface 2 uses channels 5 and 6.
    MakeUnit({{.k = 0, .name = L"Walnut", .pin = 0, .enrolment = 2}, {.k = 2, .name = L"Cedar"}});
    NetworkSettings& dlg = Open();
    // Stores the value in the fake first, so a re-read agrees with the report, then calls
    // ParamChanged as the unit's notification would. Text goes as a pointer to a copy, or null for
    // a numeric value.
    auto report = [&](uint32_t id, uint32_t channel, float value, const std::wstring& text) {
        std::wstring copy = text;
        m_pParams->Store(Index(id, channel), value);
        if (!text.empty())
            m_pParams->StoreText(Index(id, channel), text);
        dlg.ParamChanged(0, Index(id, channel), value, text.empty() ? nullptr : &copy);
    };
    // The report overwrites the unsaved typed address: for the main port the unit's value wins.
    Type(dlg.MainCpuIpAdd(), QStringLiteral("10.9.9.9"));
    report(kPidIpAddress, 0, 0, L"192.168.7.7");
    EXPECT_EQ(dlg.MainCpuIpAdd()->text(), QStringLiteral("192.168.7.7"));
    // Text already in UTF-16, an ö and a surrogate pair for a character above U+FFFF, is shown
    // unchanged, matching its UTF-8 spelling.
    report(kPidDanteName, 0, 0, L"Str\u00F6me\xD83D\xDE00");  // UTF-16 units
    EXPECT_EQ(dlg.DanteName()->text(), QString::fromUtf8("Str\xC3\xB6me\xF0\x9F\x98\x80"));
    // Channel 1 is interface 0's primary port (2*0+1); DHCP on disables its address field at once.
    report(kPidDhcpEnable, 1, 1, L"");
    EXPECT_EQ(dlg.DantePriDhcp()->currentIndex(), 1);
    EXPECT_FALSE(dlg.DantePriIpAdd()->isEnabled());
    // Channel 6 is interface 2's secondary (2*2+2). The shown secondary, interface 0's channel 2,
    // keeps its gateway 10.2.0.1.
    report(kPidGatewayAddress, 6, 0, L"10.6.0.1");  // interface 2's secondary: not shown
    EXPECT_EQ(dlg.DanteSecGate()->text(), QStringLiteral("10.2.0.1"));
    // Turning the PIN lock on replaces the status text and disables the name; turning it off
    // re-enables it.
    report(kPidDanteLock, 0, 1, L"");
    EXPECT_EQ(dlg.DdmLockStat()->text(), QStringLiteral("The Dante interface is locked with a pin code."));
    EXPECT_FALSE(dlg.DanteName()->isEnabled());
    report(kPidDanteLock, 0, 0, L"");
    EXPECT_TRUE(dlg.DanteName()->isEnabled());
    // The other interface shows what its copies received meanwhile.
    Type(dlg.DanteName(), QStringLiteral("Walnut"));
    Choose(dlg.SelectDnt(), 1);
    // While it was hidden, interface 2's copy took the channel 6 report, and the copy is what is
    // shown now.
    EXPECT_EQ(dlg.DanteSecGate()->text(), QStringLiteral("10.6.0.1"));
}

// Choosing another interface checks the shown one; the typed values are kept for it.
TEST_F(NetworkSettingsFixture, SwitchingInterfacesKeepsTypedValuesAndRefusesInvalidOnes)
{
    MakeUnit({{.k = 0, .name = L"Walnut"}, {.k = 1, .name = L"Cedar"}});
    NetworkSettings& dlg = Open();
    // Main-port fields are not checked when the interface changes, only the shown interface's
    // fields.
    Type(dlg.MainCpuIpAdd(), QStringLiteral("not checked here"));
    // Three numbers are refused on leaving: the choice reverts to 0 and the shown name is
    // untouched.
    Type(dlg.DantePriIpAdd(), QStringLiteral("10.1.0"));
    Choose(dlg.SelectDnt(), 1);
    ASSERT_EQ(m_Services.m_vAlerts.size(), 1u);
    EXPECT_EQ(m_Services.m_vAlerts[0].text,
              QStringLiteral("Dante interface Main, primary port, IP address:\n") + kFourNumbers);
    EXPECT_EQ(dlg.SelectDnt()->currentIndex(), 0);
    EXPECT_EQ(dlg.DanteName()->text(), QStringLiteral("Walnut"));

    // Once valid, the leading zero is normalised away, and both typed values survive a round trip
    // through the other interface.
    Type(dlg.DantePriIpAdd(), QStringLiteral("010.1.0.9"));
    Type(dlg.DanteName(), QStringLiteral("Walnut-2"));
    Choose(dlg.SelectDnt(), 1);
    EXPECT_EQ(m_Services.m_vAlerts.size(), 1u);
    EXPECT_EQ(dlg.DanteName()->text(), QStringLiteral("Cedar"));
    Choose(dlg.SelectDnt(), 0);
    EXPECT_EQ(dlg.DanteName()->text(), QStringLiteral("Walnut-2"));
    EXPECT_EQ(dlg.DantePriIpAdd()->text(), QStringLiteral("10.1.0.9"));
}

// --- Apply ------------------------------------------------------------------------------------

TEST_F(NetworkSettingsFixture, ApplySendsOnlyWhatChanged)
{
    struct CASE {
        const char* label;
        std::function<void(NetworkSettings&)> fnEdit;
        std::vector<int> answers;
        // Recorded as SetNetwork(channel, dhcp, address, mask, gateway, dns), where channel 0 is
        // the main port and 1 is interface 0's primary, plus Restart(0).
        std::vector<std::string> guiCalls;  // SetNetwork and Restart
        bool bSetName;
        bool bSetMode;
        bool bAsked;
        bool bOpen;     // the dialog stays open
        bool bRemoved;  // the device left the inventory
    };
    const std::wstring name = L"Walnut";
    const CASE cases[] = {
        {"nothing", [](NetworkSettings&) {}, {}, {}, false, false, false, true, false},
        {"Dante name only",
         [](NetworkSettings& d) { Type(d.DanteName(), QStringLiteral("Walnut-2")); },
         {},
         {},
         true,
         false,
         false,
         true,
         false},
        {"main address, restart",
         [](NetworkSettings& d) {
             // Answering Yes sends SetNetwork for channel 0 and then Restart. The dialog closes
             // and the device leaves the inventory; answering No also closes the dialog but keeps
             // the device.
             Type(d.MainCpuIpAdd(), QStringLiteral("10.0.0.5"));
             Type(d.MainCpuGate(), QStringLiteral("10.0.0.1"));
         },
         {1},
         {"SetNetwork(0,0,10.0.0.5,255.255.255.0,10.0.0.1,)", "Restart(0)"},
         false,
         false,
         true,
         false,
         true},
        {"main address, no restart",
         [](NetworkSettings& d) { Type(d.MainCpuIpAdd(), QStringLiteral("192.168.1.20")); },
         {2},
         {"SetNetwork(0,0,192.168.1.20,255.255.255.0,192.168.1.1,)"},
         false,
         false,
         true,
         false,
         false},
        {"main address normalised the same",
         [](NetworkSettings& d) { Type(d.MainCpuIpAdd(), QStringLiteral("192.168.001.10")); },
         {},
         {},
         false,
         false,
         false,
         true,
         false},
        {"switch mode",
         [](NetworkSettings& d) { d.SwitchMode()->setCurrentIndex(1); },
         {1},
         {"Restart(0)"},
         false,
         true,
         true,
         false,
         false},
        {"Dante primary DNS emptied",
         [](NetworkSettings& d) { Type(d.DantePriDns(), QString()); },
         {2},
         {"SetNetwork(1,0,10.1.0.2,255.255.0.0,10.1.0.1,0.0.0.0)"},
         false,
         false,
         true,
         false,
         false},
        {"Dante primary to DHCP",
         [](NetworkSettings& d) { d.DantePriDhcp()->setCurrentIndex(1); },
         {2},
         {"SetNetwork(1,1,10.1.0.2,255.255.0.0,10.1.0.1,10.1.0.1)"},
         false,
         false,
         true,
         false,
         false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.label);
        // Reset each time, because an earlier case's restart may have removed the device.
        MakeUnit({{.k = 0, .name = name}});
        m_bDeviceListed = true;
        NetworkSettings& dlg = Open();
        m_Services.m_vAlerts.clear();
        m_Services.m_dAnswers.assign(c.answers.begin(), c.answers.end());
        c.fnEdit(dlg);
        dlg.ApplyButton()->click();
        EXPECT_EQ(m_pParams->m_vGuiCalls, c.guiCalls);
        std::vector<std::string> sets;
        // Expected SetParam calls as "index:value:text": the name goes as text with value 0, the
        // switch mode as value 1 with no text.
        if (c.bSetName)
            sets.push_back(std::to_string(Index(kPidDanteName, 0)) + ":0:Walnut-2");
        if (c.bSetMode)
            sets.push_back(std::to_string(Index(kPidDanteSwitchMode, 0)) + ":1:");
        EXPECT_EQ(SetCalls(), sets);
        ASSERT_EQ(m_Services.m_vAlerts.size(), c.bAsked ? 1u : 0u);
        if (c.bAsked) {
            EXPECT_EQ(m_Services.m_vAlerts[0].text, kRestart);
            EXPECT_EQ(m_Services.m_vAlerts[0].buttons, QStringList({"Yes", "No"}));
        }
        EXPECT_EQ(dlg.isVisible(), c.bOpen);
        EXPECT_EQ(m_bDeviceListed, !c.bRemoved);
    }
}

// A locked interface is never written, even when its copies differ: the lock arrived after the
// user typed.
TEST_F(NetworkSettingsFixture, LockedInterfaceIsNotWritten)
{
    MakeUnit({{.k = 0, .name = L"Walnut", .pin = 0}});
    NetworkSettings& dlg = Open();
    Type(dlg.DanteName(), QStringLiteral("Walnut-2"));
    Type(dlg.DantePriIpAdd(), QStringLiteral("10.1.0.3"));
    // The lock arrives after the edits. It is stored before the notification so the dialog's
    // re-read sees 1, and Apply must then write nothing for that interface.
    m_pParams->Store(Index(kPidDanteLock, 0), 1);
    dlg.ParamChanged(0, Index(kPidDanteLock, 0), 1, nullptr);
    ASSERT_FALSE(dlg.DanteName()->isEnabled());
    dlg.ApplyButton()->click();
    EXPECT_TRUE(m_pParams->m_vSetCalls.empty());
    EXPECT_TRUE(m_pParams->m_vGuiCalls.empty());
}

// With no unit info (connected is false), the dialog shows only the main port at 332 wide, and
// Apply sends the settings by broadcast instead of by parameters.
TEST_F(NetworkSettingsFixture, UnconnectedDeviceGetsTheBroadcastAndLeaves)
{
    m_Device.connected = false;
    NetworkSettings& dlg = Open();
    EXPECT_EQ(dlg.width(), 332);
    EXPECT_EQ(dlg.MainCpuDhcp()->count(), 2);
    Type(dlg.MainCpuIpAdd(), QStringLiteral("192.168.1.10"));
    Type(dlg.MainCpuMask(), QStringLiteral("255.255.255.0"));
    Type(dlg.MainCpuGate(), QStringLiteral("192.168.1.1"));
    dlg.ApplyButton()->click();
    EXPECT_EQ(m_vBroadcasts,
              std::vector<std::string>{"%eip,'123456',0,'192.168.1.10','255.255.255.0','192.168.1.1',1\r"});
    EXPECT_TRUE(m_Services.m_vAlerts.empty());
    // After an accepted broadcast the device is removed and the dialog closes, with no alert.
    EXPECT_FALSE(m_bDeviceListed);
    EXPECT_FALSE(dlg.isVisible());
}

// A serial number a unit would misread is refused by the broadcast: the dialog says so and
// keeps the device.
TEST_F(NetworkSettingsFixture, RefusedBroadcastKeepsTheDevice)
{
    m_Device.connected = false;
    // The quote makes BuildIPConfigMessage refuse, so fnBroadcastIPConfig returns VL_E_INVALIDARG.
    // The dialog alerts, keeps the device and stays open.
    m_Device.serial = L"12'34";
    NetworkSettings& dlg = Open();
    Type(dlg.MainCpuIpAdd(), QStringLiteral("192.168.1.10"));
    Type(dlg.MainCpuMask(), QStringLiteral("255.255.255.0"));
    dlg.ApplyButton()->click();
    EXPECT_TRUE(m_vBroadcasts.empty());
    ASSERT_EQ(m_Services.m_vAlerts.size(), 1u);
    EXPECT_TRUE(
        m_Services.m_vAlerts[0].text.startsWith(QStringLiteral("The network settings cannot be sent")));
    EXPECT_TRUE(m_bDeviceListed);
    EXPECT_TRUE(dlg.isVisible());
}

// After the device left the inventory the dialog touches nothing.
TEST_F(NetworkSettingsFixture, DeviceGoneLeavesEverythingAlone)
{
    MakeUnit({{.k = 0}});
    NetworkSettings& dlg = Open();
    m_bDeviceListed = false;
    Type(dlg.MainCpuIpAdd(), QStringLiteral("10.0.0.5"));
    dlg.ApplyButton()->click();
    // Once fnDevice returns null the dialog ignores reports (PR_BAD_INDEX), and Apply sends
    // nothing, asks nothing and stays open.
    EXPECT_EQ(dlg.ParamChanged(0, Index(kPidDanteName, 0), 0, nullptr), static_cast<uint32_t>(PR_BAD_INDEX));
    EXPECT_TRUE(m_pParams->m_vGuiCalls.empty());
    EXPECT_TRUE(m_Services.m_vAlerts.empty());
    EXPECT_TRUE(dlg.isVisible());
}

// --- The picture ------------------------------------------------------------------------------

// Every visible control lies inside the dialog, no two overlap, and each label and group title
// has the room its text needs.
void ExpectNothingCovered(QWidget& dlg)
{
    std::vector<std::pair<QWidget*, QRect>> boxes;
    for (QWidget* pChild : dlg.findChildren<QWidget*>()) {
        // Pop-up windows are skipped; mapTo gives each rectangle in dialog coordinates, so it can
        // be checked against the dialog's own rectangle.
        if (!pChild->isVisibleTo(&dlg) || pChild->isWindow())
            continue;
        const QRect r(pChild->mapTo(&dlg, QPoint(0, 0)), pChild->size());
        EXPECT_TRUE(dlg.rect().contains(r)) << pChild->metaObject()->className();
        if (auto* pLabel = qobject_cast<QLabel*>(pChild)) {
            // A wrapping label needs the height its text takes at its width; any other label needs
            // at least its hinted width.
            if (pLabel->wordWrap()) {
                EXPECT_GE(pLabel->height(), pLabel->heightForWidth(pLabel->width()))
                    << pLabel->text().toStdString();
            } else {
                EXPECT_GE(pLabel->width(), pLabel->sizeHint().width()) << pLabel->text().toStdString();
            }
        }
        // Only leaf controls are compared; group boxes are left out because they contain the
        // others.
        if (qobject_cast<QLineEdit*>(pChild) || qobject_cast<QComboBox*>(pChild) ||
            qobject_cast<QLabel*>(pChild) || qobject_cast<QPushButton*>(pChild))
            boxes.push_back({pChild, r});
    }
    // Every pair is checked once: n controls give n*(n-1)/2 comparisons.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            EXPECT_FALSE(boxes[i].second.intersects(boxes[j].second))
                << boxes[i].first->metaObject()->className() << " and "
                << boxes[j].first->metaObject()->className();
        }
    }
}

TEST_F(NetworkSettingsFixture, ScreenshotsWithAndWithoutDante)
{
    // Creates the directory first, so save can succeed on a clean build.
    QDir().mkpath(QStringLiteral(VELMAR_SCREENSHOT_DIR));
    MakeUnit(
        {{.k = 0, .name = L"Walnut", .switchMode = 1, .pin = 0, .enrolment = 3, .connection = 3, .access = 3},
         {.k = 3, .name = L"Cedar"}});
    NetworkSettings& dlg = Open();
    // Lets layout settle before geometry is checked and the dialog is grabbed.
    QApplication::processEvents();
    ExpectNothingCovered(dlg);
    const QImage dante = dlg.grab().toImage();
    EXPECT_EQ(dante.width(), 950);
    EXPECT_TRUE(dante.save(QStringLiteral(VELMAR_SCREENSHOT_DIR "/network-settings-dante.png")));

    // Calling MakeUnit and Open again replaces the first unit and dialog for the plain picture.
    MakeUnit({});
    NetworkSettings& plain = Open();
    QApplication::processEvents();
    ExpectNothingCovered(plain);
    const QImage main = plain.grab().toImage();
    EXPECT_EQ(main.width(), 332);
    EXPECT_TRUE(main.save(QStringLiteral(VELMAR_SCREENSHOT_DIR "/network-settings-main.png")));
}

}  // namespace
