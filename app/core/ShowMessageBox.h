#pragma once
// The application's modal message box. Core code calls ShowMessageBox; the shell installs the
// service that draws the alert (a QMessageBox that first brings the window to the front).
// Without a service nothing is shown and the answer is 0, which is what headless tests and
// tools get unless they install CRecordingAlertService. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

// Button sets of ShowMessageBox.
enum : int {
    VL_BUTTONS_DEFAULT = 0,                // the alert's single default button ("OK")
    VL_BUTTONS_OK_CANCEL = 1,              // "OK", "Cancel"
    VL_BUTTONS_YES_NO = 2,                 // "Yes", "No"
    VL_BUTTONS_CONTINUE_CANCEL_RETRY = 3,  // "Continue", "Cancel", "Retry"
};

// The answer "Yes" of VL_BUTTONS_YES_NO (its first button).
constexpr int VL_ANSWER_YES = 1;

class IVlAlertService {
public:
    // Shows one modal alert: title as its message, text as its informative text, the buttons
    // of GetMessageBoxButtons (one default "OK" button when that list is empty). Returns the
    // pressed button counted from 1 in that order, or 0 for anything else.
    virtual uint16_t RunAlert(const std::wstring& title, const std::wstring& text, int nButtonSet) = 0;

protected:
    ~IVlAlertService() = default;
};

// Makes pService the alert service (null: none); returns the previous one. The caller keeps
// ownership and removes it before it is destroyed.
IVlAlertService* SetAlertService(IVlAlertService* pService);
IVlAlertService* GetAlertService();

// The button texts of a set, in order; empty for a set that adds none (the single default).
std::vector<std::wstring> GetMessageBoxButtons(int nButtonSet);

// Runs the alert; pPressed (may be null) gets 1, 2 or 3 for the first, second or third button,
// 0 for any other answer. Always returns 0.
int ShowMessageBox(const std::wstring& title, const std::wstring& text, int nButtonSet, uint16_t* pPressed);

// An alert service that shows nothing: it records each alert and answers from a script (the
// answers in order, then the default answer). Installs itself while it lives.
class CRecordingAlertService : public IVlAlertService {
public:
    struct ALERT {
        std::wstring title;
        std::wstring text;
        int nButtonSet = 0;
    };

    explicit CRecordingAlertService(uint16_t nDefaultAnswer = 1);
    virtual ~CRecordingAlertService();
    CRecordingAlertService(const CRecordingAlertService&) = delete;
    CRecordingAlertService& operator=(const CRecordingAlertService&) = delete;

    uint16_t RunAlert(const std::wstring& title, const std::wstring& text, int nButtonSet) override;

    void QueueAnswer(uint16_t nAnswer) { m_vAnswers.push_back(nAnswer); }
    const std::vector<ALERT>& Alerts() const { return m_vAlerts; }
    void Clear() { m_vAlerts.clear(); }

private:
    IVlAlertService* m_pPrevious;
    uint16_t m_nDefaultAnswer;
    std::vector<uint16_t> m_vAnswers;
    std::vector<ALERT> m_vAlerts;
};
