#pragma once
// The application's one monitor profile: the main unit (the monitor controller), the remote
// units on the 16 Pult places and the LYRAST front panel, the speaker groups and channel
// formats, the monitor processing's parameters (CMonProcProf) and the remote-unit
// configuration (CPultManager). It follows the inventory so the profile tracks units as they
// connect, become ready, vanish or change, and offers IVlProfMan and IVlGroups to the GUI,
// EuCon and the profile editor.
//
// Units are referred to by key text only (the serial number, kPidSerialNumber). Main
// thread only; callbacks run synchronously inside the operations that cause them and may
// call back into IVlGroups.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/profile/model/CProfileFile.h"
#include "app/profile/model/ProfileRecords.h"
#include "shared/CallbackRegistry.h"
#include "shared/VlInvent.h"
#include "shared/VlProfile.h"

class CEuConMaster;
class CMonProcProf;
class CPultManager;

// One channel of a unit as the channel table describes it: its kind as a source and as a
// destination (0 none; kinds are only compared) and its position within that kind.
struct UNIT_CHANNEL {
    uint32_t inKind = 0;
    uint32_t outKind = 0;
    uint32_t number = 0;
    bool operator==(const UNIT_CHANNEL&) const = default;
};

class CProfileManager final : public IVlInventCallback,
                              public IVlInventParamCB,
                              public IVlProfMan,
                              public IVlGroups {
public:
    static constexpr uint32_t UNIT_CHANNELS = 2048;
    static constexpr uint32_t BOARD_SLOTS = 22;

    // pInvent and pInventParam may be null (a profile without units). profileEdited is called
    // with true after format changes and with false by CloseProfile.
    CProfileManager(IVlInvent* pInvent, IVlInventParam* pInventParam, std::function<void()> startDiscovery,
                    std::function<void(bool)> profileEdited);
    ~CProfileManager();
    CProfileManager(const CProfileManager&) = delete;
    CProfileManager& operator=(const CProfileManager&) = delete;

    // The channel table of a unit of this device type with these boards: 2048 entries.
    static std::unique_ptr<UNIT_CHANNEL[]> BuildChannelTable(const std::wstring& devType,
                                                             const std::vector<SUnitBoard>& boards);

    // Returns whether the EuCon node had been frozen already.
    bool CloseProfile(bool thawEuCon);
    void SetEuConMaster(const std::shared_ptr<CEuConMaster>& pEuCon);

    CMonProcProf* GetMonProc() { return m_pMonProc.get(); }
    CPultManager* GetPultManager() { return m_pPultManager.get(); }
    std::wstring GetMainUnitType() const { return m_sMainType; }

    // What a profile file told about the main unit; the loader fills these.
    void SetFileMainUnit(const std::wstring& key, const std::wstring& type, std::vector<SUnitBoard> boards);

    // The profile file. The writers give the same bytes; SaveProfile replaces the file only
    // when every byte was written.
    std::vector<char> SaveProfileToBytes();
    bool SaveProfile(const char* path);
    // Replaces the profile by the file's; addStatus receives the step that connects its units
    // (none when a line failed or on import).
    // pReport, when given, receives why the file did not load whole.
    tVlResult LoadProfile(const char* path, const tProfileAddStatusFn& addStatus, bool import,
                          SProfileLoadReport* pReport = nullptr);
    // The largest file a profile can be: 256 groups of 2048 elements with every row they can
    // have. A larger file is refused by its size, unread.
    static uint64_t MaxProfileBytes();
    bool ParseProfile(const char* line);
    tVlResult GetConnectStatus(std::wstring& text, bool retry);
    IVlParams* ConnectDevice(const std::wstring& key, bool retry);
    // Starts the connection of an inventory device that is not connected.
    void SetConnectUnit(std::function<void(SDevInfo*)> fnConnect) { m_fnConnectUnit = std::move(fnConnect); }
    // Another profile file's formats, sets, fold-downs and element parameters, for import.
    tVlResult LoadImportProfile(const char* path, SProfileLoadReport* pReport = nullptr);
    bool ParseImportProfile(const char* line);
    const SProfileImport& GetImportCopy() const { return m_Import; }

    // IVlInventCallback
    tVlResult StatusChanged(const std::wstring& name, VL_STATUS status) override;
    tVlResult InventoryChanged(uint32_t count, INVENT_DESC* list) override;
    // IVlInventParamCB
    tVlResult InvParamChanged(SSerialInfo* port, SDevInfo* device, uint32_t reason, uint32_t index,
                              float value, std::wstring* text) override;

    // IVlGroups
    tVlResult SetMainUnit(std::wstring& key, bool pultPlace, int32_t place) override;
    tVlResult RemovePult(uint32_t place) override;
    std::wstring GetMainUnit() override { return m_sMainKey; }
    GROUP_DEF** GetGroupList(uint32_t* count) override;
    GROUP_DEF* GetGroup(uint32_t grID, uint32_t* index) override;
    GROUP_DEF* GetGroupByNum(uint32_t type, int32_t num) override;
    const CHAN_FRM* GetFormats(uint32_t* count) override;
    GROUP_DEF* NewFoldDown(const std::wstring& name, uint32_t fmtIn, uint32_t fmtOut) override;
    bool SetFoldDownDefaults(uint32_t grID) override;
    tVlResult SetGroupNum(uint32_t grID, int32_t num) override;
    uint32_t GetGroupElems(int32_t grID, GROUP_ELEM** elems) override;
    uint32_t AddGroup(const std::wstring& name, uint32_t type, uint32_t fmtIn, uint32_t fmtOut, uint32_t mode,
                      int32_t num, bool silent) override;
    uint32_t AddGroupDef(GROUP_DEF* def) override;
    uint32_t AddFormat(uint32_t chans, const std::wstring& name, const uint32_t* roles) override;
    bool RemoveFormat(int32_t fmt) override;
    bool SetFormatRole(int32_t fmt, uint32_t chans, const std::wstring& name, const uint32_t* roles) override;
    tVlResult RenameGroup(uint32_t grID, const std::wstring& name, bool silent) override;
    tVlResult SetGroupFormat(uint32_t grID, int32_t fmtIn, int32_t fmtOut, bool silent) override;
    tVlResult SetGroupMode(uint32_t grID, uint32_t mode, bool silent) override;
    tVlResult RemoveGroup(uint32_t grID, bool silent) override;
    uint32_t AddElement(uint32_t grID, const GROUP_ELEM* elem, bool silent) override;
    uint32_t SetElement(uint32_t grID, int32_t index, const GROUP_ELEM* elem, bool silent) override;
    tVlResult RemoveElementAt(uint32_t grID, int32_t index, bool silent) override;
    tVlResult RemoveSet(uint32_t grID, int32_t id, bool silent) override;
    tVlResult FindElement(uint32_t grID, int32_t id, uint32_t* index) override;
    tVlResult MoveElement(uint32_t grID, int32_t id, uint32_t to, bool silent) override;
    uint32_t AddXpoint(uint32_t grID, uint32_t elemIndex, int32_t xpoint) override;
    tVlResult RemoveXpoint(uint32_t grID, int32_t elemIndex, int32_t xpoint) override;
    uint32_t GetXpointCount(uint32_t grID, uint32_t elemIndex, bool* hasBand0, bool* hasBand1) override;
    XPOINT_DESC* GetXpointList(uint32_t grID, uint32_t elemIndex, uint32_t* count) override;
    std::vector<int32_t> GetUnusedGroups() override;
    tVlResult RemoveUnusedGroups() override;
    bool IsUsed(uint32_t id, int32_t kind, uint32_t* num, bool* active) override;
    bool IsAssignable(uint32_t grID, int32_t kind, int32_t id, GROUP_DEF* target, bool exclusive) override;
    uint32_t SetGrpCallback(IVlGrpCallback* callback) override { return m_GrpCallbacks.Add(callback); }
    bool ReleaseGrpCallback(int32_t handle) override { return m_GrpCallbacks.Release(handle); }
    IVlParams* GetMainUnitParams(uint32_t* blockId) override;
    uint32_t GetSumUsage(uint32_t* functionsUsed, uint32_t* functionsMax, uint32_t* inputsUsed,
                         uint32_t* inputsMax) override;

    // IVlProfMan
    tVlResult EnableMonitor(tProfiles profile, bool enable, bool reset) override;
    tVlResult FreezeMon(tProfiles profile, bool freeze) override;
    bool IsMonitorEnabled(tProfiles profile) override;
    IVlParams* GetProfParams(tProfiles profile) override;
    IVlGroups* GetGroups() override { return this; }
    IVlPultConfig* GetPultConfig() override;

private:
    struct DEVICE {
        SDevInfo* pDev = nullptr;
        IVlParams* pParams = nullptr;
        bool connected = false;
        bool ready = false;
    };

    // Units.
    DEVICE FindDevice(const std::wstring& key);
    IVlParams* FindUnitParams(const std::wstring& key);
    static std::vector<SUnitBoard> ReadBoards(IVlParams* pParams);
    static std::wstring ReadText(IVlParams* pParams, uint32_t id);
    bool RemapUnitChannels(const std::wstring& prevKey, const std::wstring& prevType,
                           std::vector<SUnitBoard> oldBoards, const DEVICE& newDev,
                           std::unique_ptr<UNIT_CHANNEL[]>* ppOld, std::unique_ptr<UNIT_CHANNEL[]>* ppNew);
    bool RemoteActive(bool remoteReady);
    tVlResult SetMainUnitMain(const std::wstring& key);
    tVlResult SetMainUnitPlace(std::wstring& key, int32_t place);
    void NotifyProfile(uint32_t reason, tProfiles profile);

    // Groups.
    void NotifyGroup(uint32_t reason, uint32_t grID, int32_t element);
    int32_t FindGroupIndex(uint32_t grID) const;
    // The slot of a live group, or null.
    CGroupSlot* FindSlot(uint32_t grID);
    uint32_t NextGroupId();
    uint32_t FindFreeGroupNum(uint32_t type) const;
    void CreateMissingParams(GROUP_DEF& group);
    void DropElement(uint32_t grID, GROUP_ELEM& elem, uint32_t index);

    // Formats.
    int32_t FindFormatIndex(uint32_t code) const;
    bool BuildRoles(uint32_t chans, const uint32_t* roles, std::unique_ptr<CHAN_ROLE[]>* ppOut) const;
    bool FoldDownFormatsOk(uint32_t fmtIn, uint32_t fmtOut, const CHAN_FRM** ppIn,
                           const CHAN_FRM** ppOut) const;
    std::unique_ptr<GROUP_ELEM[]> MapFoldDownCells(GROUP_DEF& group, const CHAN_FRM* pNewIn,
                                                   const CHAN_FRM* pNewOut, uint32_t n, uint32_t c,
                                                   std::vector<bool>* pCarried);
    void Edited(bool bEdited);

    // Profile file.
    void ResolveGroupRefs(int grID);
    void LinkControlRoom(unsigned grID);
    bool CompleteFileGroup();
    // The lines that build formats and groups, for the loader and the import; *pKnown false
    // for other keys.
    bool ParseFileShape(const std::string& key, const std::string& value, bool bImport, bool* pKnown);
    bool FileChannel(uint32_t channel, uint32_t* pOut) const;
    std::optional<std::wstring> LoadStatus(bool bCancel, std::chrono::steady_clock::time_point* pStart);

    std::shared_ptr<CEuConMaster> m_pEuCon;
    std::function<void()> m_fnStartDiscovery;
    std::function<void(bool)> m_fnProfileEdited;

    uint32_t m_nGroupCount = 0;
    std::array<CGroupSlot, GROUP_MAX> m_aGroups{};
    std::array<GROUP_DEF*, GROUP_MAX> m_apGroups{};  // the slots' records, in slot order
    uint32_t m_nGroupIdCounter = 0;

    CFormatList m_Formats;
    uint32_t m_nCustomFormatCounter = 0;

    CCallbackRegistry<IVlGrpCallback> m_GrpCallbacks;

    IVlInvent* m_pInvent;
    IVlInventParam* m_pInventParam;
    uint32_t m_hInvent = 0;
    uint32_t m_hInventParam = 0;

    // Both point into the groups and call back into the manager, so they are declared after the
    // groups, formats and callbacks and die before them; the remote configuration holds
    // callbacks on the processing and dies first.
    std::unique_ptr<CMonProcProf> m_pMonProc;
    std::unique_ptr<CPultManager> m_pPultManager;

    std::wstring m_sMainKey;
    std::wstring m_sMainType;
    uint32_t m_nMainBlockId = 0;

    // From a profile file.
    std::wstring m_sFileMainKey;
    std::wstring m_sFileMainType;
    float m_fFileMonOn = 0.0f;
    std::vector<SUnitBoard> m_vFileBoards;
    SProfileReader m_Reader;
    SProfileImport m_Import;
    std::function<void(SDevInfo*)> m_fnConnectUnit;
    // Tells a status step whether its manager still lives.
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
    uint32_t m_nLoadGeneration = 0;
    bool m_bLoadUnitBound = false;  // the status step has bound the file's main unit
    bool m_bImporting = false;
};
