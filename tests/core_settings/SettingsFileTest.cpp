/*
 * Tests the settings file that CVlSetup writes with SaveSetupToBytes and reads with LoadSetup. A
 * file is a 43-byte header followed by chunks, each a tag byte and a little-endian 32-bit length
 * that counts its own 4 bytes plus the body. CBytes builds such files by hand, and Chunks splits
 * saved ones so that offsets can be checked. With the third argument true, LoadSetup applies
 * ports, MIDI and the tag-4 switch at once and keeps the unit records for GetFileUnit. With false,
 * it registers a status callback on the loading sheet, polled until each saved unit is found,
 * ready and given its record.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/settings/CVlSetup.h"
#include "platform/mainloop/CManualMainLoop.h"
#include "tests/core_settings/SettingsFakes.h"

namespace {

// Every saved file starts with these 43 bytes, and the malformed cases change single bytes of
// them.
const uint8_t kHeader[43] = {0x01, 0x2A, 0x00, 0x00, 0x00, 0x56, 0x00, 0x65, 0x00, 0x6C, 0x00,
                             0x6D, 0x00, 0x61, 0x00, 0x72, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00,
                             0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x08, 0x00,
                             0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00};

// Stand-ins for serial connection objects: only their addresses matter.
char g_acSerialCom[2];
// n is 0 or 1; the two array elements give two distinct addresses.
CDataCom* SerialCom(int n)
{
    return reinterpret_cast<CDataCom*>(&g_acSerialCom[n]);
}

// Builds files byte by byte.
struct CBytes {
    std::vector<uint8_t> v;
    CBytes& U8(uint8_t n)
    {
        v.push_back(n);
        return *this;
    }
    // Little-endian: U16 writes the low byte first, and U32 the low half first.
    CBytes& U16(uint16_t n) { return U8(n & 0xFF).U8(n >> 8); }
    CBytes& U32(uint32_t n) { return U16(n & 0xFFFF).U16(n >> 16); }
    // Each character becomes one 16-bit unit, followed by a zero unit: 2 * (size + 1) bytes.
    CBytes& Text(const std::wstring& s)
    {
        for (wchar_t c : s)
            U16(static_cast<uint16_t>(c));
        return U16(0);
    }
    CBytes& Raw(const std::vector<uint8_t>& b)
    {
        v.insert(v.end(), b.begin(), b.end());
        return *this;
    }
    CBytes& Header()
    {
        v.insert(v.end(), kHeader, kHeader + 43);
        return *this;
    }
    // Tag 4 with length 5 (its own 4 bytes plus the on/off byte) makes 6 bytes in all.
    CBytes& EuCon(uint8_t bOn) { return U8(4).U32(5).U8(bOn); }
    // The end chunk is tag 255 with length 4 and no body, 5 bytes in all.
    CBytes& End() { return U8(255).U32(4); }
    CBytes& Port(const std::wstring& sPath, const std::wstring& sTty, uint8_t bOpen)
    {
        // The length is the 4 length bytes, two texts of 2 * (n + 1) bytes each, and the open
        // byte. For /dev/ttyUSB0 and ttyUSB0 that is 47, a 48-byte chunk.
        U8(2).U32(static_cast<uint32_t>(9 + 2 * (sPath.size() + sTty.size())));
        return Text(sPath).Text(sTty).U8(bOpen);
    }
    CBytes& Midi(uint8_t bPresent, uint8_t bInChosen, uint32_t nIn, uint8_t bOutChosen, uint32_t nOut,
                 uint32_t nMode, const std::vector<uint8_t>& vAdd)
    {
        // The length is 25 + add size: 4 length bytes, then 21 fixed bytes (present, input-chosen,
        // a zero, the input id, output-chosen, a zero, the output id, the mode, the add size), and
        // then the add bytes follow.
        U8(5).U32(static_cast<uint32_t>(25 + vAdd.size())).U8(bPresent).U8(bInChosen).U8(0).U32(nIn);
        U8(bOutChosen).U8(0).U32(nOut).U32(nMode).U32(static_cast<uint32_t>(vAdd.size()));
        return Raw(vAdd);
    }
    std::unique_ptr<CVlStream> Stream() const
    {
        return std::make_unique<CVlStream>(v.data(), static_cast<uint32_t>(v.size()));
    }
};

// Reads a little-endian u32. The top byte is cast to unsigned before its 24-bit shift so that the
// result cannot overflow int.
uint32_t U32At(const std::vector<uint8_t>& v, size_t n)
{
    return v[n] | (v[n + 1] << 8) | (v[n + 2] << 16) | (static_cast<uint32_t>(v[n + 3]) << 24);
}

// Reads at most nMaxUnits 16-bit units and stops at a zero. The default of 64 units matches the
// 128-byte text fields of the unit chunk.
std::wstring TextAt(const std::vector<uint8_t>& v, size_t n, size_t nMaxUnits = 64)
{
    std::wstring s;
    for (size_t i = 0; i < nMaxUnits; ++i) {
        const uint16_t u = static_cast<uint16_t>(v[n + 2 * i] | (v[n + 2 * i + 1] << 8));
        if (!u)
            break;
        s.push_back(static_cast<wchar_t>(u));
    }
    return s;
}

// nStart is the offset of the tag byte, and nSize is the whole chunk, tag included.
struct CHUNK {
    uint8_t nTag;
    size_t nStart;
    uint32_t nSize;
};

std::vector<CHUNK> Chunks(const std::vector<uint8_t>& v)
{
    std::vector<CHUNK> vChunks;
    size_t n = 0;
    // Walks on only while a 5-byte chunk head fits. The stored length lacks the tag byte, hence
    // the + 1.
    while (n + 5 <= v.size()) {
        const uint32_t nSize = U32At(v, n + 1) + 1;
        vChunks.push_back({v[n], n, nSize});
        // Stopping at a size below 5 keeps a zero or wrapped length from looping; a length of
        // 0xFFFFFFFF plus 1 wraps to 0.
        if (v[n] == 255 || nSize < 5)
            break;
        n += nSize;
    }
    return vChunks;
}

// Source and target installations share one shape: two network units, one serial port.
class SettingsFileTest : public ::testing::Test {
protected:
    // The saved installation: unit A (ID 5), unit B (ID 3), the MIDI and layout fakes, and one
    // serial port.
    void SetUp() override
    {
        m_pA = MakeNetworkUnit(L"SN-A", 5, L"Alpha");
        m_pB = MakeNetworkUnit(L"SN-B", 3, L"Beta");
        m_Host.m_vUnits = {&m_pA->info, &m_pB->info};
        m_Host.m_pMidi = &m_Midi;
        m_Host.m_pLayout = &m_Layout;
        m_Host.AddPort(L"/dev/ttyUSB0", L"ttyUSB0");
    }

    // Uses EXPECT because gtest's fatal ASSERT works only in functions returning void.
    std::vector<uint8_t> Save()
    {
        std::vector<uint8_t> v;
        EXPECT_EQ(m_Setup.SaveSetupToBytes(&v), VL_OK);
        return v;
    }

    CFakeSetupHost m_Host;
    CFakeMidi m_Midi;
    CFakeLOParams m_Layout;
    std::unique_ptr<FAKE_UNIT> m_pA, m_pB;
    // Declared last, so the host, MIDI, layout and units are built before it and outlive it.
    CVlSetup m_Setup{&m_Host};
};

TEST_F(SettingsFileTest, Save_HeaderIsTheFixed43Bytes)
{
    const std::vector<uint8_t> v = Save();
    ASSERT_GE(v.size(), 43u);
    EXPECT_EQ(std::vector<uint8_t>(v.begin(), v.begin() + 43), std::vector<uint8_t>(kHeader, kHeader + 43));
}

TEST_F(SettingsFileTest, Save_IntoAUsedBufferGivesTheSameBytes)
{
    const std::vector<uint8_t> vFresh = Save();
    // Larger and smaller buffers full of other bytes: the file is written over them, whole.
    for (const size_t nOld : {vFresh.size() + 100, vFresh.size() / 2}) {
        std::vector<uint8_t> v(nOld, 0xEE);
        ASSERT_EQ(m_Setup.SaveSetupToBytes(&v), VL_OK);
        EXPECT_EQ(v, vFresh) << nOld;
    }
}

TEST_F(SettingsFileTest, Save_ChunksInOrderWithTheirMeasuredSizes)
{
    // The switch on, 3 add bytes and a second port make every chunk kind appear, each port and
    // unit with its own chunk.
    m_Host.m_bEuCon = true;
    m_Midi.m_vAdd = {9, 8, 7};
    m_Host.AddPort(L"/dev/ttyS1", L"ttyS1");
    const std::vector<uint8_t> v = Save();
    const std::vector<CHUNK> vChunks = Chunks(v);
    std::vector<uint8_t> vTags;
    size_t nTotal = 0;
    for (const CHUNK& c : vChunks) {
        vTags.push_back(c.nTag);
        nTotal += c.nSize;
    }
    EXPECT_EQ(vTags, (std::vector<uint8_t>{1, 4, 5, 2, 2, 3, 3, 6, 255}));
    EXPECT_EQ(nTotal, v.size()) << "the file is exactly its chunks";
    // GetSetupSize must predict the written length exactly.
    EXPECT_EQ(v.size(), m_Setup.GetSetupSize());

    // EuCon: 04 05 00 00 00 01.
    EXPECT_EQ(std::vector<uint8_t>(v.begin() + 43, v.begin() + 49), (std::vector<uint8_t>{4, 5, 0, 0, 0, 1}));
    // The MIDI chunk is 26 fixed bytes (the tag plus length 25) and the 3 add bytes.
    EXPECT_EQ(vChunks[2].nSize, 26u + 3u);
    // The first port: 10 + 2 * (12 + 7) = 48 bytes for /dev/ttyUSB0 and ttyUSB0.
    EXPECT_EQ(vChunks[3].nSize, 10u + 2u * (12u + 7u));
    // Unit: 669 + record; the record lists 6 identity entries (4 texts), 4 gains, 2 names, 1 value.
    const uint32_t nRecord = 4 + 20 * (2 + 4 + 1) + 144 * (4 + 2);
    EXPECT_EQ(vChunks[5].nSize, 669u + nRecord);
    // The record's length sits at offset 665 of the unit chunk, just before the record bytes.
    EXPECT_EQ(U32At(v, vChunks[5].nStart + 665), nRecord);
    // The layout chunk is tag, length and count (9 bytes) plus the 7 on/off rows at 16 bytes each,
    // 121 in all.
    EXPECT_EQ(vChunks[7].nSize, 9u + 7u * 16u);
    EXPECT_EQ(std::vector<uint8_t>(v.end() - 5, v.end()), (std::vector<uint8_t>{255, 4, 0, 0, 0}));
}

TEST_F(SettingsFileTest, Save_UnitChunkCarriesIdentityAndPortText)
{
    // Unit A is a network unit; unit B an older-family unit (family 1) on a serial port.
    auto pSerial = MakeSerialUnit(1.0f, 8);
    CFakeVlParams& serial = *pSerial->pParams;
    serial.AddOlderRow(kPidModelNumber, 0, 2);
    serial.AddOlderRow(kPidSeriesNumber, 0, 3);
    serial.AddOlderRow(kPidRunNumber, 0, 7);
    // The port and unit B get the same connection address. With it, B's port field reads
    // /dev/ttyUSB0, while network unit A's reads NOPORT.
    m_Host.m_vPorts[0]->connection = SerialCom(0);
    pSerial->info.pSerialCom = SerialCom(0);
    m_Host.m_vUnits[1] = &pSerial->info;
    const std::vector<uint8_t> v = Save();
    const std::vector<CHUNK> vChunks = Chunks(v);
    ASSERT_EQ(vChunks[4].nTag, 3);
    // Offsets from the tag: 5 device type number, 9 model, 13 series, 17 run, 21 serial, 149 unit
    // ID, 153 name, 281 port, 409 device type text, 537 address, 665 record length. Each text
    // takes 128 bytes.
    const size_t a = vChunks[4].nStart, b = vChunks[5].nStart;
    EXPECT_EQ(U32At(v, a + 9), 12u);  // model
    EXPECT_EQ(U32At(v, a + 13), 0u);  // series and run: the network family has neither
    EXPECT_EQ(U32At(v, a + 17), 0u);
    EXPECT_EQ(U32At(v, b + 5), 1u);  // device type as a number: the family
    EXPECT_EQ(U32At(v, b + 9), 2u);
    EXPECT_EQ(U32At(v, b + 13), 3u);
    EXPECT_EQ(U32At(v, b + 17), 7u);
    EXPECT_EQ(TextAt(v, b + 409), L"");
    EXPECT_EQ(TextAt(v, a + 21), L"SN-A");
    EXPECT_EQ(U32At(v, a + 149), 5u);
    EXPECT_EQ(TextAt(v, a + 153), L"Alpha");
    EXPECT_EQ(TextAt(v, a + 281), L"NOPORT");
    EXPECT_EQ(TextAt(v, a + 409), L"KALO");
    EXPECT_EQ(TextAt(v, a + 537), L"10.77.0.2");
    EXPECT_EQ(TextAt(v, b + 281), L"/dev/ttyUSB0");
    // The port chunk says the port is open.
    EXPECT_EQ(v[vChunks[3].nStart + vChunks[3].nSize - 1], 1);
}

TEST_F(SettingsFileTest, Save_UnitWithoutLinkStateIsLeftOut)
{
    // Link state 0 drops unit B from the file, and GetChunkSize measures its chunk (tag 3, index
    // 1) as 0.
    m_pB->info.nLinkState = 0;
    const std::vector<CHUNK> vChunks = Chunks(Save());
    int nUnits = 0;
    for (const CHUNK& c : vChunks)
        nUnits += c.nTag == 3;
    EXPECT_EQ(nUnits, 1);
    EXPECT_EQ(m_Setup.GetChunkSize(3, 1), 0u);
}

TEST_F(SettingsFileTest, Save_TextsAreCutTo63Characters)
{
    const std::wstring sLong(80, L'x');
    // 80 characters are stored, and the name field at offset 153 keeps the first 63.
    m_pA->pParams->StoreText(m_pA->pParams->IndexOf(kPidUnitName), sLong);
    const std::vector<uint8_t> v = Save();
    const size_t a = Chunks(v)[4].nStart;
    EXPECT_EQ(TextAt(v, a + 153), std::wstring(63, L'x'));
}

TEST_F(SettingsFileTest, Save_LayoutEntriesByKind)
{
    // Two on/off rows plus the text row "Studio". Row 1 is set to 0 so that both on/off values
    // appear.
    CFakeLOParams layout(2, true);
    layout.m_vRows[1].fValue = 0.0f;
    m_Host.m_pLayout = &layout;
    const std::vector<uint8_t> v = Save();
    const std::vector<CHUNK> vChunks = Chunks(v);
    ASSERT_GE(vChunks.size(), 2u);
    const CHUNK chunk = vChunks[vChunks.size() - 2];
    ASSERT_EQ(chunk.nTag, 6);
    // Length 8 (length + count), two 16-byte on/off entries, then a 12-byte head (id, kind, size)
    // and "Studio" as 12 bytes with no terminator. The ids are the row indexes, and 0x3F800000 is
    // 1.0f.
    const std::vector<uint8_t> vExpected = CBytes()
                                               .U8(6)
                                               .U32(8 + 16 + 16 + 12 + 12)
                                               .U32(3)
                                               .U32(0)
                                               .U32(PARAM_KIND_ONOFF)
                                               .U32(4)
                                               .U32(0x3F800000)
                                               .U32(1)
                                               .U32(PARAM_KIND_ONOFF)
                                               .U32(4)
                                               .U32(0)
                                               .U32(2)
                                               .U32(PARAM_KIND_TEXT)
                                               .U32(12)
                                               .Raw({'S', 0, 't', 0, 'u', 0, 'd', 0, 'i', 0, 'o', 0})
                                               .v;
    EXPECT_EQ(std::vector<uint8_t>(v.begin() + chunk.nStart, v.begin() + chunk.nStart + chunk.nSize),
              vExpected);

    // Loaded back, the entries are checked but the GUI keeps its own layout.
    layout.m_vRows[0].fValue = 0.0f;
    auto pStream = std::make_unique<CVlStream>(v.data(), static_cast<uint32_t>(v.size()));
    EXPECT_EQ(m_Setup.LoadSetup(pStream.get(), nullptr, true), VL_OK);
    EXPECT_EQ(layout.m_vRows[0].fValue, 0.0f);
    EXPECT_EQ(layout.m_nSetCalls, 0);
}

TEST_F(SettingsFileTest, Save_WithoutLayoutParametersFails)
{
    m_Host.m_pLayout = nullptr;
    std::vector<uint8_t> v;
    EXPECT_EQ(m_Setup.SaveSetupToBytes(&v), VL_E_NOTREADY);
}

TEST_F(SettingsFileTest, Save_MidiChunkFields)
{
    struct CASE {
        const char* name;
        bool bRoot;
        int32_t nIn, nOut;
        std::vector<uint8_t> vExpected;  // bytes 5.. of the chunk
    };
    // InputOnly: present 1, input chosen 1, a zero, input 4, output not chosen, a zero, output -1
    // as FF FF FF FF, mode 1, add size 2, then AA BB. With no root, every flag is 0, both ids are
    // written as -1 and no add bytes follow.
    const CASE cases[] = {
        {"InputOnly", true, 4, -1, {1,    1, 0, 4, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF,
                                    0xFF, 1, 0, 0, 0, 2, 0, 0, 0, 0xAA, 0xBB}},
        {"NoRoot", false, 0, 0, {0,    0,    0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF,
                                 0xFF, 0xFF, 0, 0,    0,    0,    0,    0, 0, 0}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        m_Midi.m_nIn = c.nIn;
        m_Midi.m_nOut = c.nOut;
        m_Midi.m_nMode = 1;
        m_Midi.m_vAdd = {0xAA, 0xBB};
        m_Host.m_pMidi = c.bRoot ? &m_Midi : nullptr;
        const std::vector<uint8_t> v = Save();
        const CHUNK midi = Chunks(v)[2];
        ASSERT_EQ(midi.nTag, 5);
        // The chunk size is its 5-byte head plus the expected body.
        EXPECT_EQ(midi.nSize, 5 + c.vExpected.size());
        EXPECT_EQ(std::vector<uint8_t>(v.begin() + midi.nStart + 5, v.begin() + midi.nStart + midi.nSize),
                  c.vExpected);
    }
}

// ---- round trip ---------------------------------------------------------------------------------

TEST_F(SettingsFileTest, RoundTrip_TwoUnitsGetTheirSettingsWhenReady)
{
    // These values differ from a fresh unit's defaults, so finding each one on the target shows
    // that it was copied; the reported 42 must not be.
    CFakeVlParams& a = *m_pA->pParams;
    a.Store(a.IndexOf(kPidMicGain, 0), 1.5f);
    a.Store(a.IndexOf(kPidMicGain, 3), -7.0f);
    a.StoreText(a.IndexOf(kPidInChannelName, 1), L"Kick");
    a.Store(a.IndexOf(kPidInputGain), 42.0f);
    m_pB->pParams->Store(m_pB->pParams->IndexOf(kPidMicGain, 2), -12.0f);
    const std::vector<uint8_t> vFile = Save();

    // A second installation with the same units in their default state.
    CFakeSetupHost target;
    CFakeLOParams layout;
    auto pA2 = MakeNetworkUnit(L"SN-A", 9, L"Renamed");
    auto pB2 = MakeNetworkUnit(L"SN-B", 3, L"Beta");
    // Only A2 has the buffering fake, so only its burst is counted.
    CFakeIpCom ipcom;
    pA2->info.pIpCom = &ipcom;
    target.m_vUnits = {&pB2->info, &pA2->info};
    target.m_pLayout = &layout;
    CVlSetup setup(&target);
    CFakeLoadingStatus sheet;
    auto pStream = std::make_unique<CVlStream>(vFile.data(), static_cast<uint32_t>(vFile.size()));
    // Without import, the load only registers one status callback, and nothing is applied until
    // the callback is polled.
    ASSERT_EQ(setup.LoadSetup(pStream.get(), &sheet, false), VL_OK);
    ASSERT_EQ(sheet.m_vCallbacks.size(), 1u);
    EXPECT_EQ(setup.GetNumFileUnits(), 2u);

    // The pass that applies the last record still reports progress; the next one finishes.
    EXPECT_EQ(sheet.m_vCallbacks[0](false), std::optional<std::wstring>(L"Loading settings..."));
    EXPECT_EQ(sheet.m_vCallbacks[0](false), std::nullopt);
    // A clean finish marks the document not edited, once.
    EXPECT_EQ(target.m_vEdited, std::vector<bool>{false});

    CFakeVlParams& a2 = *pA2->pParams;
    EXPECT_EQ(a2.Value(a2.IndexOf(kPidMicGain, 0)), 1.5f);
    EXPECT_EQ(a2.Value(a2.IndexOf(kPidMicGain, 3)), -7.0f);
    EXPECT_EQ(a2.Text(a2.IndexOf(kPidInChannelName, 1)), L"Kick");
    EXPECT_EQ(pB2->pParams->Value(pB2->pParams->IndexOf(kPidMicGain, 2)), -12.0f);
    // Identity and reported values stay the target's own.
    EXPECT_EQ(a2.Value(a2.IndexOf(kPidUnitId)), 9.0f);
    EXPECT_EQ(a2.Text(a2.IndexOf(kPidUnitName)), L"Renamed");
    EXPECT_EQ(a2.Value(a2.IndexOf(kPidInputGain)), 0.0f);
    // Unit A's settings went out as one buffered burst.
    EXPECT_EQ(ipcom.m_nStarts, 1);
    EXPECT_EQ(ipcom.m_nLevel, 0);
    // The layout in the file does not change the GUI.
    EXPECT_EQ(layout.m_nSetCalls, 0);
}

// ---- malformed files ----------------------------------------------------------------------------

struct MALFORMED_CASE {
    const char* name;
    std::vector<uint8_t> vFile;
    tVlResult result;
    std::vector<bool> vEuConCalls;  // what the load applied
};

// A copy of the header with one byte replaced.
std::vector<uint8_t> HeaderWith(size_t nOffset, uint8_t nByte)
{
    std::vector<uint8_t> v(kHeader, kHeader + 43);
    v[nOffset] = nByte;
    return v;
}

// Most files carry a tag-4 "on" chunk. The expected switch calls show whether the load reached it
// before failing.
std::vector<MALFORMED_CASE> MalformedCases()
{
    std::vector<MALFORMED_CASE> v;
    v.push_back({"OtherProgramName", CBytes().Raw(HeaderWith(15, 'x')).EuCon(1).End().v, VL_E_FAIL, {}});
    v.push_back({"FormatVersion3", CBytes().Raw(HeaderWith(19, 3)).EuCon(1).End().v, VL_E_FAIL, {}});
    v.push_back({"ReservedWordSet", CBytes().Raw(HeaderWith(23, 1)).EuCon(1).End().v, VL_E_FAIL, {}});
    v.push_back({"FirstChunkNotHeader", CBytes().EuCon(1).Header().End().v, VL_E_FAIL, {}});
    v.push_back({"HeaderCutShort", std::vector<uint8_t>(kHeader, kHeader + 30), VL_E_FAIL, {}});
    v.push_back({"EmptyFile", {}, VL_E_FAIL, {}});
    // Length 0xFFFFFFFF plus the tag byte wraps to a chunk size of 0 in 32 bits; the load fails.
    v.push_back(
        {"LengthAllOnes", CBytes().Header().U8(9).U32(0xFFFFFFFF).U32(0).EuCon(1).End().v, VL_E_FAIL, {}});
    // Length 2 is shorter than the 4 length bytes themselves.
    v.push_back(
        {"LengthShorterThanChunkHeader", CBytes().Header().U8(9).U32(2).EuCon(1).End().v, VL_E_FAIL, {}});
    // The tag-4 chunk is applied before the load meets a chunk of 101 bytes that the file cannot
    // hold, so one switch call is expected despite the failure.
    v.push_back(
        {"ChunkRunsPastTheEnd", CBytes().Header().EuCon(1).U8(9).U32(100).U32(0).v, VL_E_FAIL, {true}});
    // Two bytes of a chunk head, short of the 5 a head needs.
    v.push_back({"TrailingPartialChunkHeader", CBytes().Header().EuCon(1).U8(4).U8(5).v, VL_E_FAIL, {true}});
    // Length 4 leaves no room for the on/off byte.
    v.push_back({"EuConChunkTooShort", CBytes().Header().U8(4).U32(4).End().v, VL_E_FAIL, {}});
    {
        CBytes unit;
        // Length 600 makes a 601-byte chunk, filled with 596 zero bytes after the length, 68 short
        // of the 669 minimum.
        unit.Header().U8(3).U32(600);
        unit.v.resize(unit.v.size() + 596);
        v.push_back({"UnitChunkBelow669", unit.End().v, VL_E_FAIL, {}});
    }
    {
        // A complete unit chunk, then a chunk running past the end: the record is not kept.
        CBytes unit;
        // Length 668 gives exactly 669 bytes, the smallest unit chunk.
        unit.Header().U8(3).U32(668);
        unit.v.resize(unit.v.size() + 664);
        v.push_back({"UnitRecordBeforeDamageDropped", unit.U8(9).U32(50).v, VL_E_FAIL, {}});
    }
    // Unknown tag 77 with length 8 covers 4 payload bytes. Its length carries the reader past
    // them, and the tag-4 chunk is then applied.
    v.push_back({"UnknownTagSkippedByLength",
                 CBytes().Header().U8(77).U32(8).U32(0x04040404).EuCon(1).End().v,
                 VL_OK,
                 {true}});
    // A valid tag-4 chunk and two 0xFF bytes follow the end tag, and none of them is applied.
    v.push_back({"BytesAfterEndIgnored", CBytes().Header().End().EuCon(1).U8(0xFF).U8(0xFF).v, VL_OK, {}});
    // With no end tag, data that runs out exactly at a chunk boundary is accepted.
    v.push_back({"NoEndChunk", CBytes().Header().EuCon(1).v, VL_OK, {true}});
    // A switch stored as off produces no enable call at all.
    v.push_back({"EuConOffLeavesItAlone", CBytes().Header().EuCon(0).End().v, VL_OK, {}});
    // A layout chunk for another GUI (3 parameters) is skipped; later chunks still load.
    v.push_back({"LayoutCountMismatchSkipped",
                 CBytes()
                     .Header()
                     .U8(6)
                     .U32(8 + 3 * 16)
                     .U32(3)
                     .U32(0)
                     .U32(2)
                     .U32(4)
                     .U32(0)
                     .U32(1)
                     .U32(2)
                     .U32(4)
                     .U32(0)
                     .U32(2)
                     .U32(2)
                     .U32(4)
                     .U32(0)
                     .EuCon(1)
                     .End()
                     .v,
                 VL_OK,
                 {true}});
    return v;
}

TEST_F(SettingsFileTest, Load_MalformedFilesTable)
{
    for (const MALFORMED_CASE& c : MalformedCases()) {
        SCOPED_TRACE(c.name);
        CFakeSetupHost host;
        CFakeLOParams layout;
        host.m_pLayout = &layout;
        CVlSetup setup(&host);
        CFakeLoadingStatus sheet;
        // The empty file uses a zero-size stream instead of CBytes.
        std::unique_ptr<CVlStream> pStream =
            c.vFile.empty() ? std::make_unique<CVlStream>(0u) : CBytes().Raw(c.vFile).Stream();
        EXPECT_EQ(setup.LoadSetup(pStream.get(), &sheet, false), c.result);
        EXPECT_EQ(host.m_vEuConCalls, c.vEuConCalls);
        // On failure no unit records are kept and no callback is registered.
        if (c.result != VL_OK) {
            EXPECT_EQ(setup.GetNumFileUnits(), 0u);
            EXPECT_TRUE(sheet.m_vCallbacks.empty());
        }
        EXPECT_EQ(layout.m_nSetCalls, 0);
    }
}

TEST_F(SettingsFileTest, Load_RefusedWithoutStreamOrInventory)
{
    EXPECT_EQ(m_Setup.LoadSetup(nullptr, nullptr, false), VL_E_POINTER);
    m_Host.m_bHasInventory = false;
    auto pStream = CBytes().Header().End().Stream();
    EXPECT_EQ(m_Setup.LoadSetup(pStream.get(), nullptr, false), VL_E_NOTREADY);
}

TEST_F(SettingsFileTest, Load_KeepsAtMost16UnitRecords)
{
    // Chunk 4 is unit A's. Loading 18 copies of it shows the record count stopping at 16.
    const std::vector<uint8_t> vFile = Save();
    const CHUNK unit = Chunks(vFile)[4];
    CBytes file;
    file.Header();
    for (int i = 0; i < 18; ++i)
        file.Raw(std::vector<uint8_t>(vFile.begin() + unit.nStart, vFile.begin() + unit.nStart + unit.nSize));
    file.End();
    auto pStream = file.Stream();
    EXPECT_EQ(m_Setup.LoadSetup(pStream.get(), nullptr, true), VL_OK);
    EXPECT_EQ(m_Setup.GetNumFileUnits(), 16u);
}

// ---- MIDI chunk ---------------------------------------------------------------------------------

TEST_F(SettingsFileTest, Load_MidiChunkTable)
{
    struct CASE {
        const char* name;
        std::vector<uint8_t> vChunk;
        size_t nCurrentAdd;  // the root's additional-data size before loading
        std::vector<std::wstring> vCalls;
    };
    const CASE cases[] = {
        {"BothChosenSameAddSize",
         CBytes().Midi(1, 1, 4, 1, 6, 1, {1, 2, 3}).v,
         3,
         {L"In(4,-)", L"Out(6,-)", L"Mode(1)", L"Add(3)"}},
        {"AddSizeDiffersClearsIt",
         CBytes().Midi(1, 1, 4, 1, 6, 1, {1, 2, 3}).v,
         2,
         {L"In(4,-)", L"Out(6,-)", L"Mode(1)", L"Add(0)"}},
        {"InputOnlyKeepsMode", CBytes().Midi(1, 1, 4, 0, 0xFFFFFFFF, 1, {}).v, 0, {L"In(4,-)", L"Add(0)"}},
        {"Id65535MeansNone",
         CBytes().Midi(1, 1, 65535, 1, 65535, 0, {}).v,
         0,
         {L"In(-1,-)", L"Out(-1,-)", L"Mode(0)", L"Add(0)"}},
        {"NotPresentOnlyClearsAdd", CBytes().Midi(0, 1, 4, 1, 6, 1, {}).v, 0, {L"Add(0)"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeMidi midi;
        // The root's current add size decides the outcome: an equal size (3) passes the file's 3
        // bytes, and a different one clears the data to 0.
        midi.m_vAdd.assign(c.nCurrentAdd, 0);
        m_Host.m_pMidi = &midi;
        auto pStream = CBytes().Header().Raw(c.vChunk).EuCon(1).End().Stream();
        EXPECT_EQ(m_Setup.LoadSetup(pStream.get(), nullptr, true), VL_OK);
        EXPECT_EQ(midi.m_vCalls, c.vCalls);
        // Every case reloads through the same host, so the recorded switch calls are cleared.
        m_Host.m_vEuConCalls.clear();
    }
    // The stored bytes of a mismatched additional block are skipped with the chunk: the
    // EuCon chunk after it is still read.
    CFakeMidi midi;
    m_Host.m_pMidi = &midi;
    // Six add bytes against a root holding none. The sizes differ, so these bytes, laid out like a
    // tag-4 chunk, are skipped with the MIDI chunk.
    auto pStream = CBytes().Header().Midi(1, 0, 0, 0, 0, 0, {4, 5, 0, 0, 0, 1}).EuCon(1).End().Stream();
    EXPECT_EQ(m_Setup.LoadSetup(pStream.get(), nullptr, true), VL_OK);
    EXPECT_EQ(m_Host.m_vEuConCalls, std::vector<bool>{true});
}

// ---- serial-port chunk --------------------------------------------------------------------------

TEST_F(SettingsFileTest, Load_PortChunkTable)
{
    // The alerts name the tty first, then the path in brackets.
    const std::wstring sOpenFail =
        L"Velmar cannot open port:\nttyUSB0 (/dev/ttyUSB0)\n\nThe port might be in use by another program";
    const std::wstring sNotFound = L"Velmar cannot find port:\nttyACM9 (/dev/ttyACM9)";
    struct CASE {
        const char* name;
        std::wstring sPath, sTty;
        uint8_t bOpen;
        bool bConnected;
        std::vector<tVlResult> vPortResults;
        std::vector<uint16_t> vAnswers;
        tVlResult result;
        size_t nAddCalls;
        std::vector<std::wstring> vMessages;
        bool bEuConAfter;  // the chunk after the port was read
    };
    const CASE cases[] = {
        {"OpensSavedPort", L"/dev/ttyUSB0", L"ttyUSB0", 1, false, {}, {}, VL_OK, 1, {}, true},
        {"ClosedPortLeftAlone", L"/dev/ttyUSB0", L"ttyUSB0", 0, false, {}, {}, VL_OK, 0, {}, true},
        {"AlreadyConnectedNoMessage", L"/dev/ttyUSB0", L"ttyUSB0", 1, true, {}, {}, VL_OK, 0, {}, true},
        {"BusyContinue",
         L"/dev/ttyUSB0",
         L"ttyUSB0",
         1,
         false,
         {VL_E_FAIL},
         {IVlSetupHost::BUTTON_CONTINUE},
         VL_OK,
         1,
         {sOpenFail},
         true},
        {"BusyCancelStops",
         L"/dev/ttyUSB0",
         L"ttyUSB0",
         1,
         false,
         {VL_E_FAIL},
         {IVlSetupHost::BUTTON_CANCEL},
         VL_E_ABORT,
         1,
         {sOpenFail},
         false},
        {"BusyRetryOpensAgain",
         L"/dev/ttyUSB0",
         L"ttyUSB0",
         1,
         false,
         {VL_E_FAIL, VL_OK},
         {IVlSetupHost::BUTTON_RETRY},
         VL_OK,
         2,
         {sOpenFail},
         true},
        {"MissingPortContinue",
         L"/dev/ttyACM9",
         L"ttyACM9",
         1,
         false,
         {},
         {IVlSetupHost::BUTTON_CONTINUE},
         VL_OK,
         0,
         {sNotFound},
         true},
        {"SamePathOtherNameIsMissing",
         L"/dev/ttyUSB0",
         L"other",
         1,
         false,
         {},
         {},
         VL_OK,
         0,
         {L"Velmar cannot find port:\nother (/dev/ttyUSB0)"},
         true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeSetupHost host;
        // The host always has /dev/ttyUSB0 named ttyUSB0. A saved port that differs in path or in
        // name counts as missing.
        host.AddPort(L"/dev/ttyUSB0", L"ttyUSB0")->connection = c.bConnected ? SerialCom(0) : nullptr;
        host.m_nPortResults.assign(c.vPortResults.begin(), c.vPortResults.end());
        host.m_nAnswers.assign(c.vAnswers.begin(), c.vAnswers.end());
        CVlSetup setup(&host);
        auto pStream = CBytes().Header().Port(c.sPath, c.sTty, c.bOpen).EuCon(1).End().Stream();
        EXPECT_EQ(setup.LoadSetup(pStream.get(), nullptr, true), c.result);
        EXPECT_EQ(host.m_vAddedPorts.size(), c.nAddCalls);
        std::vector<std::wstring> vTexts;
        for (const auto& m : host.m_vMessages) {
            vTexts.push_back(m.sText);
            EXPECT_EQ(m.sTitle, L"File Load Error");
            EXPECT_EQ(m.nButtonSet, 3);
        }
        EXPECT_EQ(vTexts, c.vMessages);
        // Cancel is the only case that stops before the tag-4 chunk.
        EXPECT_EQ(host.m_vEuConCalls.size(), c.bEuConAfter ? 1u : 0u);
    }
}

// ---- import and file units ----------------------------------------------------------------------

TEST_F(SettingsFileTest, Import_AppliesPortsEuConMidiButConnectsNoUnit)
{
    // A connected port and the switch on make the saved file ask for the port to be opened and the
    // switch enabled.
    m_Host.m_vPorts[0]->connection = SerialCom(0);
    m_Host.m_bEuCon = true;
    m_Midi.m_nIn = 2;
    m_Midi.m_nOut = 3;
    const std::vector<uint8_t> vFile = Save();

    CFakeSetupHost target;
    CFakeMidi midi;
    target.m_pMidi = &midi;
    target.AddPort(L"/dev/ttyUSB0", L"ttyUSB0");
    // The target knows a device with A's serial, yet the import must not connect it.
    target.AddDevice(L"SN-A", L"10.77.0.2");
    CVlSetup setup(&target);
    CFakeLoadingStatus sheet;
    auto pStream = std::make_unique<CVlStream>(vFile.data(), static_cast<uint32_t>(vFile.size()));
    EXPECT_EQ(setup.LoadSetup(pStream.get(), &sheet, true), VL_OK);
    EXPECT_TRUE(sheet.m_vCallbacks.empty());
    EXPECT_EQ(target.m_vAddedPorts, std::vector<std::wstring>{L"/dev/ttyUSB0"});
    EXPECT_TRUE(target.m_vAddedDevices.empty());
    EXPECT_EQ(target.m_vEuConCalls, std::vector<bool>{true});
    EXPECT_EQ(midi.m_nIn, 2);
    EXPECT_EQ(midi.m_nOut, 3);

    ASSERT_EQ(setup.GetNumFileUnits(), 2u);
    uint32_t nUnitId = 0;
    std::wstring sSerial, sType, sName;
    // Index 1 is unit B, in saved order; the unique_ptr takes the returned stream.
    std::unique_ptr<CVlStream> pRecord(setup.GetFileUnit(1, &nUnitId, &sSerial, &sType, &sName, nullptr));
    ASSERT_TRUE(pRecord);
    EXPECT_EQ(nUnitId, 3u);
    EXPECT_EQ(sSerial, L"SN-B");
    EXPECT_EQ(sType, L"KALO");
    EXPECT_EQ(sName, L"Beta");
    // The record holds the 4-byte prefix and B's list record, and it comes back positioned at its
    // end, hence the rewind before ReadPreset.
    EXPECT_EQ(pRecord->GetSize(), 4 + m_Setup.GetPresetSize(&m_pB->info));
    EXPECT_EQ(pRecord->GetPosition(), pRecord->GetSize());
    EXPECT_EQ(setup.GetFileUnit(2, &nUnitId, &sSerial, &sType, &sName, nullptr), nullptr);

    // The record applies to a connected unit through the cloning road.
    auto pTarget = MakeNetworkUnit(L"SN-X", 1, L"X");
    m_pB->pParams->Store(m_pB->pParams->IndexOf(kPidMicGain, 1), 0.0f);
    pRecord->Seek(0, CVlStream::SEEK_ORIGIN_SET, nullptr);
    EXPECT_EQ(setup.ReadPreset(pRecord.get(), &pTarget->info), VL_OK);
}

// ---- the loading status callback ----------------------------------------------------------------

class LoadStatusTest : public SettingsFileTest {
protected:
    // fnEdit changes the saved file before it is loaded.
    void Load(CFakeSetupHost* pTarget, CVlSetup* pSetup,
              const std::function<void(std::vector<uint8_t>&)>& fnEdit = nullptr)
    {
        // pTarget goes unused, because the setup passed in already holds its host.
        std::vector<uint8_t> vFile = Save();
        if (fnEdit)
            fnEdit(vFile);
        auto pStream = std::make_unique<CVlStream>(vFile.data(), static_cast<uint32_t>(vFile.size()));
        // An ASSERT inside this void helper ends only the helper, not the test.
        ASSERT_EQ(pSetup->LoadSetup(pStream.get(), &m_Sheet, false), VL_OK);
        ASSERT_EQ(m_Sheet.m_vCallbacks.size(), 1u);
        (void)pTarget;
    }
    // Runs one pass of the registered callback; true asks it to cancel.
    std::optional<std::wstring> Poll(bool bCancel = false) { return m_Sheet.m_vCallbacks[0](bCancel); }

    // Advance moves the loop's clock, and RunPending runs deferred work such as the alert.
    CManualMainLoop m_Loop;
    CFakeLoadingStatus m_Sheet;
};

TEST_F(LoadStatusTest, WaitsForUnitsConnectsSavedDevicesAndRediscovers)
{
    // Only A is saved, so the target waits for A alone.
    m_Host.m_vUnits = {&m_pA->info};  // only A was connected when saved
    CFakeSetupHost target;
    target.AddDevice(L"SN-A", L"10.77.0.2");
    CVlSetup setup(&target);
    Load(&target, &setup);

    // The first poll asks the host to add SN-A's device and lists the unit with its name and ID.
    EXPECT_EQ(Poll(), std::optional<std::wstring>(
                          L"Loading settings... Connecting to devices: \n  SN-A (\"Alpha\", ID: 5)\n"));
    EXPECT_EQ(target.m_vAddedDevices, std::vector<std::wstring>{L"SN-A"});
    EXPECT_EQ(target.m_nDiscoveries, 0);

    // The unit appears but is not ready yet; after 10 s discovery repeats and it is asked again.
    auto pA2 = MakeNetworkUnit(L"SN-A", 5, L"Alpha");
    pA2->info.nLinkState = ULS_LINK_UP;
    target.m_vUnits = {&pA2->info};
    // After 5 s the unit is present but not ready: no rediscovery and no call to it yet.
    m_Loop.Advance(5.0);
    EXPECT_TRUE(Poll().has_value());
    EXPECT_EQ(target.m_nDiscoveries, 0);
    EXPECT_TRUE(pA2->pParams->m_vGuiCalls.empty());
    // 5.5 s more brings 10.5 s, past 10, so discovery runs again and the unit gets Synchronize(1).
    m_Loop.Advance(5.5);
    EXPECT_TRUE(Poll().has_value());
    EXPECT_EQ(target.m_nDiscoveries, 1);
    EXPECT_EQ(pA2->pParams->m_vGuiCalls, std::vector<std::string>{"Synchronize(1)"});

    // The ready unit gets its record on this poll, which still reports progress. The next poll
    // finishes and drops the records.
    pA2->info.nLinkState = ULS_READY;
    EXPECT_EQ(Poll(), std::optional<std::wstring>(L"Loading settings..."));
    EXPECT_EQ(Poll(), std::nullopt);
    EXPECT_EQ(target.m_vEdited, std::vector<bool>{false});
    EXPECT_EQ(setup.GetNumFileUnits(), 0u);
}

TEST_F(LoadStatusTest, CancelDropsTheRecordsAndLeavesTheDocumentMark)
{
    CFakeSetupHost target;
    CVlSetup setup(&target);
    Load(&target, &setup);
    EXPECT_EQ(Poll(true), std::nullopt);
    EXPECT_EQ(setup.GetNumFileUnits(), 0u);
    EXPECT_TRUE(target.m_vEdited.empty());
    m_Loop.RunPending();
    EXPECT_TRUE(target.m_vMessages.empty());
}

TEST_F(LoadStatusTest, RejectedRecordAbandonsLoudlyAndKeepsTheDocumentEdited)
{
    // B's record in the file is damaged (its first entry of no known kind): it is rejected.
    CFakeSetupHost target;
    auto pA2 = MakeNetworkUnit(L"SN-A", 5, L"Alpha");
    auto pB2 = MakeNetworkUnit(L"SN-B", 3, L"Beta");
    target.m_vUnits = {&pA2->info, &pB2->info};
    CVlSetup setup(&target);
    Load(&target, &setup, [](std::vector<uint8_t>& v) {
        const CHUNK b = Chunks(v)[5];
        ASSERT_EQ(b.nTag, 3);
        // 665 + 16 = 681, the kind field of B's first entry; 9 is no known kind.
        ASSERT_EQ(U32At(v, b.nStart + 681), PARAM_KIND_TEXT);  // leading u32, count, id, channel
        v[b.nStart + 681] = 9;
    });

    EXPECT_EQ(Poll(), std::nullopt);
    EXPECT_TRUE(target.m_vMessages.empty()) << "the alert waits for the sheet's callback to return";
    m_Loop.RunPending();
    ASSERT_EQ(target.m_vMessages.size(), 1u);
    // The alert names only the rejected unit, with its name and ID, not A, whose record applied.
    EXPECT_NE(target.m_vMessages[0].sText.find(L"SN-B (\"Beta\", ID: 3)"), std::wstring::npos);
    EXPECT_EQ(target.m_vMessages[0].sText.find(L"SN-A"), std::wstring::npos);
    EXPECT_EQ(target.m_vEdited, std::vector<bool>{true});
    EXPECT_EQ(setup.GetNumFileUnits(), 0u);
}

TEST_F(LoadStatusTest, HoleInTheUnitListAbandons)
{
    CFakeSetupHost target;
    // A null entry in the target's unit list abandons the load, and the alert lists both saved
    // units.
    target.m_vUnits = {nullptr};
    CVlSetup setup(&target);
    Load(&target, &setup);
    EXPECT_EQ(Poll(), std::nullopt);
    EXPECT_EQ(target.m_vEdited, std::vector<bool>{true});
    m_Loop.RunPending();
    ASSERT_EQ(target.m_vMessages.size(), 1u);
    EXPECT_NE(target.m_vMessages[0].sText.find(L"SN-A"), std::wstring::npos);
    EXPECT_NE(target.m_vMessages[0].sText.find(L"SN-B"), std::wstring::npos);
}

TEST_F(LoadStatusTest, FileWithoutUnitsFinishesCleanAtOnce)
{
    // With no units saved, the first poll finishes at once, not edited and with no alert.
    m_Host.m_vUnits.clear();
    CFakeSetupHost target;
    CVlSetup setup(&target);
    Load(&target, &setup);
    EXPECT_EQ(Poll(), std::nullopt);
    EXPECT_EQ(target.m_vEdited, std::vector<bool>{false});
    m_Loop.RunPending();
    EXPECT_TRUE(target.m_vMessages.empty());
}

TEST_F(LoadStatusTest, CallbackOutlivingTheSetupFinishesQuietly)
{
    CFakeSetupHost target;
    auto pSetup = std::make_unique<CVlSetup>(&target);
    Load(&target, pSetup.get());
    // The setup is destroyed before the poll, and the callback must still return nullopt.
    pSetup.reset();
    EXPECT_EQ(Poll(), std::nullopt);
}

}  // namespace
