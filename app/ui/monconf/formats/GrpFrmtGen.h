#pragma once
// The format generator: builds a custom group format from a speaker layout (front speakers,
// pairs of side, top and rear speakers, subwoofers, a total channel count) and hands it to the
// profile. The roles go in a fixed order; channels beyond the layout stay unassigned.
#include <functional>
#include <vector>

#include <QDialog>

#include "shared/VlProfile.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

class GrpFrmtGen : public QDialog {
    Q_OBJECT
public:
    explicit GrpFrmtGen(QWidget* pParent = nullptr);
    ~GrpFrmtGen() override;
    void setReference(IVlGroups* pGroups) { m_pVlGroups = pGroups; }
    // Told when a format was created.
    void SetPresenter(std::function<void()> newFormatCreated)
    {
        m_NewFormatCreated = std::move(newFormatCreated);
    }

    // The role codes of a layout, n of them (the total limited to 128).
    static std::vector<uint32_t> BuildRoles(const bool abFront[5], int sidePairs, int topPairs, int rearPairs,
                                            int subs, int total);

    int CalcTotal() const;
    void UpdateTotal();
    void CheckAct();
    void NumbAct(QLineEdit* pSender);
    void TotalAct();
    void Create();
    void Cancel();

    QCheckBox* Left = nullptr;
    QCheckBox* LeftCenter = nullptr;
    QCheckBox* Center = nullptr;
    QCheckBox* RightCenter = nullptr;
    QCheckBox* Right = nullptr;
    QLineEdit* SidePairs = nullptr;
    QLineEdit* TopPairs = nullptr;
    QLineEdit* RearPairs = nullptr;
    QLineEdit* Subs = nullptr;
    QLineEdit* TotalChans = nullptr;
    QLineEdit* GrpFrmtName = nullptr;
    QPushButton* CreateButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    IVlGroups* m_pVlGroups = nullptr;
    std::function<void()> m_NewFormatCreated;
};
