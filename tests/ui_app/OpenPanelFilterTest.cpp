// The open panels offer exactly their document type's files, whatever the case of the extension
// (the desktop's types ignore it, and so does the hand-over): the filter each command hands its
// panel, applied by a real file dialog to a folder of files.
#include <functional>

#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>

#include "tests/support/WaitUntil.h"
#include "tests/ui_app/AppDelegateFixture.h"

namespace {

class OpenPanelFilter : public AppDelegateFixture {
protected:
    // The names a widget file dialog lists for a filter in the fixture's folder.
    QStringList Offered(const QString& filter)
    {
        QFileDialog dialog(nullptr, QString(), m_Dir.path());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setNameFilter(filter);
        auto* pModel = dialog.findChild<QFileSystemModel*>();
        auto* pList = dialog.findChild<QListView*>(QStringLiteral("listView"));
        EXPECT_TRUE(pModel && pList);
        if (!pModel || !pList)
            return {};
        const QModelIndex root = pModel->index(m_Dir.path());
        // Every file of the folder is known (listed or filtered out) once the model has it.
        WaitUntil([&]() { return !pModel->canFetchMore(root) && pModel->rowCount(root) > 0; });
        QStringList names;
        for (int nRow = 0; nRow < pModel->rowCount(root); ++nRow) {
            const QModelIndex index = pModel->index(nRow, 0, root);
            if (pModel->flags(index) & Qt::ItemIsEnabled)
                names << pModel->fileName(index);
        }
        names.sort();
        return names;
    }
};

}  // namespace

TEST_F(OpenPanelFilter, EachPanelOffersItsTypeInAnyCase)
{
    for (const char* pcName :
         {"a.vls", "b.VLS", "c.Vls", "d.vlprof", "e.VLPROF", "f.txt", "g.vls.bak", "h.VlProf"})
        WriteFile(PathOf(QLatin1String(pcName)), QByteArray("x"));
    LaunchFully();
    const QStringList settings{QStringLiteral("a.vls"), QStringLiteral("b.VLS"), QStringLiteral("c.Vls")};
    const QStringList profiles{QStringLiteral("d.vlprof"), QStringLiteral("e.VLPROF"),
                               QStringLiteral("h.VlProf")};
    const struct {
        const char* pcCaption;
        std::function<void()> fnCommand;
        QStringList expected;
    } aCases[] = {
        {"Select a Settings file to open", [this]() { m_pDelegate->OpenFile(); }, settings},
        {"Select a Settings file to clone from", [this]() { m_pDelegate->OpenCloneFile(); }, settings},
        {"Select a Profile file to open", [this]() { m_pDelegate->OpenProfile(); }, profiles},
        {"Select a Profile file to import", [this]() { m_pDelegate->ImportProfile(); }, profiles},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pcCaption);
        m_Services.m_vPanels.clear();
        m_Services.m_qPanelAnswers.push_back(QString());  // cancelled
        c.fnCommand();
        ASSERT_EQ(m_Services.m_vPanels.size(), 1u);
        EXPECT_EQ(m_Services.m_vPanels[0].caption, QLatin1String(c.pcCaption));
        EXPECT_EQ(Offered(m_Services.m_vPanels[0].filter), c.expected)
            << m_Services.m_vPanels[0].filter.toStdString();
    }
}
