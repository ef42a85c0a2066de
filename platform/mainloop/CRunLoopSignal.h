#pragma once
// A run-loop signal: any thread signals, the perform function runs on the main thread. Signals
// that arrive before the perform starts coalesce into one perform; a signal that arrives after a
// perform started always leads to another. Performs run in nested event loops too (a modal
// dialog's exec), like every block posted with PostToMain.
//
// Made and destroyed on the main thread. After destruction no perform runs, even when a thread
// keeps signalling through a CSender it holds.
#include <functional>
#include <memory>

class CRunLoopSignal {
public:
    struct SShared;

    // A handle another thread may keep and signal through; signalling after the signal object
    // is gone does nothing.
    class CSender {
    public:
        CSender() = default;
        void Signal() const;
        explicit operator bool() const { return m_pShared != nullptr; }

    private:
        friend class CRunLoopSignal;
        explicit CSender(std::shared_ptr<SShared> pShared) : m_pShared(std::move(pShared)) {}
        std::shared_ptr<SShared> m_pShared;
    };

    explicit CRunLoopSignal(std::function<void()> perform);
    ~CRunLoopSignal();
    CRunLoopSignal(const CRunLoopSignal&) = delete;
    CRunLoopSignal& operator=(const CRunLoopSignal&) = delete;

    // Any thread.
    void Signal() const;
    CSender Sender() const { return CSender(m_pShared); }

private:
    std::shared_ptr<SShared> m_pShared;
};
