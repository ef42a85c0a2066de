/*
 * Dialog that writes one bass-management preset into an output set of the main profile. Three rows
 * (satellite low pass, satellite high pass, Lfe low pass) each have a type pop-up whose item data
 * is 0 for None or 1 to 7 for an entry of pEqTypes, a slope pop-up and a frequency field; TypeAct
 * and FreqAct keep each row consistent as it is edited. Apply converts the rows into BAND values
 * and, for every element of the set, re-creates its two filter crosspoints and writes the EQ and
 * bass-management send parameters through the profile manager. setReference must be called before
 * Apply; without a valid set Apply just closes.
 */
#include "app/ui/monconf/BassMngtPreset.h"

#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/profile/VlMonNames.h"
#include "platform/qt/VlQtStrings.h"
#include "shared/CConversions.h"
#include "shared/VlGroupFormats.h"
#include "shared/VlParamWrite.h"
#include "shared/vocab/VlParamIds.h"

namespace {

// FreqAct's accepted range, inclusive at both ends.
constexpr float kFreqMin = 20.0f;
constexpr float kFreqMax = 200.0f;
// Start and fallback frequency of the satellite rows; the Lfe row uses kLfeDefaultFreq.
constexpr uint32_t kSatDefaultFreq = 80;
constexpr uint32_t kLfeDefaultFreq = 120;
// Caps how many sub channels Apply collects from the set's format.
constexpr uint32_t kPresetMaxSubs = 8;
// Send level written for Lfe elements when LfeGain is checked; 0 otherwise.
constexpr float kLfeBoost = 10.0f;
// The Lfe channel's high pass stays off, with these values.
constexpr float kLfeHpType = 40.0f;
constexpr float kLfeHpFreq = 80.0f;
constexpr float kLfeHpSlope = 12.0f;

// True for the four type codes UpdControls offers; only these get slope choices in TypeAct.
bool IsPass(uint32_t code)
{
    return code == 32 || code == 34 || code == 40 || code == 42;
}

// One filter band in the form Apply writes: on is 1 or 0, the others go out unchanged as parameter
// values.
struct BAND {
    float on = 0.0f;
    float type = 0.0f;
    float freq = 0.0f;
    float slope = 0.0f;
};

// Tag 0 (None) leaves on and type at 0. Slope data 0 gives 12 and 1 gives 24, as (1+1)*12; an
// empty slope pop-up yields data 0 and so 12.
BAND ReadBand(QComboBox* pType, QComboBox* pSlope, QLineEdit* pFreq)
{
    BAND b;
    const int tag = pType->currentData().toInt();
    if (tag >= 1 && tag <= 7) {
        b.on = 1.0f;
        b.type = static_cast<float>(pEqTypes[tag - 1].code);
    }
    b.slope = static_cast<float>((pSlope->currentData().toInt() + 1) * 12);
    float f = 0.0f;
    CConversions::String2Float(pFreq->text().trimmed().toUtf8().constData(), &f);
    b.freq = f;
    return b;
}

}  // namespace

BassMngtPreset::BassMngtPreset(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("BassMngtPreset"));
    setWindowTitle(QStringLiteral("Bass management preset"));
    auto* pTop = new QVBoxLayout(this);
    auto* pGrid = new QGridLayout();
    pGrid->addWidget(new QLabel(QStringLiteral("Type"), this), 0, 1);
    pGrid->addWidget(new QLabel(QStringLiteral("Slope"), this), 0, 2);
    pGrid->addWidget(new QLabel(QStringLiteral("Frequency (Hz)"), this), 0, 3);
    // Creates one row's three widgets and stores them through the out-pointers, so the member
    // fields are set; the captured widgets tell TypeAct and FreqAct which row sent.
    auto addRow = [this, pGrid](int row, const QString& title, const char* type, const char* slope,
                                const char* freq, QComboBox** ppType, QComboBox** ppSlope,
                                QLineEdit** ppFreq) {
        pGrid->addWidget(new QLabel(title, this), row, 0);
        *ppType = new QComboBox(this);
        (*ppType)->setObjectName(QString::fromLatin1(type));
        (*ppType)->setMinimumWidth(170);
        *ppSlope = new QComboBox(this);
        (*ppSlope)->setObjectName(QString::fromLatin1(slope));
        (*ppSlope)->setMinimumWidth(100);
        *ppFreq = new QLineEdit(this);
        (*ppFreq)->setObjectName(QString::fromLatin1(freq));
        (*ppFreq)->setMaximumWidth(80);
        pGrid->addWidget(*ppType, row, 1);
        pGrid->addWidget(*ppSlope, row, 2);
        pGrid->addWidget(*ppFreq, row, 3);
        QComboBox* pType = *ppType;
        QLineEdit* pFreq = *ppFreq;
        connect(pType, QOverload<int>::of(&QComboBox::activated), this, [this, pType] { TypeAct(pType); });
        connect(pFreq, &QLineEdit::editingFinished, this, [this, pFreq] { FreqAct(pFreq); });
    };
    addRow(1, QStringLiteral("Satellites, low pass"), "SatLpType", "SatLpSlope", "SatLpFreq", &SatLpType,
           &SatLpSlope, &SatLpFreq);
    addRow(2, QStringLiteral("Satellites, high pass"), "SatHptype", "SatHpSlope", "SatHpFreq", &SatHptype,
           &SatHpSlope, &SatHpFreq);
    addRow(3, QStringLiteral("Lfe, low pass"), "LfeLptype", "LfeLpSlope", "LfeLpFreq", &LfeLptype,
           &LfeLpSlope, &LfeLpFreq);
    pTop->addLayout(pGrid);
    LfeGain = new QCheckBox(QStringLiteral("Lfe send +10 dB"), this);
    LfeGain->setObjectName(QStringLiteral("LfeGain"));
    pTop->addWidget(LfeGain);
    auto* pButtons = new QHBoxLayout();
    pButtons->addStretch(1);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("Cancel"));
    ApplyButton = new QPushButton(QStringLiteral("Apply"), this);
    ApplyButton->setObjectName(QStringLiteral("Apply"));
    // Keeps Apply from becoming the default button, so Return with Cancel focused (see showEvent)
    // closes without writing.
    ApplyButton->setAutoDefault(false);
    pButtons->addWidget(CancelButton);
    pButtons->addWidget(ApplyButton);
    pTop->addLayout(pButtons);
    connect(CancelButton, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(ApplyButton, &QPushButton::clicked, this, [this] { Apply(); });
    // Filled here so the dialog has valid start values before setReference or show.
    UpdControls();
}

// Only the group ID is kept; Apply looks the set up again. A null group leaves VL_INVALID_ID, and
// Apply then writes nothing.
void BassMngtPreset::setReference(IVlProfMan* pProfMan, GROUP_DEF* pGroup)
{
    m_pVlProfMan = pProfMan;
    m_nGrID = pGroup ? pGroup->grID : VL_INVALID_ID;
}

void BassMngtPreset::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    CancelButton->setFocus();
}

// Of the first seven pEqTypes entries, codes 32 and 34 go into both low-pass pop-ups and 40 and 42
// into the high-pass one, with 34 and 42 preselected; item data is position+1 so it never collides
// with None's 0.
void BassMngtPreset::UpdControls()
{
    for (QComboBox* p : {SatLpType, SatHptype, LfeLptype}) {
        p->clear();
        p->addItem(QStringLiteral("None"), 0);
    }
    for (int i = 0; i < 7; ++i) {
        const uint32_t code = pEqTypes[i].code;
        const QString name = VlString2QString(pEqTypes[i].name);
        if (code == 32 || code == 34) {
            for (QComboBox* p : {SatLpType, LfeLptype}) {
                p->addItem(name, i + 1);
                if (code == 34)
                    p->setCurrentIndex(p->count() - 1);
            }
        } else if (code == 40 || code == 42) {
            SatHptype->addItem(name, i + 1);
            if (code == 42)
                SatHptype->setCurrentIndex(SatHptype->count() - 1);
        }
    }
    // Fills the slope pop-ups and frequency fields to match the types just selected.
    TypeAct(SatLpType);
    TypeAct(LfeLptype);
    TypeAct(SatHptype);
}

// Unknown senders are ignored. None disables and clears the row; any other type resets the
// frequency to 80 Hz (120 Hz for the Lfe row), and pass types get 12 and 24 dB/oct with 24
// selected.
void BassMngtPreset::TypeAct(QComboBox* pSender)
{
    QComboBox* pSlope = nullptr;
    QLineEdit* pFreq = nullptr;
    uint32_t freq = kSatDefaultFreq;
    if (pSender == SatLpType) {
        pSlope = SatLpSlope;
        pFreq = SatLpFreq;
    } else if (pSender == SatHptype) {
        pSlope = SatHpSlope;
        pFreq = SatHpFreq;
    } else if (pSender == LfeLptype) {
        pSlope = LfeLpSlope;
        pFreq = LfeLpFreq;
        freq = kLfeDefaultFreq;
    } else {
        return;
    }
    const int t = pSender->currentData().toInt();
    pSlope->clear();
    if (t == 0) {
        pSlope->setEnabled(false);
        pFreq->setEnabled(false);
        pFreq->clear();
        return;
    }
    if (t >= 1 && t <= 7 && IsPass(pEqTypes[t - 1].code)) {
        pSlope->addItem(QStringLiteral("%1 dB/oct").arg(12), 0);
        pSlope->addItem(QStringLiteral("%1 dB/oct").arg(24), 1);
        pSlope->setCurrentIndex(1);
        pSlope->setEnabled(true);
    }
    pFreq->setText(QString::number(freq));
    pFreq->setEnabled(true);
}

// Example: "250" or "abc" in the Lfe field becomes "120"; "19.5" in a satellite field becomes
// "80"; "20" and "200" are kept.
void BassMngtPreset::FreqAct(QLineEdit* pSender)
{
    float v = 0.0f;
    const bool bOk = CConversions::String2Float(pSender->text().trimmed().toUtf8().constData(), &v);
    if (!bOk || v < kFreqMin || v > kFreqMax)
        pSender->setText(QString::number(pSender == LfeLpFreq ? kLfeDefaultFreq : kSatDefaultFreq));
}

// Anything but an existing output set with a known format and at least one element closes the
// dialog without writing.
void BassMngtPreset::Apply()
{
    IVlParams* pParams = m_pVlProfMan ? m_pVlProfMan->GetProfParams(VL_PROFILE_MAIN) : nullptr;
    IVlGroups* pGroups = m_pVlProfMan ? m_pVlProfMan->GetGroups() : nullptr;
    // The set is looked up now: one removed or made something else meanwhile is left alone.
    GROUP_DEF* pGroup = pGroups && m_nGrID != VL_INVALID_ID ? pGroups->GetGroup(m_nGrID, nullptr) : nullptr;
    const CHAN_FRM* pFormat = pGroup ? FindFormat(pGroups, pGroup->fmtIn) : nullptr;
    if (!pParams || !pGroup || pGroup->type != GROUP_TYPE_OUTPUT_SET || !pFormat || pGroup->numElems == 0) {
        Cancel();
        return;
    }
    std::vector<uint32_t> subs;
    // Roles coded 0x600 to 0x6FF count as subs, stored by offset: 0x601 gives sub 1.
    for (uint32_t i = 0; pFormat->roles && i < pFormat->chans && subs.size() < kPresetMaxSubs; ++i)
        if (pFormat->roles[i].code >= 0x600 && pFormat->roles[i].code <= 0x6FF)
            subs.push_back(pFormat->roles[i].code - 0x600);
    const BAND satLp = ReadBand(SatLpType, SatLpSlope, SatLpFreq);
    const BAND satHp = ReadBand(SatHptype, SatHpSlope, SatHpFreq);
    const BAND lfeLp = ReadBand(LfeLptype, LfeLpSlope, LfeLpFreq);
    const BAND lfeHp = {0.0f, kLfeHpType, kLfeHpFreq, kLfeHpSlope};
    const float lfeLevel = LfeGain->isChecked() ? kLfeBoost : 0.0f;
    // Writes only when the parameter ID and channel resolve to an index in the main profile.
    auto set = [pParams](uint32_t id, uint32_t channel, float value) {
        uint32_t index = 0;
        if (pParams->GetParamIndex(id, channel, &index) == PR_DONE)
            WriteParam(pParams, index, value);
    };
    const uint32_t g = pGroup->grID;
    const uint32_t count = pGroup->numElems;  // the record may move while the profile changes
    // Both filter crosspoints of each element are removed and added again; elements past the
    // format's channel count get crosspoints but no parameters.
    for (uint32_t e = 0; e < count; ++e) {
        pGroups->RemoveXpoint(g, static_cast<int32_t>(e), 1);
        pGroups->RemoveXpoint(g, static_cast<int32_t>(e), 0);
        const bool bHasRole = e < pFormat->chans && pFormat->roles;
        const bool bLfe = bHasRole && pFormat->roles[e].code >= 0x600 && pFormat->roles[e].code <= 0x6FF;
        for (uint32_t band = 0; band < 2; ++band) {
            pGroups->AddXpoint(g, e, static_cast<int32_t>(band));
            if (e >= pFormat->chans)
                continue;
            const BAND& b = band == 0 ? (bLfe ? lfeLp : satLp) : (bLfe ? lfeHp : satHp);
            // Channel key: group in the high part, band in steps of 1024, element below. Example:
            // group 3, band 1, element 2 gives 196608 + 1024 + 2 = 197634.
            const uint32_t c = g * 65536 + band * 1024 + e;
            set(kPidMonEqActive, c, b.on);
            set(kPidMonEqType, c, b.type);
            set(kPidMonEqFrequency, c, b.freq);
            set(kPidMonEqSlope, c, b.slope);
        }
        for (uint32_t k : subs) {
            // Same key with the sub in the middle slot. Non-Lfe elements feed every sub at level
            // 0; an Lfe element feeds only its own sub (role 0x601 and sub 1), at lfeLevel.
            const uint32_t c = g * 65536 + k * 1024 + e;
            const bool bOwnSub = bLfe && (pFormat->roles[e].code & 0xFF) == k;
            set(kPidMonBassMngtLevel, c, bLfe ? lfeLevel : 0.0f);
            set(kPidMonBassMngtActive, c, !bLfe || bOwnSub ? 1.0f : 0.0f);
            set(kPidMonBassMngtPhase, c, 0.0f);
        }
    }
    // Closes the dialog once every element is written.
    Cancel();
}

void BassMngtPreset::Cancel()
{
    close();
}
