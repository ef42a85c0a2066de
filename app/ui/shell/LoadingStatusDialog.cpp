#include "app/ui/shell/LoadingStatusDialog.h"

#include <vector>

#include <QPointer>
#include <QWidget>

#include "app/ui/shell/LoadStatusViewController.h"
#include "platform/mainloop/MainLoop.h"
#include "platform/qt/VlQtStrings.h"

struct LoadingStatusDialog::Pimpl {
    QPointer<LoadStatusViewController> m_pViewController;
    tVlTimer m_hTimer = 0;
    bool m_bBusy = false;
    // Cancel was pressed during a poll; carried out when the poll ends.
    bool m_bCancelPending = false;
    // Shared so that a function being called survives the list changing under it (a function
    // may add another) without being copied: copies would lose the function's own state.
    std::vector<std::shared_ptr<tVlLoadStatusFn>> m_vFunctions;
    std::function<QWidget*()> m_fnSheetParent;

    ~Pimpl();
    void Show();
    void Poll();
    void OnCancel();
    void CancelAll();
    void Close();
};

LoadingStatusDialog::Pimpl::~Pimpl()
{
    if (m_hTimer)
        RemoveMainTimer(m_hTimer);
    delete m_pViewController.data();
}

void LoadingStatusDialog::Pimpl::Show()
{
    if (m_pViewController)
        return;
    m_pViewController = new LoadStatusViewController(m_fnSheetParent ? m_fnSheetParent() : nullptr);
    m_pViewController->SetCancelCallback([this] { OnCancel(); });
    m_pViewController->show();
    m_pViewController->SetAnimating(true);
    Poll();
    if (m_pViewController && !m_hTimer)
        m_hTimer = InstallMainTimer(POLL_INTERVAL_S, POLL_INTERVAL_S, [this](tVlTimer) { Poll(); });
}

void LoadingStatusDialog::Pimpl::Poll()
{
    if (m_bBusy)
        return;
    m_bBusy = true;
    std::wstring text;
    // By index: a status function may add another one while it runs.
    for (size_t i = 0; i < m_vFunctions.size();) {
        const std::shared_ptr<tVlLoadStatusFn> pStatus = m_vFunctions[i];
        const std::optional<std::wstring> status = (*pStatus)(false);
        if (!status) {
            m_vFunctions.erase(m_vFunctions.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (!text.empty())
            text += L"\n\n";
        text += *status;
        ++i;
    }
    if (m_pViewController)
        m_pViewController->SetMessageText(VlString2QString(text));
    if (m_vFunctions.empty())
        Close();
    m_bBusy = false;
    if (m_bCancelPending) {
        m_bCancelPending = false;
        OnCancel();
    }
}

void LoadingStatusDialog::Pimpl::OnCancel()
{
    if (m_bBusy) {
        m_bCancelPending = true;
        return;
    }
    CancelAll();
    Close();
    // A function added while the others were being cancelled gets a sheet of its own.
    if (!m_vFunctions.empty())
        Show();
}

void LoadingStatusDialog::Pimpl::CancelAll()
{
    // Taken out first: a function called with true may add a new one, which then stays.
    std::vector<std::shared_ptr<tVlLoadStatusFn>> vFunctions;
    vFunctions.swap(m_vFunctions);
    for (const std::shared_ptr<tVlLoadStatusFn>& pStatus : vFunctions)
        (*pStatus)(true);
}

void LoadingStatusDialog::Pimpl::Close()
{
    if (m_hTimer) {
        RemoveMainTimer(m_hTimer);
        m_hTimer = 0;
    }
    if (m_pViewController) {
        LoadStatusViewController* pSheet = m_pViewController.data();
        m_pViewController = nullptr;
        pSheet->SetAnimating(false);
        pSheet->SetCancelCallback({});
        pSheet->hide();
        // Later: Close may run inside the sheet's own Cancel.
        pSheet->deleteLater();
    }
}

LoadingStatusDialog::LoadingStatusDialog(std::function<QWidget*()> fnSheetParent)
    : m_fnSheetParent(std::move(fnSheetParent))
{}

LoadingStatusDialog::~LoadingStatusDialog() = default;

void LoadingStatusDialog::AddStatusCallback(tVlLoadStatusFn fnStatus)
{
    if (!fnStatus)
        return;
    if (!m_pImpl) {
        m_pImpl = std::make_unique<Pimpl>();
        m_pImpl->m_fnSheetParent = m_fnSheetParent;
    }
    m_pImpl->m_vFunctions.push_back(std::make_shared<tVlLoadStatusFn>(std::move(fnStatus)));
    // While a sheet is shown the new function is polled with the others on the next tick.
    m_pImpl->Show();
}

LoadStatusViewController* LoadingStatusDialog::GetSheet() const
{
    return m_pImpl ? m_pImpl->m_pViewController.data() : nullptr;
}

size_t LoadingStatusDialog::GetNumStatusCallbacks() const
{
    return m_pImpl ? m_pImpl->m_vFunctions.size() : 0;
}
