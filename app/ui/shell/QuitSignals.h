#pragma once
// SIGTERM and SIGINT as a quit without a user: the handler only writes a byte to a pipe, and the
// event loop reads it and asks for the quit, so that the program ends through its own quit path
// (a firmware update is ended at its unit, the core is torn down in order). Once a quit is under
// way, whoever asked for it, a further signal ends the program at once, even where no loop reads
// the pipe. One at a time; the destructor puts the earlier handlers back. Main thread only.
#include <functional>
#include <memory>

#include <QObject>

class QSocketNotifier;

class CQuitSignals : public QObject {
public:
    explicit CQuitSignals(std::function<void()> fnQuit, QObject* pParent = nullptr);
    ~CQuitSignals() override;
    CQuitSignals(const CQuitSignals&) = delete;
    CQuitSignals& operator=(const CQuitSignals&) = delete;

    // False when the pipe or the handlers could not be set up (the signals then end the program
    // as before).
    bool IsInstalled() const { return m_bInstalled; }

    // A quit is under way (the menu's, the session's or a signal's), and its firmware updates were
    // ended at their units: from now on a signal ends the program at once.
    static void QuitUnderWay();

private:
    void Read();

    std::function<void()> m_fnQuit;
    int m_aFds[2] = {-1, -1};
    bool m_bInstalled = false;
    std::unique_ptr<QSocketNotifier> m_pNotifier;
};
