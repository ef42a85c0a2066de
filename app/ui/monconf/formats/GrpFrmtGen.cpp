/*
 * Builds the dialog for making a custom group format: five front-speaker check boxes, four count
 * fields, a total field and a name. Each tick or finished count edit clamps its field and
 * recomputes the total through UpdateTotal, which also enables Create only for a nonzero total.
 * Editing the total directly may raise it, but never below the layout's own count. Create turns
 * the layout into role codes with BuildRoles, hands them to the profile's groups with AddFormat
 * and calls the presenter callback on success; Create and Cancel both close the dialog.
 */
#include "app/ui/monconf/formats/GrpFrmtGen.h"

#include <algorithm>

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/VlQtStrings.h"

namespace {
// The upper bound a typed total is cut to in TotalAct, and the size limit in BuildRoles.
constexpr int kMaxTotal = static_cast<int>(FORMAT_MAX_CHANS);
constexpr int kMaxSidePairs = 12;  // instances of "Left side" / "Right side"
constexpr int kMaxTopPairs = 12;
constexpr int kMaxRearPairs = 8;
constexpr int kFormatMaxSubs = 8;  // instances of "Low freq. effect"

// Empty or non-numeric text counts as 0, so a field holding "abc" adds nothing to the total;
// surrounding spaces are ignored.
int IntValue(const QLineEdit* p)
{
    bool bOk = false;
    const int v = p->text().trimmed().toInt(&bOk);
    return bOk ? v : 0;
}
}  // namespace

// The fields lose their focus while the dialog goes; their "editing finished" must not reach
// this object once it is only a QDialog.
GrpFrmtGen::~GrpFrmtGen()
{
    for (QLineEdit* p : {SidePairs, TopPairs, RearPairs, Subs, TotalChans})
        if (p)
            disconnect(p, nullptr, this, nullptr);
}

GrpFrmtGen::GrpFrmtGen(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("GrpFrmtGen"));
    setWindowTitle(QStringLiteral("New group format"));
    auto* pTop = new QVBoxLayout(this);
    auto* pFront = new QHBoxLayout();
    // Every front check box recomputes the total on click; the reference capture of pFront is used
    // only while the constructor runs.
    auto check = [&](QCheckBox*& p, const char* title, const char* name) {
        p = new QCheckBox(QString::fromLatin1(title), this);
        p->setObjectName(QString::fromLatin1(name));
        pFront->addWidget(p);
        connect(p, &QCheckBox::clicked, this, [this] { CheckAct(); });
    };
    check(Left, "Left", "Left");
    check(LeftCenter, "Left Center", "LeftCenter");
    check(Center, "Center", "Center");
    check(RightCenter, "Right Center", "RightCenter");
    check(Right, "Right", "Right");
    pTop->addWidget(new QLabel(QStringLiteral("Front speakers:"), this));
    pTop->addLayout(pFront);
    auto* pForm = new QFormLayout();
    // Count fields start at "0" so CalcTotal reads a number before any edit.
    auto field = [&](QLineEdit*& p, const char* title, const char* name) {
        p = new QLineEdit(QStringLiteral("0"), this);
        p->setObjectName(QString::fromLatin1(name));
        pForm->addRow(QString::fromLatin1(title), p);
    };
    field(SidePairs, "Side pairs (0-12):", "SidePairs");
    field(TopPairs, "Top pairs (0-12):", "TopPairs");
    field(RearPairs, "Rear pairs (0-8):", "RearPairs");
    field(Subs, "Subwoofers (0-8):", "Subs");
    field(TotalChans, "Total channels:", "TotalChans");
    GrpFrmtName = new QLineEdit(this);
    GrpFrmtName->setObjectName(QStringLiteral("GrpFrmtName"));
    GrpFrmtName->setPlaceholderText(QStringLiteral("New Group Format"));
    pForm->addRow(QStringLiteral("Name:"), GrpFrmtName);
    pTop->addLayout(pForm);
    // Count fields are clamped on editingFinished, not per keystroke, so a half-typed value is
    // left alone until Return or loss of focus.
    for (QLineEdit* p : {SidePairs, TopPairs, RearPairs, Subs})
        connect(p, &QLineEdit::editingFinished, this, [this, p] { NumbAct(p); });
    connect(TotalChans, &QLineEdit::editingFinished, this, [this] { TotalAct(); });
    auto* pButtons = new QHBoxLayout();
    pButtons->addStretch(1);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("Cancel"));
    CreateButton = new QPushButton(QStringLiteral("Create"), this);
    CreateButton->setObjectName(QStringLiteral("Create"));
    // Neither button becomes the dialog's default, so Return in a field only finishes its editing
    // instead of pressing Create or Cancel.
    CreateButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    pButtons->addWidget(CancelButton);
    pButtons->addWidget(CreateButton);
    pTop->addLayout(pButtons);
    connect(CreateButton, &QPushButton::clicked, this, [this] { Create(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { Cancel(); });
    // Starts the total at 0 with Create disabled, since every count is 0 and no box is ticked.
    UpdateTotal();
}

void GrpFrmtGen::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    // Focus goes to Cancel so no count field holds focus when the dialog opens.
    CancelButton->setFocus();
}

int GrpFrmtGen::CalcTotal() const
{
    int n = 0;
    for (const QCheckBox* p : {Left, LeftCenter, Center, RightCenter, Right})
        n += p->isChecked() ? 1 : 0;
    // Each checked front speaker counts one channel, each pair two, each subwoofer one: Left and
    // Right with 2 side pairs and 1 sub give 2 + 4 + 1 = 7.
    return n + 2 * (IntValue(SidePairs) + IntValue(TopPairs) + IntValue(RearPairs)) + IntValue(Subs);
}

void GrpFrmtGen::UpdateTotal()
{
    const int total = CalcTotal();
    TotalChans->setText(QString::number(static_cast<unsigned>(total)));
    // Recomputing overwrites any total typed earlier, so changing the layout drops a raised total
    // back to the layout's own count.
    CreateButton->setEnabled(total != 0);
}

void GrpFrmtGen::CheckAct()
{
    UpdateTotal();
}

void GrpFrmtGen::NumbAct(QLineEdit* pSender)
{
    // Each count field has its own upper limit; any other sender would be clamped to 0. Values
    // below 1, including negatives and unreadable text, become 0: "15" in Side pairs becomes 12
    // and "-3" becomes 0.
    const int limit = pSender == SidePairs   ? kMaxSidePairs
                      : pSender == TopPairs  ? kMaxTopPairs
                      : pSender == RearPairs ? kMaxRearPairs
                      : pSender == Subs      ? kFormatMaxSubs
                                             : 0;
    int v = std::min(IntValue(pSender), limit);
    if (v < 1)
        v = 0;
    pSender->setText(QString::number(v));
    UpdateTotal();
}

void GrpFrmtGen::TotalAct()
{
    // A typed total is cut to kMaxTotal but never falls below the layout's count, so extra
    // channels can be added but layout channels cannot be dropped: with a layout of 7, typing 4
    // gives 7 and typing 10 keeps 10.
    const int v = std::max(std::min(IntValue(TotalChans), kMaxTotal), CalcTotal());
    TotalChans->setText(QString::number(static_cast<unsigned>(v)));
    CreateButton->setEnabled(v > 0);
}

std::vector<uint32_t> GrpFrmtGen::BuildRoles(const bool abFront[5], int sidePairs, int topPairs,
                                             int rearPairs, int subs, int total)
{
    // n is the number of roles returned; a negative total yields an empty vector.
    const size_t n = static_cast<size_t>(std::clamp(total, 0, kMaxTotal));
    std::vector<uint32_t> v;
    v.reserve(n);
    // put drops codes once n are stored, so a total smaller than the layout keeps only the
    // earliest roles in this order.
    auto put = [&](uint32_t code) {
        if (v.size() < n)
            v.push_back(code);
    };
    // Front order: Left, Left Center, Center, Right Center, Right.
    const uint32_t front[5] = {0x100, 0x400, 0x300, 0x500, 0x200};
    for (int i = 0; i < 5; ++i)
        if (abFront[i])
            put(front[i]);
    const struct {
        int pairs;
        uint32_t left, right;
    } pairs[] = {{sidePairs, 0x800, 0x900}, {topPairs, 0xC00, 0xD00}, {rearPairs, 0xA00, 0xB00}};
    for (const auto& p : pairs)
        for (int j = 0; j < p.pairs; ++j) {
            // Each pair adds left then right, and the j-th pair offsets both base codes by j.
            put(p.left + static_cast<uint32_t>(j));
            put(p.right + static_cast<uint32_t>(j));
        }
    for (int j = 0; j < subs; ++j)
        put(0x600 + static_cast<uint32_t>(j));
    // Trace: Left and Right ticked, 1 side pair, 1 sub and total 6 give 0x100, 0x200, 0x800,
    // 0x900, 0x600 and one padding 0; with total 3 only 0x100, 0x200, 0x800 remain.
    v.resize(n, 0);
    return v;
}

void GrpFrmtGen::Create()
{
    const int total = IntValue(TotalChans);
    // Without a profile reference or with a zero total nothing is added, but the dialog still
    // closes.
    if (m_pVlGroups && total > 0) {
        const bool abFront[5] = {Left->isChecked(), LeftCenter->isChecked(), Center->isChecked(),
                                 RightCenter->isChecked(), Right->isChecked()};
        const std::vector<uint32_t> roles = BuildRoles(abFront, IntValue(SidePairs), IntValue(TopPairs),
                                                       IntValue(RearPairs), IntValue(Subs), total);
        QString name = GrpFrmtName->text();
        if (name.isEmpty())
            name = QStringLiteral("New Group Format");
        const uint32_t code =
            m_pVlGroups->AddFormat(static_cast<uint32_t>(roles.size()), QString2VlString(name), roles.data());
        if (code != VL_INVALID_ID && m_NewFormatCreated)
            m_NewFormatCreated();
    }
    // Closing happens whether or not AddFormat succeeded.
    close();
}

void GrpFrmtGen::Cancel()
{
    close();
}
