/*
 * Sends alerts through one process-wide service pointer, which SetAlertService swaps and returns.
 * ShowMessageBox turns the service's answer into a button number that the chosen set really
 * offers. CRecordingAlertService installs itself when constructed, restores the previous service
 * when destroyed, and answers from a queue of scripted answers.
 */
#include "app/core/ShowMessageBox.h"

namespace {

IVlAlertService* g_pAlertService = nullptr;  // main thread only

}  // namespace

IVlAlertService* SetAlertService(IVlAlertService* pService)
{
    IVlAlertService* pPrevious = g_pAlertService;
    g_pAlertService = pService;
    return pPrevious;
}

IVlAlertService* GetAlertService()
{
    return g_pAlertService;
}

std::vector<std::wstring> GetMessageBoxButtons(int nButtonSet)
{
    switch (nButtonSet) {
    case VL_BUTTONS_OK_CANCEL: return {L"OK", L"Cancel"};
    case VL_BUTTONS_YES_NO: return {L"Yes", L"No"};
    case VL_BUTTONS_CONTINUE_CANCEL_RETRY: return {L"Continue", L"Cancel", L"Retry"};
    default: return {};
    }
}

int ShowMessageBox(const std::wstring& title, const std::wstring& text, int nButtonSet, uint16_t* pPressed)
{
    uint16_t nAnswer = 0;
    if (g_pAlertService)
        nAnswer = g_pAlertService->RunAlert(title, text, nButtonSet);
    // The single default button of a set without buttons counts as the first.
    const size_t nButtons = GetMessageBoxButtons(nButtonSet).size();
    const size_t nOffered = nButtons ? nButtons : 1;
    // Answers beyond the offered buttons become 0: with YES_NO an answer of 3 gives 0, and for the
    // default set only 1 survives.
    if (nAnswer < 1 || nAnswer > 3 || nAnswer > nOffered)
        nAnswer = 0;
    if (pPressed)
        *pPressed = nAnswer;
    return 0;
}

CRecordingAlertService::CRecordingAlertService(uint16_t nDefaultAnswer)
    : m_pPrevious(SetAlertService(this)), m_nDefaultAnswer(nDefaultAnswer)
{}

CRecordingAlertService::~CRecordingAlertService()
{
    // It restores only while it is still installed, so a service installed later over this one is
    // not displaced.
    if (GetAlertService() == this)
        SetAlertService(m_pPrevious);
}

uint16_t CRecordingAlertService::RunAlert(const std::wstring& title, const std::wstring& text, int nButtonSet)
{
    m_vAlerts.push_back({title, text, nButtonSet});
    if (m_vAnswers.empty())
        return m_nDefaultAnswer;
    const uint16_t nAnswer = m_vAnswers.front();
    // Queued answers are used front first; once they run out, each later alert gets the default
    // answer.
    m_vAnswers.erase(m_vAnswers.begin());
    return nAnswer;
}
