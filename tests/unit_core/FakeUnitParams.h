/*
 * Implements IUnitParams over an in-memory vector of ENTRY rows, where a parameter's index is its
 * position in m_vEntries and Add is the only way rows appear. Reads answer from the row, while
 * SetParam first logs the call into m_vSets and then stores the value only when ParamAccepted
 * accepts the scripted m_nSetResult. CheckCaps answers that same scripted result, so a test can
 * make checks and sets agree by setting one field. CRecordingListener is the other side: it copies
 * every UnitParamChanged call, text included, into m_vCalls and answers the scripted m_nResult.
 */
#pragma once
// A small adapter table behind a facade: a few entries as the network family's table defines
// them, with values, texts and block ids, a scripted SetParam result, and a record of every
// SetParam that reached it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shared/IVlParams.h"
#include "unit/object/IUnitParams.h"
#include "unit/table/KALOParamTable.h"

class CFakeUnitParams : public IUnitParams {
public:
    // One parameter row; def.kind decides whether GetParam and SetParam use value or text.
    struct ENTRY {
        PARAM_DEF def;
        float value = 0.0f;
        std::wstring text;
        uint32_t block = 0;
        PARAM_SET_CAT cat = PARAM_SET_SETTINGS;
    };
    // The arguments of one SetParam call except the text, kept in call order.
    struct SET_CALL {
        uint32_t index;
        float value;
        bool force;
        bool dependent;
        uint32_t blockId;
        bool noSend;
        bool forceNumeric;
    };

    std::vector<ENTRY> m_vEntries;
    std::vector<SET_CALL> m_vSets;
    // What SetParam answers; for 0 and 2..4 the value is stored, adjusted by m_fAdjust.
    PARAM_RESULT m_nSetResult = PR_DONE;
    // Added to the stored number on an accepted numeric set: setting 2.0 with m_fAdjust 0.5 stores
    // and reads back 2.5, so a test can make the read-back differ from what was written.
    float m_fAdjust = 0.0f;

    // An entry as the network family's table defines (id, channel), holding value.
    uint32_t Add(uint32_t id, float value = 0.0f, uint32_t channel = 0)
    {
        ENTRY e;
        const CParamLayout* layout = CKALOParamTable::KaloLayout();
        const PARAM_GROUP* grp = layout != nullptr ? layout->FindGroup(id) : nullptr;
        // Fails the test when the layout lacks the id or the channel is at or past the group's
        // count, yet the row is still appended with a default def and category.
        EXPECT_TRUE(grp != nullptr && channel < grp->count) << "no parameter 0x" << std::hex << id;
        if (grp != nullptr) {
            e.def = grp->def;
            e.cat = grp->cat;
        }
        // Id and channel are written over the group's def so GetParamIndex finds the row by (id,
        // channel) even when the group was missing.
        e.def.id = id;
        e.def.channel = channel;
        e.value = value;
        m_vEntries.push_back(e);
        // The new row's index: the first Add returns 0, the second 1.
        return static_cast<uint32_t>(m_vEntries.size() - 1);
    }

    uint32_t GetNumberParams() override { return static_cast<uint32_t>(m_vEntries.size()); }
    PARAM_RESULT GetParamIndex(uint32_t id, uint32_t channel, uint32_t* index) override
    {
        // Linear search in insertion order, so if a pair was added twice the earlier row wins.
        for (uint32_t i = 0; i < m_vEntries.size(); ++i)
            if (m_vEntries[i].def.id == id && m_vEntries[i].def.channel == channel) {
                *index = i;
                return PR_DONE;
            }
        *index = GetNumberParams();
        return PR_NOT_FOUND;
    }
    PARAM_RESULT GetParamDef(uint32_t index, PARAM_DEF* def) override
    {
        if (index >= m_vEntries.size() || !def)
            return PR_BAD_INDEX;
        *def = m_vEntries[index].def;
        return PR_DONE;
    }
    PARAM_RESULT GetSetCat(uint32_t index, PARAM_SET_CAT* cat) override
    {
        if (index >= m_vEntries.size() || !cat)
            return PR_BAD_INDEX;
        *cat = m_vEntries[index].cat;
        return PR_DONE;
    }
    PARAM_RESULT GetParam(uint32_t index, float* value, std::wstring* text) override
    {
        if (index >= m_vEntries.size())
            return PR_BAD_INDEX;
        const ENTRY& e = m_vEntries[index];
        // A text row needs a text pointer and a numeric row a value pointer; the wrong one being
        // null answers PR_BAD_INDEX like a bad index.
        if (e.def.kind == PARAM_KIND_TEXT) {
            if (!text)
                return PR_BAD_INDEX;
            *text = e.text;
        } else {
            if (!value)
                return PR_BAD_INDEX;
            *value = e.value;
        }
        return PR_DONE;
    }
    PARAM_RESULT SetParam(uint32_t index, float value, std::wstring* text, bool force, bool dependent,
                          uint32_t blockId, bool noSend, bool forceNumeric) override
    {
        // Logged before the range check, so out-of-range calls also appear in m_vSets.
        m_vSets.push_back({index, value, force, dependent, blockId, noSend, forceNumeric});
        if (index >= m_vEntries.size())
            return PR_BAD_INDEX;
        if (ParamAccepted(m_nSetResult)) {
            ENTRY& e = m_vEntries[index];
            // A text row with a null text pointer falls to the numeric branch and stores the
            // number instead.
            if (e.def.kind == PARAM_KIND_TEXT && text)
                e.text = *text;
            else
                e.value = value + m_fAdjust;
        }
        // The scripted result comes back even when nothing was stored.
        return m_nSetResult;
    }
    PARAM_RESULT CheckCaps(uint32_t index, float, uint32_t) override
    {
        // The value and the last argument are ignored; only the index is checked.
        return index < m_vEntries.size() ? m_nSetResult : PR_BAD_INDEX;
    }
    bool BlockParam(uint32_t index, uint32_t blockId) override
    {
        // Returns false when the id is already the row's; rows start at block 0, so blocking a
        // fresh row with 0 reports no change.
        if (index >= m_vEntries.size() || m_vEntries[index].block == blockId)
            return false;
        m_vEntries[index].block = blockId;
        return true;
    }
    uint32_t GetParamBlock(uint32_t index) override
    {
        // An out-of-range index reads as block 0.
        return index < m_vEntries.size() ? m_vEntries[index].block : 0;
    }
    // These succeed without writing to any output argument.
    bool GetUnitProperties(uint32_t*, PROP_STRUCT**) override { return true; }
    bool GetConfigInfo(CONF_INFO**, uint32_t*) override { return true; }
    bool SetConfigInfo(CONF_INFO*, uint32_t) override { return true; }
    tVlResult GetPreset(uint32_t*, uint8_t**) override { return VL_OK; }
    tVlResult SetPreset(uint32_t, uint8_t*) override { return VL_OK; }
};

// Records every notification it hears, tagged with the place it was registered at.
class CRecordingListener : public IVlParCallback {
public:
    struct CALL {
        uint32_t reason;
        uint32_t index;
        float value;
        bool hasText;
        std::wstring text;
    };
    std::vector<CALL> m_vCalls;
    tVlResult m_nResult = VL_OK;

    tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text) override
    {
        // hasText keeps a null text apart from an empty one, and the string is copied so the
        // record does not depend on the caller's string.
        m_vCalls.push_back({reason, index, value, text != nullptr, text ? *text : std::wstring()});
        return m_nResult;
    }
};
