#pragma once
// The loading sheet over the main window while loaded documents wait for their units. Loaders
// add status functions; the sheet polls them once at once and then every second, shows their
// texts, drops those that report they are done and closes when none is left. Cancel calls every
// remaining function with true and closes the sheet; pressed while a poll runs (a status
// function may spin a nested loop), it waits until that poll has finished. One object for the
// whole run; the sheet comes and goes. Main thread only.
#include <functional>
#include <memory>

#include "app/core/settings/IVlSetupHost.h"

class QWidget;
class LoadStatusViewController;

class LoadingStatusDialog : public IVlLoadingStatus {
public:
    // fnSheetParent gives the window the sheet belongs to (null: a window of its own).
    explicit LoadingStatusDialog(std::function<QWidget*()> fnSheetParent = {});
    ~LoadingStatusDialog();
    LoadingStatusDialog(const LoadingStatusDialog&) = delete;
    LoadingStatusDialog& operator=(const LoadingStatusDialog&) = delete;

    // An empty function is ignored.
    void AddStatusCallback(tVlLoadStatusFn fnStatus) override;

    // The sheet while it is shown, else null.
    LoadStatusViewController* GetSheet() const;
    size_t GetNumStatusCallbacks() const;

    static constexpr double POLL_INTERVAL_S = 1.0;

private:
    struct Pimpl;
    std::unique_ptr<Pimpl> m_pImpl;
    std::function<QWidget*()> m_fnSheetParent;
};
