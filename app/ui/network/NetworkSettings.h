#pragma once
// The network settings dialog: the IP configuration of one network unit's main CPU port and,
// when the unit has Dante interfaces, each interface's name, switch mode, primary and secondary
// port and its domain-manager lock state. The dialog keeps its own copy of the Dante values
// while the user switches between interfaces; Apply checks the input and sends only what
// changed. A device that is found but not connected gets the main CPU settings as the
// network-settings broadcast instead.
//
// The dialog knows its device only by serial number and looks it up again on every use, so a
// device that left the inventory is never touched. Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include <QDialog>
#include <QString>

#include "shared/IVlParams.h"
#include "shared/VlInvent.h"
#include "shared/VlResult.h"

class IVlUiServices;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TMainWindow;
struct SUnitInfo;

// What the dialog reaches of the application; each is asked on every use.
struct SNetworkSettingsEnv {
    // The inventory's device with that serial number, null when it is gone.
    std::function<SDevInfo*(const std::wstring& serial)> fnDevice;
    // The unit record on the device's connection, null without one.
    std::function<SUnitInfo*(SDevInfo*)> fnDeviceUnit;
    // Whether the main-window object exists (the restart question and the broadcast need it).
    std::function<bool()> fnMainWindow;
    // The network-settings broadcast; its result (0 sent, 0x80000003 an argument refused).
    std::function<tVlResult(const std::wstring& serial, bool dhcp, const std::wstring& address,
                            const std::wstring& mask, const std::wstring& gateway, bool flag)>
        fnBroadcastIPConfig;
    // Removes the device from the inventory; false when there is no inventory.
    std::function<bool(SDevInfo*)> fnRemoveDevice;
};

// Everything through the main-window object that fnMainWindow returns (null once deleted).
SNetworkSettingsEnv NetworkSettingsEnvForMainWindow(std::function<TMainWindow*()> fnMainWindow);

// Address texts. The text must be four numbers 0..255 separated by periods, optionally followed
// by white space, in at most 15 UTF-8 bytes.
// The address as a number; 0 when the text is no valid address (and for 0.0.0.0).
uint32_t String2IP(const QString& text);
// The address text normalised ("010.1.1.1" becomes "10.1.1.1"); "0.0.0.0" when invalid.
std::wstring String2IPVlString(const QString& text);

// Dante names travel as UTF-8: the unit's texts hold one byte per element. A text with an element
// above 0xFF is UTF-16 already, and bytes that are no UTF-8 are shown one character per byte.
QString UnitText2QString(const std::wstring& text);
// "Main" for Dante interface 0, "Card <k>" for the others.
QString DanteInterfaceTitle(uint32_t k);
// The UTF-8 bytes of the text, one per element, as the unit takes them.
std::wstring QString2UnitText(const QString& text);

class NetworkSettings : public QDialog {
    Q_OBJECT
public:
    static constexpr uint32_t MAX_DANTE = 9;
    static constexpr int WIDTH_DANTE = 950;
    static constexpr int WIDTH_MAIN_ONLY = 332;

    // Builds and loads the dialog for the device with that serial number. services must outlive it.
    NetworkSettings(SNetworkSettingsEnv env, IVlUiServices& services, const std::wstring& serial,
                    QWidget* pParent = nullptr);
    ~NetworkSettings() override;

    const std::wstring& GetReference() const { return m_sSerial; }
    // Called when the dialog is closed (not when it is only deleted); the device list drops its
    // reference there.
    void SetOnDisappear(std::function<void()> fn) { m_fnOnDisappear = std::move(fn); }
    void done(int result) override;

    // A parameter of the unit changed: 0, or 11 without unit or definition.
    uint32_t ParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text);

    // --- Actions (the controls call them) ---
    void CancelAct();
    void ApplyAct();
    void SelectDanteAct();
    void SwitchModeAct();
    void MainCpuDhcpAct();
    void DantePriDhcpAct();
    void DanteSecDhcpAct();

    // True when every checked port and the Dante name are acceptable; otherwise false with the
    // message (naming the field) set and the offending control focused. With bDanteOnly only the
    // Dante ports and the name are checked. Of the shown Dante interface only what the user
    // edited is checked, and nothing of a locked one.
    bool ValidateCtrl(QString* pMessage, bool bDanteOnly);
    // Sends the changes; true when the dialog may close.
    bool ApplySettings();

    // --- Reached by tests ---
    QPushButton* CancelButton() const { return m_pCancel; }
    QPushButton* ApplyButton() const { return m_pApply; }
    QComboBox* MainCpuDhcp() const { return m_pMainCpuDhcp; }
    QLineEdit* MainCpuIpAdd() const { return m_pMainCpuIpAdd; }
    QLineEdit* MainCpuMask() const { return m_pMainCpuMask; }
    QLineEdit* MainCpuGate() const { return m_pMainCpuGate; }
    QComboBox* SelectDnt() const { return m_pSelectDnt; }
    QComboBox* SwitchMode() const { return m_pSwitchMode; }
    QLineEdit* DanteName() const { return m_pDanteName; }
    QComboBox* DantePriDhcp() const { return m_pDantePriDhcp; }
    QLineEdit* DantePriIpAdd() const { return m_pDantePriIpAdd; }
    QLineEdit* DantePriMask() const { return m_pDantePriMask; }
    QLineEdit* DantePriGate() const { return m_pDantePriGate; }
    QLineEdit* DantePriDns() const { return m_pDantePriDns; }
    QComboBox* DanteSecDhcp() const { return m_pDanteSecDhcp; }
    QLineEdit* DanteSecIpAdd() const { return m_pDanteSecIpAdd; }
    QLineEdit* DanteSecMask() const { return m_pDanteSecMask; }
    QLineEdit* DanteSecGate() const { return m_pDanteSecGate; }
    QLineEdit* DanteSecDns() const { return m_pDanteSecDns; }
    QGroupBox* DdmLockBox() const { return m_pDdmLockBox; }
    QLabel* DdmLockStat() const { return m_pDdmLockStat; }
    QWidget* DantePart() const { return m_pDantePart; }
    bool HasDante() const { return m_bDante; }

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    // One port's controls for the validation.
    struct SPortCtrls {
        QComboBox* pDhcp;
        QLineEdit* pIpAdd;
        QLineEdit* pMask;
        QLineEdit* pGate;
        QLineEdit* pDns;  // null for the main CPU port
    };

    // A parameter that exists and can be read; false leaves the out value alone.
    static bool ReadValue(IVlParams* pParams, uint32_t id, uint32_t channel, float* pValue);
    static bool ReadText(IVlParams* pParams, uint32_t id, uint32_t channel, std::wstring* pText);
    // Whether the unit's port differs from the copy; texts are compared normalised.
    static bool PortDiffers(IVlParams* pParams, uint32_t channel, bool bDhcp,
                            std::initializer_list<std::pair<uint32_t, const std::wstring*>> texts);
    void BuildWidgets();
    void ViewDidLoad();
    void UpdDante();
    void UpdSelDante();
    void UpdControls(uint32_t mask);
    bool UpdDdmLock(IVlParams* pParams, uint32_t n);
    // Enables the Dante controls of the shown entry by its lock flag and applies the enable rules.
    void EnableShownDante();
    bool ShownLocked() const;
    // The device, and the unit's parameters when the device is connected with a unit record.
    SDevInfo* Device() const;
    bool UnitOf(IVlParams** ppParams, IGuiParams** ppGui) const;
    IVlParams* Params() const;
    // where: the port's name in the message ("Main CPU port", "Dante interface Main, primary port").
    bool ValidatePort(const SPortCtrls& port, const QString& where, QString* pMessage);
    bool ValidateDanteName(const QString& where, QString* pMessage);
    // The shown interface's port (0 primary, 1 secondary) differs from what the dialog showed.
    bool ShownPortEdited(uint32_t port) const;
    void ShowValidationAlert(const QString& message);
    void SendDante(IVlParams* pParams, IGuiParams* pGui, bool* pbRestart);

    SNetworkSettingsEnv m_Env;
    IVlUiServices& m_Services;
    std::wstring m_sSerial;
    std::function<void()> m_fnOnDisappear;

    // The Dante copies: list entry n, ports at 2n (primary) and 2n + 1 (secondary).
    std::array<uint32_t, MAX_DANTE> m_pDntPort{};
    uint32_t m_nNumDnt = 0;
    uint32_t m_iSelDnt = 0;
    std::array<bool, 2 * MAX_DANTE> m_pbDntDhcp{};
    std::array<std::wstring, MAX_DANTE> m_pwcDntName;
    std::array<std::wstring, 2 * MAX_DANTE> m_pwcDntIpAdd;
    std::array<std::wstring, 2 * MAX_DANTE> m_pwcDntSubNet;
    std::array<std::wstring, 2 * MAX_DANTE> m_pwcDntGateway;
    std::array<std::wstring, 2 * MAX_DANTE> m_pwcDntDns;
    std::array<uint32_t, MAX_DANTE> m_pSwMode{};
    std::array<bool, MAX_DANTE> m_pbDanteLocked{};
    bool m_bDante = false;
    bool m_bDanteSec = false;

    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pApply = nullptr;
    QComboBox* m_pMainCpuDhcp = nullptr;
    QLineEdit* m_pMainCpuIpAdd = nullptr;
    QLineEdit* m_pMainCpuMask = nullptr;
    QLineEdit* m_pMainCpuGate = nullptr;
    QWidget* m_pDantePart = nullptr;
    QComboBox* m_pSelectDnt = nullptr;
    QComboBox* m_pSwitchMode = nullptr;
    QLineEdit* m_pDanteName = nullptr;
    QComboBox* m_pDantePriDhcp = nullptr;
    QLineEdit* m_pDantePriIpAdd = nullptr;
    QLineEdit* m_pDantePriMask = nullptr;
    QLineEdit* m_pDantePriGate = nullptr;
    QLineEdit* m_pDantePriDns = nullptr;
    QComboBox* m_pDanteSecDhcp = nullptr;
    QLineEdit* m_pDanteSecIpAdd = nullptr;
    QLineEdit* m_pDanteSecMask = nullptr;
    QLineEdit* m_pDanteSecGate = nullptr;
    QLineEdit* m_pDanteSecDns = nullptr;
    QGroupBox* m_pDdmLockBox = nullptr;
    QLabel* m_pDdmLockStat = nullptr;
};
