#pragma once
// The EuCon client SDK's classes as the library uses them, bound at run time to the client
// library "/usr/local/lib/libEuCon2.so" (VELMAR_EUCON_LIBRARY overrides the path). Until
// EuConManager::Initialize has loaded the library every operation does nothing and answers
// EU_ERR_NOT_LOADED; after EuConManager::Destroy the objects are detached the same way.
//
// Objects are made and changed on the main thread. Node and processor callbacks arrive on the
// library's thread; none reaches an object after the call that removes it returns
// (RemoveControl, UnregisterProcessor, UnregisterNode, or the object's destruction).
#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct EuObj;

typedef int32_t tERR;
typedef uint32_t tEVT;
typedef uint32_t tSWITCH;
typedef uint32_t tLEDColor;
typedef std::string tEuString;

enum : tERR {
    EU_OK = 0,
    EU_ERR_STARTED = 3,         // the client runs already: go on as with EU_OK
    EU_ERR_NOT_LOADABLE = 46,   // the client library cannot be loaded
    EU_ERR_MISSING_ENTRY = 47,  // one of its entry points is missing
    EU_ERR_NOT_LOADED = 48,     // an operation while no library is loaded
};

enum : tEVT {
    EU_EVT_PRIMITIVE = 43,   // a surface moved a primitive
    EU_EVT_VISIBILITY = 65,  // meters became hidden or visible
};

class EuConManager {
public:
    // Loads the client library (once) and starts the client. A library that lacks one of the
    // binding's entry points is refused (EU_ERR_MISSING_ENTRY) and said so in the log, once.
    static tERR Initialize(int32_t priority, int32_t arg);
    // Stops the client and unloads the library; safe when nothing was loaded.
    static void Destroy();
    static bool IsLoaded();
    // The client library's path: VELMAR_EUCON_LIBRARY, else /usr/local/lib/libEuCon2.so.
    static std::string LibraryPath();
    // Why a library found at LibraryPath cannot serve, for the system report: empty when there
    // is none or it offers every entry point of EuConAbi.h.
    static std::string ClientProblem();
};

class EuCommon {
public:
    virtual ~EuCommon();
    EuCommon(const EuCommon&) = delete;
    EuCommon& operator=(const EuCommon&) = delete;

    tERR SetAttribute(uint32_t attr, int32_t value, uint32_t flags);
    tERR SetAttribute(uint32_t attr, const tEuString& value, uint32_t flags);

    // The library's object; made on first use. Null while no library is loaded.
    EuObj* Handle();

protected:
    explicit EuCommon(uint32_t kind) : m_nKind(kind) {}
    virtual EuObj* MakeHandle();
    // Lets the library go of the object now (also done by the destructor).
    void ReleaseHandle();
    // Shared by nodes, processors and controls.
    tERR FreezeHandle(bool bFreeze);
    tERR SetHandlePersistenceID(const tEuString& id);

private:
    uint32_t m_nKind;
    EuObj* m_pHandle = nullptr;
    uint64_t m_nGeneration = 0;  // the library load the handle belongs to
};

class EuPrimitiveTable : public EuCommon {
public:
    EuPrimitiveTable();
    tERR Initialize(uint32_t type, uint32_t steps);
    tERR LoadValueTableInterpolated(int32_t first, int32_t last);
    tERR LoadValueTableInterpolated(double first, double last, uint32_t mode);
    tERR LoadValueAt(uint32_t step, int32_t value);
    tERR LoadValueAt(uint32_t step, const tEuString& shortText, const tEuString& medText,
                     const tEuString& longText);
    uint32_t GetValueTableSize();
};

class EuControl;

class EuPrimitiveControl : public EuCommon {
public:
    tERR Initialize(uint32_t type, uint32_t steps);
    tERR LoadValueTableInterpolated(int32_t first, int32_t last);
    tERR LoadValueTableInterpolated(double first, double last, uint32_t mode);
    tERR LoadValueAt(uint32_t step, const tEuString& shortText, const tEuString& medText,
                     const tEuString& longText);
    tERR GetCurrentValue(int32_t& value);
    tERR GetCurrentValue(double& value);
    tERR GetValueAt(uint16_t index, double& value);
    tERR GetValueAt(uint16_t index, int32_t& value);
    // Steps of the primitive's own table, else of its alternate table.
    uint32_t GetValueTableSize();
    tERR SetCurrentValue(double value);
    tERR SetCurrentValue(int32_t value);
    tERR SetCurrentIndex(uint32_t index);
    tERR ChangeText(const tEuString& text, uint32_t index);
    // Forgets type, table and value: the primitive shows nothing.
    tERR Reset();
    tERR Refresh();
    tERR SetAlternateTable(EuPrimitiveTable* pTable);
    tERR SetSwitchMode(tSWITCH mode);
    tERR SetPositionRingOverride(bool bOn);
    tERR SetPositionRingMode(uint32_t mode);
    // Graph primitives.
    tERR SetPointStyle(uint32_t colour, uint32_t style);
    tERR DrawPoint(double x, double y);
    uint32_t Index() const { return m_nIndex; }

private:
    friend class EuControl;
    EuPrimitiveControl(EuControl* pOwner, uint32_t index);
    EuObj* MakeHandle() override;
    EuControl* m_pOwner;
    uint32_t m_nIndex;
};
typedef EuPrimitiveControl EuPrimitiveSwitch;
typedef EuPrimitiveControl EuPrimitiveKnob;
typedef EuPrimitiveControl EuPrimitiveGraph;

class EuControl : public EuCommon {
public:
    ~EuControl() override;
    tERR SetId(uint32_t id);
    tERR SetPersistenceID(const tEuString& id);
    tERR Freeze();
    tERR Thaw();
    tERR Refresh();
    tERR SetUserData(int32_t data, void* ptr);
    // The control's primitive n; the control owns it.
    EuPrimitiveControl* GetPrimitive(uint32_t index);

protected:
    explicit EuControl(uint32_t kind) : EuCommon(kind) {}

private:
    std::map<uint32_t, std::unique_ptr<EuPrimitiveControl>> m_mPrimitives;
};

class EuControlSwitch : public EuControl {
public:
    EuControlSwitch();
};
class EuControlFader : public EuControl {
public:
    EuControlFader();
};
class EuControlKnob : public EuControl {
public:
    EuControlKnob();
};
class EuControlTextDisplay : public EuControl {
public:
    EuControlTextDisplay();
};
class EuControlWheel : public EuControl {
public:
    EuControlWheel();
};
class EuControlMultiMeter : public EuControl {
public:
    EuControlMultiMeter();
    // list10: ten numbers.
    tERR SetFormat(uint32_t format, const uint32_t* list10);
};
class EuControlKnobCell : public EuControl {
public:
    EuControlKnobCell();
};
class EuControlGraph : public EuControl {
public:
    EuControlGraph();
};
class EuControlSwitchArray : public EuControl {
public:
    EuControlSwitchArray();
    // index: the member id the library hands out; ids are not reused.
    tERR PushBack(EuControl* pMember, uint32_t& index);
    tERR Remove(uint32_t memberId);
};
class EuControlKnobCellArray : public EuControl {
public:
    EuControlKnobCellArray();
    tERR PushBack(EuControl* pMember, uint32_t& index);
    tERR Remove(uint32_t memberId);
};

class EuProcessor : public EuCommon {
public:
    EuProcessor();
    ~EuProcessor() override;
    tERR SetPersistenceID(const tEuString& id);
    tERR AddControl(EuControl* pControl);
    tERR RemoveControl(EuControl* pControl);
    tERR Freeze();
    tERR Thaw();
    tERR Refresh();

    // Library thread.
    virtual void OnPrimitiveCallback(tEVT event, uint32_t arg1, uint32_t controlId, uint32_t memberId,
                                     uint32_t primitive, EuPrimitiveControl* pPrimitive, uint16_t valueIndex,
                                     void* pData);
    virtual void OnConfirmValueCallback() {}
    virtual void OnControlCallback() {}
    virtual void OnProcessorCallback() {}

private:
    EuObj* MakeHandle() override;
};

// One meter of a visibility notice; event 65 hands the node two EuVisibilityList pointers
// (hidden, then shown).
struct EuVisibilityRecord {
    EuCommon* m_pControl = nullptr;
    uint32_t m_nHandle = 0;
    uint32_t m_nFormat = 0;
    int32_t m_nUserData = 0;
};
struct EuVisibilityList {
    uint32_t m_nCount = 0;
    const EuVisibilityRecord* m_pRecords = nullptr;
};

class EuNode : public EuCommon {
public:
    EuNode();
    ~EuNode() override;
    tERR Freeze();
    tERR Thaw();
    bool IsFrozen();
    tERR SyncNode();
    tERR Refresh();
    tERR SetPersistenceID(const tEuString& id);
    tERR RegisterProcessor(EuProcessor* pProcessor);
    tERR UnregisterProcessor(EuProcessor* pProcessor);

    // Library thread. result is the callback's answer to the library.
    virtual void OnCallback(tEVT event, void* p1, void* p2, void* p3, int& result);

private:
    EuObj* MakeHandle() override;
};

class EuCon {
public:
    static EuCon* GetInstance();
    tERR RegisterNode(EuNode* pNode, const tEuString& name);
    tERR UnregisterNode(EuNode* pNode);
};

class EuTableManager {
public:
    static EuTableManager* GetInstance();
    tERR AddTable(const tEuString& name, EuPrimitiveTable* pTable);
    tERR RemoveTable(const tEuString& name);
    // Null for a name not registered.
    EuPrimitiveTable* GetTableByName(const tEuString& name);
};

// One batch of meter writes; the batch ends when the writer is destroyed.
class EuBatchedMeterWriter {
public:
    EuBatchedMeterWriter(EuNode* pNode, bool bFlag);
    ~EuBatchedMeterWriter();
    EuBatchedMeterWriter(const EuBatchedMeterWriter&) = delete;
    EuBatchedMeterWriter& operator=(const EuBatchedMeterWriter&) = delete;

    tERR SetFocusedMultiMeter(EuCommon* pMeter, uint32_t handle, uint32_t format);
    tERR SetPerLegValue(uint32_t leg, uint32_t param, float value);
    tERR SetPerLegValue(uint32_t leg, uint32_t param, bool value);
    tERR SetPerMeterValue(uint32_t param, bool value);

private:
    EuObj* m_pWriter = nullptr;
};
