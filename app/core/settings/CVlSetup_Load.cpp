// Reading the settings file and connecting the saved units as they appear.
//
// Chunk sizes come from the file, so every chunk is checked against its tag's fixed part and the
// end of the stream before a reader sees it: a chunk shorter than that, or one running past the
// end, stops the load with 0x80004005. Readers never read past their chunk.
#include "app/core/settings/CVlSetup.h"

#include <algorithm>

#include "app/core/settings/CVlSetup_IO.h"
#include "app/core/settings/SUnitInfo.h"
#include "platform/mainloop/MainLoop.h"
#include "shared/VlGuiHost.h"
#include "shared/VlHugePages.h"
#include "shared/VlInvent.h"
#include "shared/VlRoots.h"
#include "shared/VlUnit.h"
#include "shared/vocab/VlParamIds.h"

using namespace VlSetupIO;

namespace {

const wchar_t swcFileLoadError[] = L"File Load Error";
const wchar_t swcLoading[] = L"Loading settings...";
// Follows swcLoading in the sheet's status text, the leading space keeping the two apart, with one
// line per waiting unit after its newline.
const wchar_t swcConnecting[] = L" Connecting to devices: \n";

// ReadMidiChunk maps exactly this value, for either the input or the output ID, to -1.
constexpr uint32_t MIDI_ID_NONE_16 = 65535;  // an ID stored by a 16-bit writer

// The smallest size a chunk of this tag can have.
uint32_t MinChunkSize(uint8_t nTag)
{
    // Sizes as the readers consume them: a MIDI chunk's 26 is the 5-byte chunk header, five flag
    // bytes and four u32s; a port's 10 is the header, two empty 0-terminated texts of 2 bytes each
    // and the open byte; a layout's 9 is the header and its entry count.
    switch (nTag) {
    case CVlSetup::TAG_HEADER: return CVlSetup::HEADER_SIZE;
    case CVlSetup::TAG_PORT: return CVlSetup::PORT_FIXED_SIZE;
    case CVlSetup::TAG_UNIT: return CVlSetup::UNIT_FIXED_SIZE;
    case CVlSetup::TAG_EUCON: return CVlSetup::EUCON_SIZE;
    case CVlSetup::TAG_MIDI: return CVlSetup::MIDI_FIXED_SIZE;
    case CVlSetup::TAG_LAYOUT: return CVlSetup::LAYOUT_FIXED_SIZE;
    // The end tag and unknown tags need only their header; since every minimum is at least 5, a
    // wrapped size of 0 is refused and each step of the load loop moves on by at least 5 bytes.
    default: return CVlSetup::CHUNK_HEADER_SIZE;
    }
}

// Units up to a 0 (consumed) or until the chunk's end; false when the stream ends first.
bool ReadTerminated(CVlStream* pStream, uint32_t nEnd, std::wstring* pText)
{
    pText->clear();
    // Bounded by nEnd rather than by a count: with 3 bytes left before nEnd only one unit is read,
    // and the odd byte stays for the next field.
    while (pStream->GetPosition() + 2 <= nEnd) {
        uint16_t nUnit = 0;
        if (!ReadU16(pStream, &nUnit))
            return false;
        // The terminator is consumed so the next field starts right after it; a text running up to
        // nEnd without one is still accepted.
        if (nUnit == 0)
            return true;
        pText->push_back(static_cast<wchar_t>(nUnit));
    }
    return true;
}

std::wstring UnitLine(const std::wstring& sSerial, const std::wstring& sName, uint32_t nUnitId)
{
    // Serial "A1", name "Desk" and ID 7 give two spaces, A1 ("Desk", ID: 7) and a newline; used
    // both for the sheet's waiting list and for the final alert.
    return L"  " + sSerial + L" (\"" + sName + L"\", ID: " + std::to_wstring(nUnitId) + L")\n";
}

// The unit's text of nId; empty when it cannot be read.
std::wstring TextOf(IVlParams* pParams, uint32_t nId)
{
    // Parameter ID to index first, with 0 as GetParamIndex's second argument, then the value; the
    // float is fetched but only the text is used.
    uint32_t nIndex = 0;
    float fValue = 0.0f;
    std::wstring sText;
    if (pParams->GetParamIndex(nId, 0, &nIndex) != PR_DONE ||
        pParams->GetParam(nIndex, &fValue, &sText) != PR_DONE)
        return std::wstring();
    return sText;
}

}  // namespace

tVlResult CVlSetup::PeekChunkHeader(CVlStream* pStream, uint8_t* pTag, uint32_t* pSize, uint32_t* pStart)
{
    if (!pStream || !pTag || !pSize || !pStart)
        return VL_E_POINTER;
    // The stream goes back to this position whether or not the reads succeed, so the caller can
    // hand the same stream straight to a reader that parses the header itself.
    const uint32_t nStart = pStream->GetPosition();
    uint32_t nLength = 0;
    const bool bOk = ReadU8(pStream, pTag) && ReadU32(pStream, &nLength);
    SeekTo(pStream, nStart);
    if (!bOk)
        return VL_E_FAIL;
    *pStart = nStart;
    *pSize = nLength + 1;  // 0xFFFFFFFF wraps to 0: refused by the loader's size check
    return VL_OK;
}

tVlResult CVlSetup::LoadSetup(CVlStream* pStream, IVlLoadingStatus* pDialog, bool bImport)
{
    if (!pStream)
        return VL_E_POINTER;
    if (!m_pHost || !m_pHost->HasInventory())
        return VL_E_NOTREADY;
    // Cleared before the file is looked at, so a refused file leaves no records of the previous
    // load behind.
    m_vLoaded.clear();
    m_nFormatVersion = 0;
    m_nReserved = 0;
    // Bumped even for a file that is refused, so callbacks installed by the previous load stop at
    // their next call.
    ++m_nLoadGeneration;

    if (pStream->GetSize() == 0 || !SeekTo(pStream, 0))
        return VL_E_FAIL;
    const uint32_t nEnd = pStream->GetSize();
    uint8_t nTag = 0;
    uint32_t nSize = 0, nStart = 0;
    if (PeekChunkHeader(pStream, &nTag, &nSize, &nStart) != VL_OK || nTag != TAG_HEADER)
        return VL_E_FAIL;
    // 43 is 5 header bytes, the program name's six units and its 0 (14 bytes), the version and
    // reserved u32s (8) and 16 bytes passed over.
    if (nSize < HEADER_SIZE || nSize > nEnd)
        return VL_E_FAIL;
    uint32_t nCounter = 0;
    tVlResult r = ReadHeaderChunk(pStream, &nCounter);
    if (r != VL_OK)
        return r;
    // Continuing from the header's own size rather than from what ReadHeaderChunk consumed passes
    // over any bytes a longer header carries beyond the known 43.
    nCounter = nSize;
    SeekTo(pStream, nCounter);

    // A load that stops keeps no unit records: nothing half-read reaches a unit.
    auto stop = [this](tVlResult nResult) {
        m_vLoaded.clear();
        return nResult;
    };
    while (nCounter < nEnd) {
        if (PeekChunkHeader(pStream, &nTag, &nSize, &nStart) != VL_OK)
            return stop(VL_E_FAIL);  // a chunk shorter than its own header
        // A 100-byte file with a chunk starting at 90 whose length field is 14 has size 15, more
        // than the 10 bytes left, and stops the load.
        if (nSize < MinChunkSize(nTag) || nSize > nEnd - nStart)
            return stop(VL_E_FAIL);
        // Chunks after the end tag are never read, even when bytes remain.
        if (nTag == TAG_END)
            break;
        uint32_t nConsumed = 0;
        switch (nTag) {
        case TAG_PORT: r = ReadPortChunk(pStream, &nConsumed); break;
        case TAG_UNIT: r = ReadUnitChunk(pStream, &nConsumed); break;
        case TAG_EUCON: r = ReadEuConChunk(pStream, &nConsumed); break;
        case TAG_MIDI: r = ReadMidiChunk(pStream, &nConsumed); break;
        case TAG_LAYOUT: r = ReadLayoutChunk(pStream, &nConsumed); break;
        default:
            r = VL_OK;
            nConsumed = nSize;
            break;  // unknown: skipped by its length
        }
        // Of the readers here only ReadPortChunk returns this, when the user picks Retry; nCounter
        // stays put, so the same chunk is peeked and read again as often as the user retries.
        if (r == RESULT_RETRY) {
            SeekTo(pStream, nStart);
            continue;
        }
        // Cancel in a port alert ends the whole load and drops the unit records already kept;
        // ports, EuCon and MIDI applied by earlier chunks stay applied.
        if (r == VL_E_ABORT)
            return stop(VL_E_ABORT);
        // A failing reader, or one that read a different amount, costs only its chunk.
        nCounter = nStart + nSize;
        // The reader's position and its counter are ignored: the next chunk is found from the
        // checked size, so a reader that reads too little or too much cannot shift the loop.
        SeekTo(pStream, nCounter);
    }

    // An import stops after reading: its unit records stay in m_vLoaded for GetFileUnit and no
    // callback is installed.
    if (bImport)
        return VL_OK;
    if (pDialog) {
        // The generation and the weak alive flag are captured by value so the callback can tell,
        // before it touches this, whether the object still lives and this load is still the
        // current one.
        const uint32_t nGeneration = m_nLoadGeneration;
        std::weak_ptr<bool> pAlive = m_pAlive;
        // Shared, so copies of the callback agree on when discovery last ran.
        auto pLast = std::make_shared<std::chrono::steady_clock::time_point>(SteadyNow());
        pDialog->AddStatusCallback(
            [this, pAlive, nGeneration, pLast](bool bCancel) -> std::optional<std::wstring> {
                const auto pLock = pAlive.lock();
                if (!pLock || !*pLock || nGeneration != m_nLoadGeneration)
                    return std::nullopt;  // this object or this load is gone
                return LoadStatus(bCancel, pLast.get());
            });
    }
    return VL_OK;
}

std::optional<std::wstring> CVlSetup::LoadStatus(bool bCancel, std::chrono::steady_clock::time_point* pLast)
{
    // Cancel drops the records; the ports, EuCon and MIDI settings already applied are kept.
    if (bCancel) {
        m_vLoaded.clear();
        return std::nullopt;
    }
    bool bResync = false;
    const auto tNow = SteadyNow();
    // pLast starts at the load's own time, so the first discovery broadcast goes out only after
    // more than 10 seconds of waiting, and later ones at most once per 10 seconds.
    if (tNow - *pLast > std::chrono::duration<double>(REDISCOVER_SECONDS)) {
        if (m_pHost)
            m_pHost->StartDiscovery();
        *pLast = tNow;
        // Only the pass right after a broadcast asks found but unready units to synchronize.
        bResync = true;
    }
    std::wstring sStatus;
    const tVlResult r = ConnectLoadedUnits(&sStatus, bResync);
    // VL_OK means every record was applied before this pass, so the pass after the last record is
    // applied ends the load, marks the document unedited and frees the records, and with them the
    // file copy.
    if (r == VL_OK) {
        SetEdited(false);
        m_vLoaded.clear();
        return std::nullopt;
    }
    if (r == VL_E_ABORT) {
        // Some settings never reached their units: say which, and leave the document edited so
        // the user does not take the installation for the saved one. A file without units has
        // nothing left to apply and is loaded.
        // The alert is posted: a modal loop run inside the sheet's timer would call this
        // callback again.
        const std::wstring sUnits = UnappliedUnitsText();
        // Cleared only after the text is built, since UnappliedUnitsText reads the records'
        // identities.
        m_vLoaded.clear();
        SetEdited(!sUnits.empty());
        if (!sUnits.empty()) {
            std::weak_ptr<bool> pAlive = m_pAlive;
            PostToMain([this, pAlive, sUnits] {
                const auto pLock = pAlive.lock();
                if (pLock && *pLock && m_pHost)
                    m_pHost->ShowMessageBox(
                        swcFileLoadError,
                        L"The saved settings could not be applied to these units:\n" + sUnits, 0);
            });
        }
        return std::nullopt;
    }
    // Any other result, RESULT_PENDING included, keeps the sheet waiting with this text.
    std::wstring sText = swcLoading;
    if (!sStatus.empty())
        sText += swcConnecting + sStatus;
    return sText;
}

std::wstring CVlSetup::UnappliedUnitsText()
{
    std::wstring sLines;
    for (size_t i = 0; i < m_vLoaded.size(); ++i) {
        const SLoadedUnit& loaded = m_vLoaded[i];
        if (loaded.bApplied || !loaded.pStream)
            continue;
        UNIT_IDENTITY id;
        // A record whose identity cannot be read is named by its 1-based place among the kept
        // records, e.g. "unit 2 of the file".
        if (ReadUnitIdentity(loaded.pStream.get(), &id))
            sLines += UnitLine(id.sSerial, id.sName, id.nUnitId);
        else
            sLines += L"  unit " + std::to_wstring(i + 1) + L" of the file\n";
    }
    return sLines;
}

tVlResult CVlSetup::ReadHeaderChunk(CVlStream* pStream, uint32_t* pCounter)
{
    if (!pStream || !pCounter)
        return VL_E_POINTER;
    const uint32_t nStart = pStream->GetPosition();
    uint8_t nTag = 0;
    uint32_t nLength = 0;
    // The tag is checked only after both reads, and the length read here bounds the name loop
    // below.
    if (!ReadU8(pStream, &nTag) || !ReadU32(pStream, &nLength) || nTag != TAG_HEADER)
        return VL_E_FAIL;
    std::wstring sName;
    uint32_t nChars = 0;
    for (;;) {
        uint16_t nUnit = 0;
        // Stops once 2 × nChars reaches nLength, computed in 64 bits so a huge length cannot wrap;
        // the 0 that ends the name is consumed.
        if (2 * static_cast<uint64_t>(nChars) >= nLength || !ReadU16(pStream, &nUnit) || nUnit == 0)
            break;
        sName.push_back(static_cast<wchar_t>(nUnit));
        ++nChars;
    }
    // Both fields are stored in the object before the checks below, so a refused file leaves its
    // version and reserved value readable through the getters.
    if (!ReadU32(pStream, &m_nFormatVersion) || !ReadU32(pStream, &m_nReserved))
        return VL_E_FAIL;
    // Only a file named for this program, of format 4 exactly and with reserved 0, is accepted;
    // older and newer formats are both refused.
    if (sName != swcProgramName || m_nFormatVersion != FORMAT_VERSION || m_nReserved != 0)
        return VL_E_FAIL;
    if (!Skip(pStream, 16))
        return VL_E_FAIL;
    *pCounter += pStream->GetPosition() - nStart;
    return VL_OK;
}

tVlResult CVlSetup::ReadEuConChunk(CVlStream* pStream, uint32_t* pCounter)
{
    if (!pStream || !pCounter)
        return VL_E_POINTER;
    uint8_t nTag = 0, bOn = 0;
    uint32_t nLength = 0;
    if (!ReadU8(pStream, &nTag) || !ReadU32(pStream, &nLength) || !ReadU8(pStream, &bOn) || nTag != TAG_EUCON)
        return VL_E_FAIL;
    // Any nonzero byte turns EuCon on; a 0 byte leaves it as it is rather than turning it off.
    if (bOn && m_pHost)
        m_pHost->EnableEuCon(true);
    *pCounter += EUCON_SIZE;
    return VL_OK;
}

tVlResult CVlSetup::ReadMidiChunk(CVlStream* pStream, uint32_t* pCounter)
{
    if (!pStream || !pCounter)
        return VL_E_POINTER;
    const uint32_t nStart = pStream->GetPosition();
    uint8_t nTag = 0, bPresent = 0, bInChosen = 0, bInVirtual = 0, bOutChosen = 0, bOutVirtual = 0;
    uint32_t nLength = 0, nIn = 0, nOut = 0, nMode = 0, nAdd = 0;
    if (!ReadU8(pStream, &nTag) || !ReadU32(pStream, &nLength) || !ReadU8(pStream, &bPresent) ||
        !ReadU8(pStream, &bInChosen) || !ReadU8(pStream, &bInVirtual) || !ReadU32(pStream, &nIn) ||
        !ReadU8(pStream, &bOutChosen) || !ReadU8(pStream, &bOutVirtual) || !ReadU32(pStream, &nOut) ||
        !ReadU32(pStream, &nMode) || !ReadU32(pStream, &nAdd) || nTag != TAG_MIDI)
        return VL_E_FAIL;
    const int32_t nInId = nIn == MIDI_ID_NONE_16 ? -1 : static_cast<int32_t>(nIn);
    const int32_t nOutId = nOut == MIDI_ID_NONE_16 ? -1 : static_cast<int32_t>(nOut);
    CMidiMaster* pMidi = m_pHost ? m_pHost->GetMidiMaster() : nullptr;
    // bPresent gates all three choices; a choice flag of 0 keeps the current input or output, and
    // the mode is set only when both were chosen.
    if (pMidi && bPresent) {
        if (bInChosen)
            pMidi->SetMidiInputID(nInId, bInVirtual != 0);
        if (bOutChosen)
            pMidi->SetMidiOutputID(nOutId, bOutVirtual != 0);
        if (bInChosen && bOutChosen)
            pMidi->SetMidiMode(nMode);
    }
    if (pMidi) {
        uint32_t nCurrent = 0;
        // Computed in 64 bits from the length field, so a length near 0xFFFFFFFF does not wrap.
        const uint64_t nChunkEnd = static_cast<uint64_t>(nStart) + nLength + 1;
        const bool bFits = pStream->GetPosition() + static_cast<uint64_t>(nAdd) <= nChunkEnd;
        // Stored bytes are applied only when they fit in the chunk and their count equals the
        // count the MIDI master now reports; e.g. 12 stored bytes against a reported 8 clear the
        // additional data instead.
        if (bFits && pMidi->GetAddMidi(&nCurrent, nullptr) == VL_OK && nCurrent == nAdd) {
            std::vector<uint8_t> vData(nAdd);
            if (!ReadBytes(pStream, vData.data(), nAdd))
                return VL_E_FAIL;
            pMidi->SetAddMidi(nAdd, nAdd ? vData.data() : nullptr);
        } else {
            pMidi->SetAddMidi(0, nullptr);  // the stored bytes stay unread; the loop skips them
        }
    }
    *pCounter += pStream->GetPosition() - nStart;
    return VL_OK;
}

tVlResult CVlSetup::ReadPortChunk(CVlStream* pStream, uint32_t* pCounter)
{
    if (!pStream || !pCounter)
        return VL_E_POINTER;
    const uint32_t nStart = pStream->GetPosition();
    uint8_t nTag = 0, bOpen = 0;
    uint32_t nLength = 0;
    if (!ReadU8(pStream, &nTag) || nTag != TAG_PORT)
        return VL_E_FAIL;
    if (!ReadU32(pStream, &nLength))
        return VL_E_FAIL;
    // Clamped to the stream's size, so ReadTerminated stops at the file's end when the length
    // field overstates the chunk.
    const uint64_t nChunkEnd64 = static_cast<uint64_t>(nStart) + nLength + 1;
    const uint32_t nChunkEnd = static_cast<uint32_t>(std::min<uint64_t>(nChunkEnd64, pStream->GetSize()));
    std::wstring sPath, sName;
    if (!ReadTerminated(pStream, nChunkEnd, &sPath) || !ReadTerminated(pStream, nChunkEnd, &sName) ||
        !ReadU8(pStream, &bOpen))
        return VL_E_FAIL;

    // A port matches only when both its path and its description equal the saved ones.
    SSerialInfo* pFound = nullptr;
    const uint32_t nPorts = m_pHost ? m_pHost->GetNumSerialPorts() : 0;
    for (uint32_t i = 0; i < nPorts && !pFound; ++i) {
        SSerialInfo* pPort = m_pHost->GetSerialInfo(i);
        if (pPort && pPort->path == sPath && pPort->description == sName)
            pFound = pPort;
    }
    std::wstring sMessage;
    // A port saved as open that is already connected is left alone, and nothing here closes a port
    // saved as closed.
    if (bOpen && pFound && !pFound->connection) {
        if (m_pHost->AddUnit(pFound, nullptr) != VL_OK)
            sMessage = L"Velmar cannot open port:\n" + sName + L" (" + sPath +
                       L")\n\nThe port might be in use by another program";
    } else if (bOpen && !pFound) {
        sMessage = L"Velmar cannot find port:\n" + sName + L" (" + sPath + L")";
    }
    if (!sMessage.empty() && m_pHost) {
        // Cancel aborts the whole load, Retry reads this chunk again, and any other button goes on
        // with the next chunk, leaving this port unopened.
        switch (m_pHost->ShowMessageBox(swcFileLoadError, sMessage, 3)) {
        case IVlSetupHost::BUTTON_CANCEL: return VL_E_ABORT;
        case IVlSetupHost::BUTTON_RETRY: SeekTo(pStream, nStart); return RESULT_RETRY;
        default: break;
        }
    }
    *pCounter += pStream->GetPosition() - nStart;
    return VL_OK;
}

tVlResult CVlSetup::ReadUnitChunk(CVlStream* pStream, uint32_t* pCounter)
{
    if (!pStream || !pCounter)
        return VL_E_POINTER;
    uint8_t nTag = 0;
    uint32_t nSize = 0, nStart = 0;
    // The load loop's checks are repeated because this reader takes its bounds from the chunk
    // header; the window below then covers exactly the nSize bytes from the tag on.
    if (PeekChunkHeader(pStream, &nTag, &nSize, &nStart) != VL_OK || nTag != TAG_UNIT ||
        nSize < UNIT_FIXED_SIZE || nSize > pStream->GetSize() - nStart)
        return VL_E_FAIL;
    // Past 16 records, further unit chunks are skipped whole but still counted, so they reach
    // neither a unit nor the cloning dialog.
    if (m_vLoaded.size() < MAX_LOADED_UNITS) {
        SLoadedUnit loaded;
        try {
            // This load's first record copies the file; the earlier load's copy went with its
            // records.
            std::shared_ptr<const std::vector<unsigned char>> pFile =
                m_vLoaded.empty() ? nullptr : m_pLoadedFile.lock();
            // Either this is the first record of this load or the copy is gone; the whole stream,
            // not just this chunk, is copied once and shared by every later record of the load.
            if (!pFile) {
                auto pCopy = std::make_shared<std::vector<unsigned char>>();
                VlReserveLarge(*pCopy, pStream->GetSize());
                pCopy->assign(pStream->GetData(), pStream->GetData() + pStream->GetSize());
                pFile = std::move(pCopy);
                m_pLoadedFile = pFile;
            }
            // Each record is a window of nSize bytes at nStart on the shared copy, so its offset 0
            // is the chunk's tag byte.
            loaded.pStream = std::make_unique<CVlStream>(pFile, nStart, nSize);
            m_vLoaded.push_back(std::move(loaded));
        } catch (...) {
            // An allocation failure costs only this chunk: the load loop goes on with the next
            // one.
            return VL_E_FAIL;
        }
        if (!m_vLoaded.back().pStream->GetData())
            return VL_E_FAIL;
    }
    // The outer stream moves past the chunk whether or not it was kept.
    SeekTo(pStream, nStart + nSize);
    *pCounter += nSize;
    return VL_OK;
}

tVlResult CVlSetup::ReadLayoutChunk(CVlStream* pStream, uint32_t* pCounter)
{
    if (!pStream || !pCounter)
        return VL_E_POINTER;
    const uint32_t nStart = pStream->GetPosition();
    uint8_t nTag = 0;
    if (!ReadU8(pStream, &nTag) || nTag != TAG_LAYOUT)
        return VL_E_FAIL;
    ILOParams* pLayout = m_pHost ? m_pHost->GetLOParams() : nullptr;
    // Without layout parameters this result makes the load loop skip the chunk, as for any failing
    // reader.
    if (!pLayout)
        return VL_E_NOTREADY;
    uint32_t nLength = 0, nCount = 0;
    if (!ReadU32(pStream, &nLength) || !ReadU32(pStream, &nCount))
        return VL_E_FAIL;
    // A file made for a layout with a different parameter count is refused without checking its
    // entries.
    if (nCount != pLayout->GetNumberParams())
        return VL_E_FAIL;
    const uint64_t nChunkEnd = static_cast<uint64_t>(nStart) + nLength + 1;
    for (uint32_t i = 0; i < nCount; ++i) {
        uint32_t nIndex = 0, nKind = 0, nBytes = 0;
        if (!ReadU32(pStream, &nIndex) || !ReadU32(pStream, &nKind) || !ReadU32(pStream, &nBytes))
            return VL_E_FAIL;
        // Entry indices are checked against the count only, not for order or duplicates.
        if (nIndex >= nCount)
            return VL_E_INVALIDARG;
        if (nKind == PARAM_KIND_TEXT) {
            PARAM_DEF def;
            if (pLayout->GetParamDef(nIndex, &def) != PR_DONE || def.kind != PARAM_KIND_TEXT)
                return VL_E_FAIL;
        }
        // Values are checked, not applied: a file does not change the GUI's layout.
        if (pStream->GetPosition() + static_cast<uint64_t>(nBytes) > nChunkEnd || !Skip(pStream, nBytes))
            return VL_E_FAIL;
    }
    *pCounter += pStream->GetPosition() - nStart;
    return VL_OK;
}

bool CVlSetup::ReadUnitIdentity(CVlStream* pStream, UNIT_IDENTITY* pId)
{
    uint8_t nTag = 0;
    uint32_t nSize = 0, nStart = 0;
    // Works on the record's own window, so position 0 is the tag byte, and the window must hold
    // the 669 fixed bytes.
    if (!SeekTo(pStream, 0) || PeekChunkHeader(pStream, &nTag, &nSize, &nStart) != VL_OK ||
        nTag != TAG_UNIT || pStream->GetSize() < UNIT_FIXED_SIZE)
        return false;
    std::wstring sPort;
    // 21 bytes passed over, the serial's 128, the ID's 4, then name, port, device type and address
    // at 128 each give 21+128+4+4×128 = 665, where the settings record's leading u32 begins; the
    // port text is read and dropped.
    return Skip(pStream, 21) && ReadTextField(pStream, TEXT_FIELD_BYTES, &pId->sSerial) &&
           ReadU32(pStream, &pId->nUnitId) && ReadTextField(pStream, TEXT_FIELD_BYTES, &pId->sName) &&
           ReadTextField(pStream, TEXT_FIELD_BYTES, &sPort) &&
           ReadTextField(pStream, TEXT_FIELD_BYTES, &pId->sDevType) &&
           ReadTextField(pStream, TEXT_FIELD_BYTES, &pId->sAddress);
}

tVlResult CVlSetup::ConnectLoadedUnits(std::wstring* pStatus, bool bResync)
{
    // No records, as after a cancel or for a file without units, counts as failure so LoadStatus
    // ends the load.
    if (m_vLoaded.empty())
        return VL_E_ABORT;
    // The result is that of the last unapplied record processed: a record applied in this pass
    // still leaves RESULT_PENDING, so VL_OK comes only from a pass where all were applied
    // beforehand.
    tVlResult nState = VL_OK;
    for (SLoadedUnit& loaded : m_vLoaded) {
        if (loaded.bApplied)
            continue;
        // A record whose identity cannot be read stops the pass with VL_E_ABORT, and later records
        // are not visited.
        nState = VL_E_ABORT;
        UNIT_IDENTITY id;
        if (!loaded.pStream || !ReadUnitIdentity(loaded.pStream.get(), &id))
            break;
        nState = RESULT_PENDING;

        SUnitInfo* pFound = nullptr;
        bool bHole = false;
        // Units are matched by device type and serial read from their parameters, not by the
        // file's unit ID or name.
        const uint32_t nUnits = m_pHost ? m_pHost->GetNumConnectedUnits() : 0;
        for (uint32_t i = 0; i < nUnits && !pFound; ++i) {
            SUnitInfo* pUnit = m_pHost->GetConnectedUnit(i);
            if (!pUnit || !pUnit->pVlParams) {
                bHole = true;
                continue;
            }
            if (TextOf(pUnit->pVlParams, kPidDeviceType) == id.sDevType &&
                TextOf(pUnit->pVlParams, kPidSerialNumber) == id.sSerial)
                pFound = pUnit;
        }

        if (pFound && pFound->nLinkState == ULS_READY) {
            // pBuffering lives until the continue below, so whatever StartScopedBuffering holds
            // spans the whole ReadPreset.
            std::shared_ptr<IIpCom::ScopedBufferingEnabler> pBuffering;
            if (pFound->pIpCom)
                pBuffering = pFound->pIpCom->StartScopedBuffering();
            // The stream stands at the leading u32 of the settings record.
            if (ReadPreset(loaded.pStream.get(), pFound) == VL_OK)
                loaded.bApplied = 1;
            else
                nState = VL_E_ABORT;  // retried next pass unless this is the last record
            continue;
        }
        if (bResync && pFound && pFound->pGuiParams)
            pFound->pGuiParams->Synchronize(true);
        if (pStatus)
            *pStatus += UnitLine(id.sSerial, id.sName, id.nUnitId);
        // Only records with a saved address ask the host to add the device found by serial, and
        // this is repeated on each pass while the record waits.
        if (!id.sAddress.empty() && m_pHost) {
            if (SDevInfo* pDevice = m_pHost->FindDevInfo(id.sSerial))
                m_pHost->AddUnit(nullptr, pDevice);
        }
        // Checked after the status line and the add request for this record; a hole after the
        // matching unit is not seen, because the search stops at the match.
        if (bHole) {
            nState = VL_E_ABORT;  // the inventory's unit list has a hole: give up
            break;
        }
    }
    return nState;
}
