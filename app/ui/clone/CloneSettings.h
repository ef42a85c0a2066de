#pragma once
// The settings-cloning dialog: copies the complete settings of one unit onto a connected, ready
// unit of a compatible model. The source is a second connected, ready unit or a unit record of
// the settings file loaded last. The dialog reads only the inventory's device map and the
// settings object, and rebuilds both lists on every inventory notice while it is shown,
// keeping the chosen units by serial number. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QDialog>

#include "shared/VlInvent.h"

class CVlSetup;
class IVlUiServices;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TMainWindow;
struct SUnitInfo;

// What the dialog reaches of the application; each is asked on every use, so a dialog that
// outlives the main-window object finds nothing instead of a stale object.
struct SCloneEnv {
    std::function<IVlInvent*()> fnInvent;
    std::function<CVlSetup*()> fnSetup;
    // The unit record on the device's connection, null without one.
    std::function<SUnitInfo*(SDevInfo*)> fnDeviceUnit;
    // The delegate's "Select a Settings file to clone from" panel, loading with the import flag.
    std::function<void()> fnOpenCloneFile;
};

// Everything through the main-window object that fnMainWindow returns (null once deleted).
SCloneEnv CloneEnvForMainWindow(std::function<TMainWindow*()> fnMainWindow,
                                std::function<void()> fnOpenCloneFile);

// The compatibility group of a device type: 1 "KALO", "MIRA", "TRI", "QUA", "QUAS", "LYRA";
// 2 "LYRAST"; 3 "SABA", "VOLHUB", "NOVA", "LYRAII", "MIRHUB", "ZENHUB"; 0 for any other
// ("PEN" and "PENMOD" are never cloned).
int CloneGroupOf(const std::wstring& devType);

class CloneSettings : public QDialog {
    Q_OBJECT
public:
    // services must outlive the dialog.
    CloneSettings(SCloneEnv env, IVlUiServices& services, QWidget* pParent = nullptr);
    ~CloneSettings() override;

    // Rebuilds the target list, then the source list.
    void UpdateTargetList();
    // Rebuilds the source list for the chosen target and clone method.
    void UpdateSourceList();
    void CloneMethodChanged();
    void OpenFile();
    void Clone();

    QComboBox* TargetPopUp() const { return m_pSelTargetPopUp; }
    QComboBox* SourcePopUp() const { return m_pSelSourcePopUp; }
    QRadioButton* CloneConnectedButton() const { return m_pCloneConnected; }
    QRadioButton* CloneFromFileButton() const { return m_pCloneFromFile; }
    QPushButton* OpenFileButton() const { return m_pOpenFileButton; }
    QPushButton* CloneButton() const { return m_pCloneButton; }
    // Why "Clone" is off; hidden while it is on.
    QLabel* SourceNote() const { return m_pSourceNote; }

protected:
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;

private:
    class CCloneCBack;

    void FillSourceList();
    bool IsReady(SDevInfo* pDevice) const;
    static void AddUnitItem(QComboBox* pPopUp, const std::wstring& name, uint32_t unitId,
                            const std::wstring& serial, int tag, const QString& keep);
    void ShowCloneError(tVlResult nResult);

    SCloneEnv m_Env;
    IVlUiServices& m_Services;
    std::unique_ptr<CCloneCBack> m_pCloneCBack;
    QComboBox* m_pSelTargetPopUp = nullptr;
    QComboBox* m_pSelSourcePopUp = nullptr;
    QRadioButton* m_pCloneConnected = nullptr;
    QRadioButton* m_pCloneFromFile = nullptr;
    QPushButton* m_pOpenFileButton = nullptr;
    QPushButton* m_pCloneButton = nullptr;
    QLabel* m_pSourceNote = nullptr;
};
