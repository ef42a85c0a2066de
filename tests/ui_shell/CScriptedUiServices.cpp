/*
 * Each call first appends its arguments to m_vAlerts or m_vPanels, then pops the front of the
 * matching answer queue. Tests therefore script answers in call order and can inspect every
 * request afterwards. An empty queue gives 0 or an empty string rather than failing.
 */
#include "tests/ui_shell/CScriptedUiServices.h"

int CScriptedUiServices::ShowAlert(QWidget*, const QString& title, const QString& text,
                                   const QStringList& buttons, ALERT_STYLE eStyle)
{
    m_vAlerts.push_back({title, text, buttons, eStyle});
    if (m_qAlertAnswers.empty())
        return 0;
    const int nAnswer = m_qAlertAnswers.front();
    m_qAlertAnswers.pop_front();
    return nAnswer;
}

QString CScriptedUiServices::GetOpenFileName(QWidget*, const QString& caption, const QString& directory,
                                             const QString& filter)
{
    // Open and save panels share one answer queue, so a test that scripts both must queue answers
    // in the order the panels are requested. bSave tells the two kinds apart in m_vPanels.
    m_vPanels.push_back({false, caption, directory, filter});
    if (m_qPanelAnswers.empty())
        return QString();
    const QString answer = m_qPanelAnswers.front();
    m_qPanelAnswers.pop_front();
    return answer;
}

QString CScriptedUiServices::GetSaveFileName(QWidget*, const QString& caption, const QString& suggestedPath,
                                             const QString& filter)
{
    m_vPanels.push_back({true, caption, suggestedPath, filter});
    if (m_qPanelAnswers.empty())
        return QString();
    const QString answer = m_qPanelAnswers.front();
    m_qPanelAnswers.pop_front();
    return answer;
}
