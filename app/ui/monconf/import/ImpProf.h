#pragma once
// The import dialog: lists the input sets, output sets and fold-down matrices and the custom
// group formats of another profile file, each with a tick box, and copies the ticked ones into
// the current profile: identical custom formats are reused, format codes translated, and the
// groups' processing parameters carried over to their new IDs. Other group kinds of the file
// (monitors and their parts, talkback) are not offered.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include <QDialog>
#include <QList>
#include <QVariantMap>

#include "shared/VlProfile.h"

class IProfileImport;
class IVlUiServices;
class QPushButton;
class QTableWidget;
struct SProfileFormat;

class ImpProf : public QDialog {
    Q_OBJECT
public:
    ImpProf(IProfileImport& host, IVlUiServices& services, QWidget* pParent = nullptr);
    // Told when the import created a format.
    void SetPresenter(std::function<void()> newFormatCreated)
    {
        m_NewFormatCreated = std::move(newFormatCreated);
    }

    void OpenProfile();
    void Import();
    void Cancel();
    void UpdGrpList(bool bReload);
    void UpdFrmtList(bool bReload);

    QList<QVariantMap> GrpListContents;
    QList<QVariantMap> FrmtListContents;

    QTableWidget* GrpList = nullptr;
    QTableWidget* FrmtList = nullptr;
    QPushButton* OpenButton = nullptr;
    QPushButton* ImportButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    // The table shows its rows; a tick box changes the row's "Import".
    void ReloadTable(QTableWidget* pTable, const QList<QVariantMap>& rows, const QStringList& keys);
    void TickChanged(QTableWidget* pTable, int row, int column);
    // The current code of an import-copy format: an identical current one or a new one.
    uint32_t MapFormat(uint32_t code, std::vector<bool>* pHandled, bool* pbCreated);

    IProfileImport& m_Host;
    IVlUiServices& m_Services;
    std::function<void()> m_NewFormatCreated;
    std::vector<std::pair<uint32_t, uint32_t>> m_pFrmtFileXref;  // import code, current code
    std::vector<std::pair<uint32_t, uint32_t>> m_pGrpFileXref;   // import ID, new ID
    bool m_bFilling = false;
};
