// The channel table and its menu, bass management and the preset dialog, driven by right-clicks
// on the table and the groups outline over the real profile.
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/ui/monconf/BassMngtPreset.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/ui_monconf/MonConfFixture.h"

namespace {

// One KALO unit with monitor 0 enabled; each test builds its sets and monitors and then calls Open
// itself.
class MonConfChannels : public MonConf {
protected:
    void SetUp() override
    {
        m_pUnit = AddUnit(L"930001", L"KALO", 1);
        Bind(L"930001");
        ASSERT_EQ(m_pProf->EnableMonitor(0, true, false), VL_OK);
    }
    // Every set made here is named Speakers and gets bands 0 and 1 on each element, the two filter
    // bands the bass management columns show.
    uint32_t SetWithEq(uint32_t fmt, const std::vector<uint32_t>& channels)
    {
        const uint32_t id = AddSet(L"Speakers", GROUP_TYPE_OUTPUT_SET, fmt, channels);
        for (uint32_t e = 0; e < channels.size(); ++e)
            for (int32_t b : {0, 1})
                EXPECT_NE(Groups().AddXpoint(id, e, b), VL_INVALID_ID);
        return id;
    }
    // The parent is expanded first so the node has a row in the outline before it is selected.
    void Select(uint32_t id)
    {
        GroupObj* p = m_pEditor->m_pRoot->breadthFirstDescendantWithGroupID(id);
        ASSERT_TRUE(p);
        m_pEditor->GroupList->expand(m_pEditor->GroupList->Model()->IndexOf(p->GroupParent()));
        m_pEditor->GroupList->SelectNode(p);
        ProcessEvents();
    }
    QString Cell(int row, const char* column)
    {
        return m_pEditor->ChanList->Model()->Cell(row, QString::fromLatin1(column));
    }
    // The right-click builds the menu; hiding it at once keeps the test from waiting on it while
    // its actions stay readable.
    QMenu* OpenChanMenu(int row)
    {
        m_pEditor->ChanList->ContextClickRow(row);
        ProcessEvents();
        m_pEditor->ChanMenu->hide();
        return m_pEditor->ChanMenu;
    }
    // A missing item and a disabled one both give false.
    bool PickChan(int row, const QString& title)
    {
        QAction* a = FindAction(OpenChanMenu(row), title);
        if (!a || !a->isEnabled())
            return false;
        a->trigger();
        ProcessEvents();
        return true;
    }
    // Each item reads as its text, then " *" when checked and " [off]" when disabled, so a whole
    // submenu compares as one list; an item without a submenu gives an empty list.
    QStringList SubTitles(QMenu* pMenu, const QString& title)
    {
        QStringList v;
        QAction* a = FindAction(pMenu, title);
        if (a && a->menu())
            for (QAction* p : a->menu()->actions())
                v << p->text() + (p->isChecked() ? QStringLiteral(" *") : QString()) +
                         (p->isEnabled() ? QString() : QStringLiteral(" [off]"));
        return v;
    }
    // The channel refs of the set's elements in order, empty when the group is gone.
    std::vector<uint32_t> Channels(uint32_t id)
    {
        std::vector<uint32_t> v;
        GROUP_DEF* g = Groups().GetGroup(id, nullptr);
        for (uint32_t i = 0; g && i < g->numElems; ++i)
            v.push_back(g->elems[i].ref);
        return v;
    }
    // Returns missing, -999 by default, when the profile has no such parameter, which the tests
    // read as the parameter having been removed.
    float Mon(uint32_t id, uint32_t channel, float missing = -999.0f)
    {
        uint32_t i = 0;
        IVlParams* p = m_pProf->GetProfParams(0);
        if (p->GetParamIndex(id, channel, &i) != PR_DONE)
            return missing;
        float v = missing;
        p->GetParam(i, &v, nullptr);
        return v;
    }
    // The first row of the format whose role code has 6 in its upper byte, so 0x600 and 0x601 both
    // count; -1 when the format has no such role or is not listed.
    int LfeRow(uint32_t fmt)
    {
        uint32_t n = 0;
        const CHAN_FRM* f = Groups().GetFormats(&n);
        for (uint32_t i = 0; i < n; ++i)
            if (f[i].code == fmt)
                for (uint32_t r = 0; r < f[i].chans; ++r)
                    if ((f[i].roles[r].code >> 8) == 6)
                        return static_cast<int>(r);
        return -1;
    }
    // Unlike PickChan it triggers the item even when disabled, and it assumes the set has a node
    // in the tree.
    bool PickGroup(uint32_t id, const QString& title)
    {
        GroupObj* p = m_pEditor->m_pRoot->breadthFirstDescendantWithGroupID(id);
        m_pEditor->GroupList->ContextClickRow(m_pEditor->GroupList->RowOfNode(p));
        ProcessEvents();
        m_pEditor->GroupMenu->hide();
        QAction* a = FindAction(m_pEditor->GroupMenu, title);
        if (!a)
            return false;
        a->trigger();
        ProcessEvents();
        return true;
    }

    CFakeVlParams* m_pUnit = nullptr;
};

}  // namespace

// A Multi set shows one row per element plus one extra row to add a channel; the label written for
// input-label channel 1 appears on the row of AD ch. 2.
TEST_F(MonConfChannels, MultiSet_AddRowAndAssignedRows)
{
    const uint32_t multi = AddSet(L"Multi", GROUP_TYPE_INPUT_SET, FORMAT_MULTI, {1, 2, 3});
    const uint32_t pair = AddSet(L"Pair", GROUP_TYPE_INPUT_SET, FORMAT_STEREO);
    AddMonitor(L"Room", {}, {multi, pair});
    uint32_t labelIndex = 0;
    m_pUnit->GetParamIndex(kPidInputLabel, 1, &labelIndex);
    m_pUnit->StoreText(labelIndex, L"Vocal");
    Open();
    Select(multi);
    ASSERT_EQ(m_pEditor->ChanListContents().size(), 4);
    EXPECT_EQ(Cell(0, "Role"), QStringLiteral("Ch. 1"));
    EXPECT_EQ(Cell(2, "Role"), QStringLiteral("Ch. 3"));
    EXPECT_EQ(Cell(1, "Channel"), QStringLiteral("AD, ch. 2"));
    EXPECT_EQ(Cell(1, "Label"), QStringLiteral("Vocal"));
    EXPECT_EQ(Cell(3, "Channel"), QStringLiteral("<add channel>"));
    // The row after the last element appends the channel chosen there.
    EXPECT_EQ(SubTitles(OpenChanMenu(1), QStringLiteral("AD")).value(1),
              QStringLiteral("AD, ch. 2 - 'Vocal' *"));
    // Picking a channel on the extra row appends it, so 8 lands after 3 and the extra row moves
    // down to row 4.
    ASSERT_TRUE(PickChan(3, QStringLiteral("AD, ch. 8")));
    EXPECT_EQ(Channels(multi), (std::vector<uint32_t>{1, 2, 3, 8}));
    EXPECT_EQ(Cell(3, "Channel"), QStringLiteral("AD, ch. 8"));
    EXPECT_EQ(Cell(4, "Channel"), QStringLiteral("<add channel>"));
    // "Remove" takes a Multi set's element away.
    ASSERT_TRUE(PickChan(0, QStringLiteral("Remove")));
    // Removing row 0 drops channel 1 and leaves the others in order.
    EXPECT_EQ(Channels(multi), (std::vector<uint32_t>{2, 3, 8}));

    // A fixed-format row without a channel offers the interfaces only.
    Select(pair);
    // A set made without a channel list has rows with roles but no channels.
    EXPECT_EQ(Cell(0, "Channel"), QStringLiteral("<assign channel>"));
    EXPECT_EQ(Cell(0, "Role"), QStringLiteral("Left"));
    // With no channel to continue from, no next-channel items come before the interface submenus.
    EXPECT_EQ(Titles(OpenChanMenu(0)),
              (QStringList{QStringLiteral("-"), QStringLiteral("AD"), QStringLiteral("SDI"),
                           QStringLiteral("AES/EBU"), QStringLiteral("Madi coax")}));
}

// The first item offers the channel after the previous row's, and the second fills the rows left
// from there: row 3 of the surround set follows 10, so 11, 12 and 13 fill rows 3 to 5.
TEST_F(MonConfChannels, NextChannels_StartAfterThePreviousRowAndFillTheRowsLeft)
{
    const uint32_t surround = AddSet(L"Surround", GROUP_TYPE_INPUT_SET, 80, {1, 2, 10});
    const uint32_t multi = AddSet(L"Multi", GROUP_TYPE_INPUT_SET, FORMAT_MULTI, {10});
    AddMonitor(L"Room", {}, {surround, multi});
    Open();
    struct CASE {
        uint32_t set;
        int row;
        const char* addNext;  // null: no such item
        std::vector<uint32_t> after;
    };
    // The Multi set has no fixed rows left to fill, and its item after channel 10 adds six, 11 to
    // 16.
    const CASE cases[] = {
        {surround, 3, "Add next 3 available AD channels", {1, 2, 10, 11, 12, 13}},
        {multi, 1, "Add next 6 available AD channels", {10, 11, 12, 13, 14, 15, 16}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.addNext);
        Select(c.set);
        const QStringList titles = Titles(OpenChanMenu(c.row));
        ASSERT_GE(titles.size(), 2);
        EXPECT_EQ(titles[0], QStringLiteral("AD, ch. 11"));
        EXPECT_EQ(titles[1], QString::fromLatin1(c.addNext));
        ASSERT_TRUE(PickChan(c.row, QString::fromLatin1(c.addNext)));
        EXPECT_EQ(Channels(c.set), c.after);
    }
    // On the last row of a fixed set only the next channel is offered.
    Select(surround);
    // After the fill, row 5 follows row 4's channel 12, so ch. 13 is offered and no add-next item
    // comes before Rename.
    const QStringList titles = Titles(OpenChanMenu(5));
    EXPECT_EQ(titles.value(0), QStringLiteral("AD, ch. 13"));
    EXPECT_EQ(titles.value(1), QStringLiteral("Rename"));
}

// Channels of the set itself show checked and off, those of other output sets, the meter set
// included, show off, and the crosspoint made unsettable shows as ch. 23 off while ch. 22 stays
// on.
TEST_F(MonConfChannels, OutputSets_ChannelsOfOthersAreDisabled)
{
    const uint32_t a = AddSet(L"A", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {17, 18});
    const uint32_t b = AddSet(L"B", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {19, 20});
    const uint32_t meter = AddSet(L"M", GROUP_TYPE_OUTPUT_SET, FORMAT_MONO, {21});
    const uint32_t monA = AddMonitor(L"Room A", {a});
    AddMonitor(L"Room B", {b});
    Reference(PartOf(GROUP_TYPE_METERS, Groups().GetGroup(monA, nullptr)->num), meter);
    // The profile may not use crosspoint 22.
    uint32_t x = 0;
    m_pUnit->GetParamIndex(kPidCrossPoint, 22, &x);
    m_pUnit->SetCaps(x, PR_NOT_SETTABLE);
    Open();
    Select(a);
    const QStringList items = SubTitles(OpenChanMenu(0), QStringLiteral("AES/EBU"));
    // KALO numbers its AES/EBU channels below 512 from 17.
    EXPECT_EQ(
        items.mid(0, 8),
        (QStringList{QStringLiteral("AES/EBU, ch. 17 * [off]"), QStringLiteral("AES/EBU, ch. 18 * [off]"),
                     QStringLiteral("AES/EBU, ch. 19 [off]"), QStringLiteral("AES/EBU, ch. 20 [off]"),
                     QStringLiteral("AES/EBU, ch. 21 [off]"), QStringLiteral("AES/EBU, ch. 22"),
                     QStringLiteral("AES/EBU, ch. 23 [off]"), QStringLiteral("AES/EBU, ch. 24")}));
}

TEST_F(MonConfChannels, BassManagement_ItemsFollowTheBandsAndRemoveClearsAll)
{
    const uint32_t set = SetWithEq(80, {17, 18, 19, 20, 21, 22});
    AddMonitor(L"Room", {set});
    Open();
    Select(set);
    // The Lfe row depends on the format's role order, so it is looked up; sat is any other row.
    const int lfe = LfeRow(80);
    ASSERT_GE(lfe, 0);
    const int sat = lfe == 0 ? 1 : 0;
    // Columns: filters and the one sub of 5.1.
    for (const char* c : {"HpType", "HpFreq", "LpSlope", "BmLev0"})
        EXPECT_FALSE(m_pEditor->ChanList->IsColumnHidden(QString::fromLatin1(c))) << c;
    // 5.1 has one sub, so only the first send level column shows.
    EXPECT_TRUE(m_pEditor->ChanList->IsColumnHidden(QStringLiteral("BmLev1")));

    const QStringList satItems = Titles(OpenChanMenu(sat));
    for (const char* t : {"HP filter type", "HP filter slope", "HP frequency", "LP filter type",
                          "LP filter slope", "LP frequency", "Sub 1 mix level"})
        EXPECT_TRUE(satItems.contains(QString::fromLatin1(t))) << t;
    const QStringList lfeItems = Titles(OpenChanMenu(lfe));
    // The Lfe row offers the LP filter but not the HP one.
    EXPECT_FALSE(lfeItems.contains(QStringLiteral("HP filter type")));
    EXPECT_TRUE(lfeItems.contains(QStringLiteral("LP filter type")));
    EXPECT_EQ(SubTitles(OpenChanMenu(sat), QStringLiteral("HP filter type")).value(0),
              QStringLiteral("No filter"));

    // A type, then "No filter": the band goes off and keeps its type; its slope and frequency
    // items go.
    const uint32_t hp = set * 65536 + 1024 + static_cast<uint32_t>(sat);
    ASSERT_TRUE(PickChan(sat, QStringLiteral("High Pass Linkw.")));
    EXPECT_EQ(Mon(kPidMonEqType, hp), 42.0f);
    EXPECT_EQ(Cell(sat, "HpType"), QStringLiteral("High Pass Linkw."));
    ASSERT_TRUE(PickChan(sat, QStringLiteral("24 dB/oct")));
    EXPECT_EQ(Mon(kPidMonEqSlope, hp), 24.0f);
    EXPECT_EQ(Cell(sat, "HpSlope"), QStringLiteral("24 dB/oct"));
    QMenu* pMenu = OpenChanMenu(sat);
    QAction* pNo = nullptr;
    for (QAction* a : FindAction(pMenu, QStringLiteral("HP filter type"))->menu()->actions())
        if (a->text() == QStringLiteral("No filter"))
            pNo = a;
    ASSERT_TRUE(pNo);
    pNo->trigger();
    ProcessEvents();
    // No filter clears the active flag only; the type value stays at what High Pass Linkw. wrote,
    // and the cell goes empty.
    EXPECT_EQ(Mon(kPidMonEqActive, hp), 0.0f);
    EXPECT_EQ(Mon(kPidMonEqType, hp), 42.0f);
    EXPECT_EQ(Cell(sat, "HpType"), QString());
    // With the HP band off its slope and frequency items go, while the LP ones stay.
    const QStringList off = Titles(OpenChanMenu(sat));
    EXPECT_FALSE(off.contains(QStringLiteral("HP filter slope")));
    EXPECT_FALSE(off.contains(QStringLiteral("HP frequency")));
    EXPECT_TRUE(off.contains(QStringLiteral("LP frequency")));

    // "Remove bass management" of the groups menu: filters and sends, then the set's switch.
    ASSERT_TRUE(PickGroup(set, QStringLiteral("Remove bass management")));
    // After removal each filter, send and the set's own switch is gone, not merely zero, so Mon
    // returns its -999 sentinel.
    for (uint32_t e = 0; e < 6; ++e) {
        EXPECT_EQ(Mon(kPidMonEqActive, set * 65536 + e), -999.0f) << e;
        EXPECT_EQ(Mon(kPidMonEqActive, set * 65536 + 1024 + e), -999.0f) << e;
        EXPECT_EQ(Mon(kPidMonBassMngtActive, set * 65536 + e), -999.0f) << e;
    }
    EXPECT_EQ(Mon(kPidMonGroupBassMngtActive, set * 65536), -999.0f);
    EXPECT_FALSE(m_pEditor->ChanList->IsColumnHidden(QStringLiteral("HpType")));
    EXPECT_EQ(Cell(sat, "LpType"), QString());
}

// When the set's switch goes, no element of the set holds a filter or a send any more.
TEST_F(MonConfChannels, RemoveBassManagement_TheSetsSwitchGoesLast)
{
    const uint32_t set = SetWithEq(80, {17, 18, 19, 20, 21, 22});
    AddMonitor(L"Room", {set});
    Open();
    Select(set);
    // The set's switch exists before removal, so the watch has something to see go.
    ASSERT_NE(Mon(kPidMonGroupBassMngtActive, set * 65536), -999.0f);

    // Receives each parameter change of profile 0 while registered and passes the index on.
    struct CSwitchWatch : IVlParCallback {
        std::function<void(uint32_t)> fn;
        tVlResult UnitParamChanged(uint32_t, uint32_t index, float, std::wstring*) override
        {
            fn(index);
            return VL_OK;
        }
    } watch;
    std::vector<std::string> vLeftWhenTheSwitchWent;
    bool bSwitchWent = false;
    IVlParams* pProf = m_pProf->GetProfParams(0);
    // Only changes to the set's switch matter; at that moment each element's filter and send
    // parameters are checked and any still present is recorded.
    watch.fn = [&](uint32_t index) {
        PARAM_DEF def;
        if (pProf->GetParamDef(index, &def) != PR_DONE || def.id != kPidMonGroupBassMngtActive)
            return;
        bSwitchWent = true;
        for (uint32_t e = 0; e < 6; ++e)
            for (uint32_t channel : {set * 65536 + e, set * 65536 + 1024 + e})
                for (uint32_t id : {kPidMonEqActive, kPidMonBassMngtActive})
                    if (Mon(id, channel) != -999.0f)
                        vLeftWhenTheSwitchWent.push_back(std::to_string(id) + "/" + std::to_string(channel));
    };
    // Registered only around the pick, so changes made while building the set are not watched.
    const uint32_t handle = pProf->SetVlParCallback(&watch);
    ASSERT_TRUE(PickGroup(set, QStringLiteral("Remove bass management")));
    pProf->ReleaseVlParCallback(handle);
    EXPECT_TRUE(bSwitchWent);
    // gtest builds the message only on failure, so front() is read only when the list is not
    // empty.
    EXPECT_TRUE(vLeftWhenTheSwitchWent.empty()) << vLeftWhenTheSwitchWent.front();
    EXPECT_EQ(Mon(kPidMonGroupBassMngtActive, set * 65536), -999.0f);
}

// Bass management columns and items are absent for a stereo set and a meter set, and for every set
// once the unit reports its equaliser capability as not present.
TEST_F(MonConfChannels, NoBassManagement_MeterSetsUnitsWithoutItAndFormatsWithoutLfe)
{
    const uint32_t surround = SetWithEq(80, {17, 18, 19, 20, 21, 22});
    const uint32_t pair = SetWithEq(FORMAT_STEREO, {23, 24});
    const uint32_t meter = AddSet(L"Meter", GROUP_TYPE_OUTPUT_SET, 80, {25, 26, 27, 28, 29, 30});
    const uint32_t mon = AddMonitor(L"Room", {surround, pair});
    Reference(PartOf(GROUP_TYPE_METERS, Groups().GetGroup(mon, nullptr)->num), meter);
    Open();
    for (uint32_t id : {pair, meter}) {
        Select(id);
        EXPECT_TRUE(m_pEditor->ChanList->IsColumnHidden(QStringLiteral("HpType"))) << id;
        EXPECT_FALSE(Titles(OpenChanMenu(0)).contains(QStringLiteral("LP filter type"))) << id;
    }
    uint32_t eq = 0;
    m_pUnit->GetParamIndex(kPidEqAvailable, 0, &eq);
    m_pUnit->SetCaps(eq, PR_NOT_PRESENT);
    // Selecting another set and back makes the table reload after the capability change.
    Select(pair);
    Select(surround);
    EXPECT_TRUE(m_pEditor->ChanList->IsColumnHidden(QStringLiteral("BmLev0")));
    EXPECT_FALSE(Titles(OpenChanMenu(0)).contains(QStringLiteral("LP filter type")));
}

class MonConfPreset : public MonConfChannels {
protected:
    // Picking the groups menu item opens the dialog, which the editor keeps in
    // m_pBMngtPreViewCntl.
    BassMngtPreset* OpenDialog(uint32_t set)
    {
        EXPECT_TRUE(PickGroup(set, QStringLiteral("Bass management preset…")));
        return m_pEditor->m_pBMngtPreViewCntl;
    }
    // setCurrentIndex does not emit activated, so the user's choice is completed by emitting it.
    void Choose(QComboBox* pBox, const QString& title)
    {
        const int i = pBox->findText(title);
        ASSERT_GE(i, 0) << title.toStdString();
        pBox->setCurrentIndex(i);
        emit pBox->activated(i);
    }
    // setText does not emit editingFinished, so it is emitted as when the user leaves the field.
    void Type(QLineEdit* pEdit, const QString& text)
    {
        pEdit->setText(text);
        emit pEdit->editingFinished();
    }
    // Every written value of the set's elements, for comparing runs.
    std::vector<float> Snapshot(uint32_t set, uint32_t elems, uint32_t subs)
    {
        // Absent parameters enter as -999, so a parameter appearing or going between runs also
        // shows as a difference.
        std::vector<float> v;
        for (uint32_t e = 0; e < elems; ++e) {
            for (uint32_t b = 0; b < 2; ++b)
                for (uint32_t id : {kPidMonEqActive, kPidMonEqType, kPidMonEqFrequency, kPidMonEqSlope})
                    v.push_back(Mon(id, set * 65536 + b * 1024 + e));
            for (uint32_t k = 0; k < subs; ++k)
                for (uint32_t id : {kPidMonBassMngtActive, kPidMonBassMngtLevel, kPidMonBassMngtPhase})
                    v.push_back(Mon(id, set * 65536 + k * 1024 + e));
        }
        return v;
    }
};

TEST_F(MonConfPreset, Controls_StartValuesNoneAndFrequencyLimits)
{
    const uint32_t set = SetWithEq(80, {17, 18, 19, 20, 21, 22});
    AddMonitor(L"Room", {set});
    Open();
    BassMngtPreset* p = OpenDialog(set);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->SatLpType->currentText(), QStringLiteral("Low Pass Linkw."));
    EXPECT_EQ(p->LfeLptype->currentText(), QStringLiteral("Low Pass Linkw."));
    EXPECT_EQ(p->SatHptype->currentText(), QStringLiteral("High Pass Linkw."));
    for (QComboBox* s : {p->SatLpSlope, p->SatHpSlope, p->LfeLpSlope})
        EXPECT_EQ(s->currentText(), QStringLiteral("24 dB/oct"));
    EXPECT_EQ(p->SatLpFreq->text(), QStringLiteral("80"));
    EXPECT_EQ(p->SatHpFreq->text(), QStringLiteral("80"));
    EXPECT_EQ(p->LfeLpFreq->text(), QStringLiteral("120"));
    // "None" empties and disables; a type again starts from the defaults.
    Choose(p->SatHptype, QStringLiteral("None"));
    EXPECT_EQ(p->SatHpSlope->count(), 0);
    EXPECT_FALSE(p->SatHpSlope->isEnabled());
    EXPECT_FALSE(p->SatHpFreq->isEnabled());
    EXPECT_EQ(p->SatHpFreq->text(), QString());
    // The 100 typed here is dropped when a new LP type is chosen, which restores 80.
    Type(p->SatLpFreq, QStringLiteral("100"));
    Choose(p->SatLpType, QStringLiteral("Low Pass Butterw."));
    EXPECT_EQ(p->SatLpFreq->text(), QStringLiteral("80"));
    EXPECT_EQ(p->SatLpSlope->currentText(), QStringLiteral("24 dB/oct"));
    struct CASE {
        const char* typed;
        const char* kept;
    };
    // Rejected input reverts to the default 120, not to the last accepted value: after 150 is
    // kept, abc shows 120 again; 10 and 250 are both refused.
    for (const CASE& c : {CASE{"10", "120"}, CASE{"250", "120"}, CASE{"150", "150"}, CASE{"abc", "120"}}) {
        Type(p->LfeLpFreq, QString::fromLatin1(c.typed));
        EXPECT_EQ(p->LfeLpFreq->text(), QString::fromLatin1(c.kept)) << c.typed;
    }
    p->CancelButton->click();
    EXPECT_FALSE(p->isVisible());
}

// Applying the defaults to a 5.1 set, once plain and once with Lfe gain, and to a format whose
// last two roles are Lfe, writes filters to every element and sends per sub.
TEST_F(MonConfPreset, Apply_FiveOneAndTwoSubsAndTwice)
{
    // 5.1 with its Lfe, and a custom format with two Lfe roles (subs 0 and 1).
    const uint32_t roles[4] = {0x100, 0x200, 0x600, 0x601};
    // Roles 0x600 and 0x601 have 6 in the upper byte, the Lfe test LfeRow uses, so elements 2 and
    // 3 of this set are Lfe.
    const uint32_t twoSubs = Groups().AddFormat(4, L"2.2", roles);
    ASSERT_NE(twoSubs, VL_INVALID_ID);
    const uint32_t s51 = SetWithEq(80, {17, 18, 19, 20, 21, 22});
    const uint32_t s22 = SetWithEq(twoSubs, {23, 24, 25, 26});
    AddMonitor(L"Room", {s51, s22});
    Open();
    const int lfe = LfeRow(80);
    struct CASE {
        uint32_t set;
        bool bGain;
    };
    // The runs share one editor, so the second 5.1 run overwrites the first.
    for (const CASE& c : {CASE{s51, false}, CASE{s51, true}, CASE{s22, false}}) {
        SCOPED_TRACE(std::to_string(c.set) + (c.bGain ? " gain" : ""));
        BassMngtPreset* p = OpenDialog(c.set);
        ASSERT_TRUE(p);
        p->LfeGain->setChecked(c.bGain);
        const QPointer<BassMngtPreset> pGuard(p);  // the dialog deletes itself once closed
        p->ApplyButton->click();
        ProcessEvents();
        EXPECT_TRUE(!pGuard || !pGuard->isVisible());
        GROUP_DEF* g = Groups().GetGroup(c.set, nullptr);
        for (uint32_t e = 0; e < g->numElems; ++e) {
            // Lfe elements get the LP at 120 instead of 80 and an inactive HP band whose type and
            // slope still change.
            const bool bLfe = c.set == s51 ? static_cast<int>(e) == lfe : e >= 2;
            const uint32_t lp = c.set * 65536 + e, hp = lp + 1024;
            EXPECT_EQ(Mon(kPidMonEqActive, lp), 1.0f) << e;
            EXPECT_EQ(Mon(kPidMonEqType, lp), 34.0f) << e;
            EXPECT_EQ(Mon(kPidMonEqFrequency, lp), bLfe ? 120.0f : 80.0f) << e;
            EXPECT_EQ(Mon(kPidMonEqSlope, lp), 24.0f) << e;
            EXPECT_EQ(Mon(kPidMonEqActive, hp), bLfe ? 0.0f : 1.0f) << e;
            EXPECT_EQ(Mon(kPidMonEqType, hp), bLfe ? 40.0f : 42.0f) << e;
            EXPECT_EQ(Mon(kPidMonEqFrequency, hp), 80.0f) << e;
            EXPECT_EQ(Mon(kPidMonEqSlope, hp), bLfe ? 12.0f : 24.0f) << e;
            const uint32_t subs = c.set == s51 ? 1 : 2;
            for (uint32_t k = 0; k < subs; ++k) {
                const uint32_t s = c.set * 65536 + k * 1024 + e;
                // On the two-sub set element 2 feeds sub 0 and element 3 sub 1; for elements 0 and
                // 1, e - 2 wraps as unsigned and never equals k, but those are satellites, whose
                // sends are expected on anyway.
                const bool bOwn = c.set == s51 || e - 2 == k;
                EXPECT_EQ(Mon(kPidMonBassMngtActive, s), !bLfe || bOwn ? 1.0f : 0.0f) << e << " sub " << k;
                // Lfe sends carry level 10 only with the gain box checked; every other send level
                // is 0.
                EXPECT_EQ(Mon(kPidMonBassMngtLevel, s), bLfe && c.bGain ? 10.0f : 0.0f) << e << " sub " << k;
            }
        }
    }
    // Apply twice gives the same state.
    const std::vector<float> once = Snapshot(s22, 4, 2);
    // The second Apply, from a freshly opened dialog with its defaults, must leave each written
    // value as the first did.
    BassMngtPreset* p = OpenDialog(s22);
    ASSERT_TRUE(p);
    p->ApplyButton->click();
    EXPECT_EQ(Snapshot(s22, 4, 2), once);
}

// Removing the set while the dialog is open makes Apply close it without writing, even to a new
// set that may take the freed record.
TEST_F(MonConfPreset, SetRemovedWhileOpen_ApplyWritesNothing)
{
    const uint32_t set = SetWithEq(80, {17, 18, 19, 20, 21, 22});
    const uint32_t mon = AddMonitor(L"Room", {set});
    Open();
    BassMngtPreset* p = OpenDialog(set);
    ASSERT_TRUE(p);
    Groups().RemoveSet(mon, static_cast<int32_t>(set), false);
    ASSERT_EQ(Groups().RemoveGroup(set, false), VL_OK);
    // A new set may take the free record; it must not receive the settings.
    const uint32_t other = SetWithEq(80, {17, 18, 19, 20, 21, 22});
    // The new set's element 0 in band 0, read before Apply to show nothing changed.
    const float before = Mon(kPidMonEqType, other * 65536);
    p->ApplyButton->click();
    EXPECT_FALSE(p->isVisible());
    EXPECT_EQ(Mon(kPidMonEqType, other * 65536), before);
}

// Images of the dialog and of the table after an Apply with Lfe gain, the editor set to 1500 by
// 420 before the second.
TEST_F(MonConfPreset, Screenshots_ChannelListAndDialog)
{
    const uint32_t set = SetWithEq(80, {17, 18, 19, 20, 21, 22});
    AddMonitor(L"Room", {set});
    Open();
    BassMngtPreset* p = OpenDialog(set);
    ASSERT_TRUE(p);
    Shoot(p, "monconf-bm-preset.png");
    p->LfeGain->setChecked(true);
    p->ApplyButton->click();
    Select(set);
    m_pEditor->resize(1500, 420);
    ProcessEvents();
    // Row 0 shows the LP type the Apply wrote.
    EXPECT_EQ(Cell(0, "LpType"), QStringLiteral("Low Pass Linkw."));
    Shoot(m_pEditor.get(), "monconf-channels-bm.png");
}
