// The outlines and tables: node lookup, which cells edit, what edits write, the format folders
// and dragging sets.
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QSettings>

#include "shared/vocab/VlParamIds.h"
#include "tests/ui_monconf/MonConfFixture.h"

namespace {

// root - a(1) - b(2, with an empty child list) ; a - c(2) - d(3)
TEST(GroupObjTree, IsChildFindsPartsBeforeSets)
{
    // Builds the tree drawn above. b's child x is added and then removed, so b owns an empty child
    // list while d never gets one.
    auto root = GroupObj::initWithData(nullptr, 0x8000, {}, {}, {});
    auto a = root->AddChild(1, QStringLiteral("a"), {}, {});
    auto b = a->AddChild(2, QStringLiteral("b"), {}, {});
    auto c = root->AddChild(2, QStringLiteral("c"), {}, {});
    c->AddChild(3, QStringLiteral("d"), {}, {});
    b->AddChild(9, QStringLiteral("x"), {}, {});
    b->removeChildren();  // b keeps its (empty) child list
    struct CASE {
        uint32_t id;
        bool bHasChildren;
        const char* expected;
    };
    // With bHasChildren set, only nodes owning a child list match: b does, even though its list is
    // empty, and d does not. For ID 2 both b and c exist, and b is returned in both modes. The
    // root's own ID and an unknown ID give null.
    const CASE cases[] = {{2, false, "b"}, {2, true, "b"},           {3, false, "d"},    {3, true, nullptr},
                          {1, true, "a"},  {0x8000, false, nullptr}, {7, false, nullptr}};
    for (const CASE& k : cases) {
        GroupObj* p = root->IsChild(k.id, k.bHasChildren);
        EXPECT_EQ(p ? p->nsName.toStdString() : std::string("-"), k.expected ? k.expected : "-")
            << k.id << " " << k.bHasChildren;
    }
    EXPECT_EQ(root->breadthFirstDescendantWithGroupID(2)->nsName, QStringLiteral("b"));
    EXPECT_EQ(root->depthFirstDescendantWithGroupID(2)->nsName, QStringLiteral("c"));
    // Adding an existing ID updates it in place.
    EXPECT_EQ(root->AddChild(2, QStringLiteral("c2"), {}, {}).get(), c.get());
    EXPECT_EQ(root->ChildCount(), 2);
    EXPECT_EQ(c->nsName, QStringLiteral("c2"));
    root->removeChildren();
}

// One unit, three output sets and two monitors. Control Room holds Main, Nearfield and Small in
// that order; Booth holds none.
class MonConfOutline : public MonConf {
protected:
    void SetUp() override
    {
        AddUnit(L"900001", L"KALO", 1);
        Bind(L"900001");
        ASSERT_EQ(m_pProf->EnableMonitor(0, true, false), VL_OK);
        m_nOut = AddSet(L"Main", GROUP_TYPE_OUTPUT_SET, 80, {17, 18, 19, 20, 21, 22});
        m_nNf = AddSet(L"Nearfield", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {23, 24});
        m_nSmall = AddSet(L"Small", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {25, 26});
        m_nMon = AddMonitor(L"Control Room", {m_nOut, m_nNf, m_nSmall});
        m_nMon2 = AddMonitor(L"Booth", {});
    }
    // Index of a node's cell in the named column of the groups outline.
    QModelIndex GroupIndex(GroupObj* p, const char* column)
    {
        return m_pEditor->GroupList->Model()->IndexOf(p, m_pEditor->GroupList->Model()->ColumnOf(column));
    }
    // Element references of a monitor's group in profile order, which is the order of its output
    // sets.
    std::vector<uint32_t> Outputs(uint32_t mon)
    {
        std::vector<uint32_t> v;
        GROUP_DEF* g = Groups().GetGroup(mon, nullptr);
        for (uint32_t i = 0; i < g->numElems; ++i)
            v.push_back(g->elems[i].ref);
        return v;
    }
    // A monitor node has a part that carries the monitor's own ID; the rename test checks that
    // this part is named "Outputs".
    GroupObj* OutputsPart(uint32_t mon) { return m_pEditor->m_pRoot->IsChild(mon, true)->IsChild(mon, true); }
    void SelectNode(GroupObj* p)
    {
        m_pEditor->GroupList->SelectNode(p);
        ProcessEvents();
    }
    // A drop of a record onto the outline, as a drag ends: between the rows of a node at
    // childIndex, or onto it (-1).
    bool Drop(QMimeData* pData, GroupObj* pTarget, int childIndex)
    {
        // Calls the model's drop directly as a move. EndOwnDrag clears the drag state so each case
        // starts without one. The caller keeps ownership of the mime data, so it is deleted here.
        COutlineModel* pModel = m_pEditor->GroupList->Model();
        const bool bOk = pModel->dropMimeData(pData, Qt::MoveAction, childIndex, 0, pModel->IndexOf(pTarget));
        m_pEditor->GroupList->EndOwnDrag();
        delete pData;
        return bOk;
    }

    uint32_t m_nOut = 0, m_nNf = 0, m_nSmall = 0, m_nMon = 0, m_nMon2 = 0;
};

}  // namespace

TEST_F(MonConfOutline, GroupsOutline_PartsInOrderAndRenamingOnTheMonitorLineOnly)
{
    Open();
    GroupObj* pMon = Node(m_nMon);
    ASSERT_TRUE(pMon);
    QStringList parts;
    for (int i = 0; i < pMon->ChildCount(); ++i)
        parts << pMon->GroupChild(i)->nsName;
    // A monitor shows four parts in a fixed order.
    EXPECT_EQ(parts, (QStringList{QStringLiteral("Sources"), QStringLiteral("Outputs"),
                                  QStringLiteral("Fold down"), QStringLiteral("Meters")}));
    COutlineModel* pModel = m_pEditor->GroupList->Model();
    // Only the monitor line and set lines accept a new name; the part line and the Mode column do
    // not.
    EXPECT_TRUE(pModel->flags(GroupIndex(pMon, "Groups")) & Qt::ItemIsEditable);
    EXPECT_FALSE(pModel->flags(GroupIndex(OutputsPart(m_nMon), "Groups")) & Qt::ItemIsEditable);
    EXPECT_FALSE(pModel->flags(GroupIndex(pMon, "Mode")) & Qt::ItemIsEditable);
    EXPECT_TRUE(pModel->flags(GroupIndex(NodeUnder(m_nMon, m_nNf), "Groups")) & Qt::ItemIsEditable);

    // The typed name reaches both the profile and the node, while the outputs part keeps its own
    // name.
    TypeIntoCell(m_pEditor->GroupList, GroupIndex(pMon, "Groups"), QStringLiteral("Studio A"));
    EXPECT_EQ(*Groups().GetGroup(m_nMon, nullptr)->name, L"Studio A");
    EXPECT_EQ(Node(m_nMon)->nsName, QStringLiteral("Studio A"));
    EXPECT_EQ(OutputsPart(m_nMon)->nsName, QStringLiteral("Outputs"));

    // Escape drops an edit.
    m_pEditor->GroupList->edit(GroupIndex(NodeUnder(m_nMon, m_nNf), "Groups"));
    ProcessEvents();
    m_pEditor->cancelOperation();
    ProcessEvents();
    EXPECT_EQ(*Groups().GetGroup(m_nNf, nullptr)->name, L"Nearfield");
}

TEST_F(MonConfOutline, Formats_PresetsKeepTheirNamesAndCollapsedCustomStaysCollapsed)
{
    const uint32_t roles[2] = {0x100, 0x200};
    // A custom format appears in folder 2 of the formats outline, the presets in folder 1.
    const uint32_t custom = Groups().AddFormat(2, L"My pair", roles);
    ASSERT_NE(custom, VL_INVALID_ID);
    Open();
    COutlineView* pList = m_pEditor->FrmtList;
    GroupObj* pPresets = m_pEditor->m_pFrmtRoot->IsChild(1, true);
    GroupObj* pCustom = m_pEditor->m_pFrmtRoot->IsChild(2, true);
    ASSERT_TRUE(pPresets && pCustom);
    GroupObj* pStereo = pPresets->IsChild(FORMAT_STEREO, false);
    GroupObj* pMine = pCustom->IsChild(custom, false);
    ASSERT_TRUE(pStereo && pMine);
    // Preset names are not editable. The custom one takes a new name, and its folder stays
    // expanded.
    EXPECT_FALSE(pList->Model()->flags(pList->Model()->IndexOf(pStereo)) & Qt::ItemIsEditable);
    TypeIntoCell(pList, pList->Model()->IndexOf(pMine), QStringLiteral("Our pair"));
    EXPECT_EQ(pMine->nsName, QStringLiteral("Our pair"));
    EXPECT_TRUE(pList->isExpanded(pList->Model()->IndexOf(pCustom)));

    // Collapsing the custom folder survives a close and reopen, and so does expanding it again;
    // the presets folder stays expanded throughout.
    pList->collapse(pList->Model()->IndexOf(pCustom));
    Close();
    Open();
    pList = m_pEditor->FrmtList;
    pCustom = m_pEditor->m_pFrmtRoot->IsChild(2, true);
    pPresets = m_pEditor->m_pFrmtRoot->IsChild(1, true);
    EXPECT_FALSE(pList->isExpanded(pList->Model()->IndexOf(pCustom)));
    EXPECT_TRUE(pList->isExpanded(pList->Model()->IndexOf(pPresets)));
    pList->expand(pList->Model()->IndexOf(pCustom));
    Close();
    Open();
    EXPECT_TRUE(m_pEditor->FrmtList->isExpanded(
        m_pEditor->FrmtList->Model()->IndexOf(m_pEditor->m_pFrmtRoot->IsChild(2, true))));
}

TEST_F(MonConfOutline, Dragging_ASetMovesOnlyBetweenTheRowsOfItsPart)
{
    Open();
    COutlineView* pView = m_pEditor->GroupList;
    GroupObj* pOutputs = OutputsPart(m_nMon);
    ASSERT_TRUE(NodeUnder(m_nMon, m_nSmall));
    // Monitors, parts and "Talkback" cannot be dragged.
    EXPECT_FALSE(pView->BeginOwnDrag(Node(m_nMon)));
    EXPECT_FALSE(pView->BeginOwnDrag(pOutputs));

    struct CASE {
        const char* what;
        bool bOwn;        // the drag started in this outline
        int recordSize;   // bytes on the pasteboard
        bool bOtherPart;  // dropped into the other monitor's outputs
        int childIndex;
        bool bAccepted;
    };
    // The order starts as Main, Nearfield, Small. Only "to the top" is accepted, moving Small to
    // row 0. Drops into the other monitor's part, onto a node (-1), without an own drag, or with a
    // record not exactly 8 bytes are refused.
    const CASE cases[] = {
        {"another part", true, 8, true, 0, false},     {"onto a node", true, 8, false, -1, false},
        {"from elsewhere", false, 8, false, 0, false}, {"short record", true, 7, false, 0, false},
        {"long record", true, 9, false, 0, false},     {"to the top", true, 8, false, 0, true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData* pData = pView->BeginOwnDrag(NodeUnder(m_nMon, m_nSmall));
        ASSERT_TRUE(pData);
        QByteArray record = pData->data(MonCntlGroupObjMimeType());
        ASSERT_EQ(record.size(), 8);
        // Cuts or pads the 8-byte record to test the length check.
        record.resize(c.recordSize);
        pData->setData(MonCntlGroupObjMimeType(), record);
        if (!c.bOwn)
            pView->EndOwnDrag();
        GroupObj* pTarget = c.bOtherPart ? OutputsPart(m_nMon2) : OutputsPart(m_nMon);
        EXPECT_EQ(Drop(pData, pTarget, c.childIndex), c.bAccepted);
    }
    EXPECT_EQ(Outputs(m_nMon), (std::vector<uint32_t>{m_nSmall, m_nOut, m_nNf}));
    // Dropped below the next row lands there, counted without itself.
    EXPECT_TRUE(Drop(pView->BeginOwnDrag(NodeUnder(m_nMon, m_nSmall)), OutputsPart(m_nMon), 2));
    // From Small, Main, Nearfield, row 2 counted without Small becomes row 1, giving Main, Small,
    // Nearfield in both the profile and the outline.
    EXPECT_EQ(Outputs(m_nMon), (std::vector<uint32_t>{m_nOut, m_nSmall, m_nNf}));
    QStringList shown;
    for (int i = 0; i < OutputsPart(m_nMon)->ChildCount(); ++i)
        shown << OutputsPart(m_nMon)->GroupChild(i)->nsName;
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("Main"), QStringLiteral("Small"), QStringLiteral("Nearfield")}));
    // A real drop event from another source is refused before the model sees it.
    QMimeData foreign;
    foreign.setData(MonCntlGroupObjMimeType(), QByteArray(8, '\0'));
    // (the part was rebuilt by the moves: its nodes are new)
    const QPoint pos = pView->visualRect(pView->Model()->IndexOf(NodeUnder(m_nMon, m_nSmall))).center();
    QDropEvent drop(pos, Qt::MoveAction, &foreign, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pView->viewport(), &drop);
    // No own drag is in progress, so the view refuses the event even though the record is 8 bytes.
    EXPECT_FALSE(drop.isAccepted());
}

TEST_F(MonConfOutline, ChannelCells_TextIsParsedAndEmptySendSwitchesOff)
{
    Open();
    // Row 1 of the channel table is element 1 of Main, so each parameter below is looked up on
    // channel Main × 65536 + 1.
    SelectNode(NodeUnder(m_nMon, m_nOut));
    ASSERT_EQ(m_pEditor->ChanListContents().size(), 6);
    IVlParams* pMon = m_pProf->GetProfParams(0);
    auto index = [pMon](uint32_t id, uint32_t ch) {
        uint32_t i = 0;
        EXPECT_EQ(pMon->GetParamIndex(id, ch, &i), PR_DONE) << std::hex << id << " " << ch;
        return i;
    };
    auto value = [pMon](uint32_t i) {
        float v = -999.0f;
        pMon->GetParam(i, &v, nullptr);
        return v;
    };
    // Crosspoints 0 and 1 on each element create the band parameters looked up below. hpFreq's
    // extra 1024 is crosspoint 1 shifted by 10.
    for (uint32_t e = 0; e < 6; ++e)
        for (int32_t b : {0, 1})
            ASSERT_NE(Groups().AddXpoint(m_nOut, e, b), VL_INVALID_ID);
    CRowTableModel* pModel = m_pEditor->ChanList->Model();
    const uint32_t trim = Groups().GetGroup(m_nOut, nullptr)->elems[1].aParIdx[ELEM_PAR_LEVEL];
    const uint32_t bmActive = index(kPidMonBassMngtActive, m_nOut * 65536 + 1);
    const uint32_t bmLevel = index(kPidMonBassMngtLevel, m_nOut * 65536 + 1);
    const uint32_t lpFreq = index(kPidMonEqFrequency, m_nOut * 65536 + 1);
    const uint32_t hpFreq = index(kPidMonEqFrequency, m_nOut * 65536 + 1024 + 1);
    struct CASE {
        const char* column;
        const char* text;
        uint32_t index;
        float expected;
    };
    // Each case types into row 1 and checks the stored value. A malformed number keeps the last
    // value, 99 is capped at 12, and "9O" with a letter O is refused.
    const CASE cases[] = {
        {"Trim", "-6.5", trim, -6.5f},
        {"Trim", "1.2.3", trim, -6.5f},
        {"Trim", "99", trim, 12.0f},
        {"BmLev0", "-3", bmLevel, -3.0f},
        {"BmLev0", "x", bmLevel, -3.0f},
        {"LpFreq", "abc", lpFreq, -1.0f},
        {"HpFreq", "95", hpFreq, 95.0f},
        {"HpFreq", "9O", hpFreq, 95.0f},
        // Text without a digit is no number: nothing is written, the cell shows the old value.
        {"Trim", "-", trim, 12.0f},
        {"Trim", "+", trim, 12.0f},
        {"Trim", ".", trim, 12.0f},
        {"BmLev0", "-", bmLevel, -3.0f},
        {"BmLev0", ".", bmLevel, -3.0f},
        {"HpFreq", "-", hpFreq, 95.0f},
        {"HpFreq", "+.", hpFreq, 95.0f},
    };
    // The low-pass frequency as the preset left it.
    const float lp0 = value(lpFreq);
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.text);
        const QModelIndex cell = pModel->index(1, pModel->ColumnOf(QString::fromLatin1(c.column)));
        ASSERT_TRUE(pModel->flags(cell) & Qt::ItemIsEditable);
        const QString before = pModel->Cell(1, QString::fromLatin1(c.column));
        TypeIntoCell(m_pEditor->ChanList, cell, QString::fromLatin1(c.text));
        // An expected -1 (or anything below -900) means the preset's low-pass frequency is
        // unchanged; for example, "abc" leaves lpFreq at lp0.
        EXPECT_FLOAT_EQ(value(c.index), c.expected < -900.0f || c.expected == -1.0f ? lp0 : c.expected);
        // For text with no digit, the cell and its display keep their old text and bass management
        // stays on.
        if (std::string(c.text).find_first_of("0123456789") == std::string::npos) {
            EXPECT_EQ(pModel->Cell(1, QString::fromLatin1(c.column)), before);
            EXPECT_EQ(pModel->data(cell, Qt::DisplayRole).toString(), before);
            EXPECT_EQ(value(bmActive), 1.0f);
        }
    }
    EXPECT_EQ(pModel->Cell(1, QStringLiteral("Trim")), QStringLiteral("12.00"));
    EXPECT_EQ(value(bmActive), 1.0f);
    const QModelIndex sub = pModel->index(1, pModel->ColumnOf(QStringLiteral("BmLev0")));
    // Unlike the digitless texts above, an empty bass-management level switches bass management
    // off and empties the cell.
    TypeIntoCell(m_pEditor->ChanList, sub, QString());
    EXPECT_EQ(value(bmActive), 0.0f);
    EXPECT_EQ(pModel->Cell(1, QStringLiteral("BmLev0")), QString());
}
