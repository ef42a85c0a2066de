#pragma once
// The whole road from an emulated unit to the pixels, offscreen: emulated network units and the
// application's inventory with the unit library's unit objects (tests/support/UnitRig.h), and
// the GUI editor on a frame in a host widget, as the main window makes it. Timers of the core
// run on a manual clock; sockets run on their own threads and post to the main loop, which the
// test drives with Pump.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/host/VstEditor.h"
#include "gui/section/VlSection.h"
#include "gui/strips/VlStrip.h"
#include "platform/mainloop/CManualMainLoop.h"
#include "shared/VlGuiHost.h"
#include "tests/support/CFakeVlProfile.h"
#include "tests/support/GuiHarness.h"
#include "tests/support/UnitRig.h"

// One emulated unit. A device type with an analog Mic input card and an analog output card.
struct SE2eUnit {
    const char* serial;
    const char* address;  // its own address; every unit answers on the same ports
    uint32_t unitId;      // the editor lists units by unit ID
    const char* name;
};

inline constexpr const char* kE2eDevType = "KALO";

// Units on the addresses a test may reach: loopback and the namespace's veth pair.
inline const SE2eUnit kE2eUnits[] = {
    {"GE2E001", "127.0.0.1", 1, "Stage Left"},
    {"GE2E002", "127.0.0.2", 2, "Stage Right"},
    {"GE2E003", "10.77.0.1", 3, "Booth"},
};

// The GUI harness over the real inventory: the whole editor, its window sized as the editor
// asks, as the main window's document view does.
class GuiE2eFixture : public UnitRigTest, public CGuiHarness {
protected:
    void TearDown() override;

    // Starts emulated units 0 .. count - 1 of kE2eUnits, all of one device type, and makes the
    // inventory and the editor.
    void StartRig(size_t nUnits, const char* pDevType = kE2eDevType);
    // Announces unit i to the inventory as a discovery reply would, connects it and waits for
    // "Unit ready"; runs the editor's idle step meanwhile when bIdle.
    void Connect(size_t i, bool bIdle = true);
    // Before Connect: emulated unit i's input card answers as a Mic card (the emulator's card
    // answers as a line card otherwise) and the given inputs (0 .. 7) are in Mic mode.
    void MicInputs(size_t i, const std::vector<uint32_t>& vChannels);
    // Removes unit i's connection, as unticking "Connect" does.
    void Disconnect(size_t i);

    // Runs posted work (and the editor's idle step when bIdle) until cond holds; the bound is a
    // safety net against a hang.
    bool Pump(const std::function<bool()>& cond, bool bIdle = true);
    // Waits until emulated unit i has received everything the library sent it so far: the
    // clock passes every send timer, then a marker set (phase inversion of input 8) is sent
    // behind the rest and awaited. False when the marker never came.
    bool SyncUnit(size_t i);
    // Runs what is posted now, then one idle step of the editor.
    void Settle();

    CUnitMan* ModelOf(size_t i) const;
    // The flat index of (id, channel) in unit i's table.
    uint32_t IndexOf(size_t i, uint32_t nId, uint32_t nChannel);
    float ValueOf(size_t i, uint32_t nId, uint32_t nChannel);

    // The section when it is the real one (null while the editor still makes placeholders).
    CVlSection* AdSection() const;
    CVlSection* DaSection() const;
    // Every fader strip of a section, depth first in list order (strips in unit order), and
    // the groups that hold them (the section's own strips).
    static std::vector<CVlStrip*> FaderStrips(CViewGroup* pGroup);
    static std::vector<CViewGroup*> StripOwners(CViewGroup* pGroup);

    // Drags a fader by dy points with the mouse on the frame's widget (negative: up).
    void DragFader(CVlVertSlider* pFader, double dy);
    // The frame as on screen (backing image and meter overlays) at the frame's scale.
    QImage Grab();
    // The frame's backing image as the idle steps left it, and the frame drawn whole afresh
    // (neither with the meter overlays).
    QImage Backing();
    QImage FullRedraw();
    // The part of an image that shows a section (the image at the frame's scale).
    QImage Crop(const QImage& image, CVlSection* pSection) const;

    // Every timer of the core runs on it.
    CManualMainLoop m_Loop;
    CInventoryMaster* m_pInventory = nullptr;
    const char* m_pDevType = kE2eDevType;  // of every unit of the rig
    bool m_bIdle = true;                   // waits run the editor's idle step
};

// True when the image holds more than one colour.
bool IsNotBlank(const QImage& image);
// The bounding box of the pixels in which two images of one size differ by more than nTolerance
// in a colour channel (empty when alike; edge smoothing drawn twice differs by a few steps).
QRect DiffBox(const QImage& a, const QImage& b, int nTolerance = 8);
