#pragma once
// One running copy of Velmar per user: the first copy listens on a local socket in the user's
// runtime folder; a later start hands the files named on its command line to it and ends, and
// the running copy opens them as files handed over by the desktop. A socket left by a crashed
// copy refuses connections and is replaced. Main thread only.
#include <functional>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum CLAIM {
        CLAIM_FIRST = 0,        // this is the running copy now; later starts reach it
        CLAIM_HANDED_OVER = 1,  // a running copy took the files; this start ends
        CLAIM_UNANSWERED = 2,   // a running copy took the connection but never confirmed
        CLAIM_ALONE = 3         // no socket could be offered; this copy runs without one
    };
    // Files of a later start as absolute paths; none: the later start asked only to be shown.
    typedef std::function<void(const QStringList& files)> tReceiver;

    // folder: where the socket lives; empty: the user's runtime folder.
    explicit SingleInstance(const QString& folder = QString(), QObject* pParent = nullptr);
    ~SingleInstance() override;

    // Hands the files (made absolute here) to a running copy, or becomes the running copy.
    CLAIM Claim(const QStringList& files);
    // Files that arrived before the receiver was set are delivered to it then.
    void SetReceiver(tReceiver fnReceiver);
    QString GetSocketPath() const { return m_SocketPath; }

private:
    CLAIM HandOver(const QStringList& files);
    bool Listen();
    void Accept();
    void Read(QLocalSocket* pSocket);
    void Deliver(const QStringList& files);

    QString m_SocketPath;
    QLocalServer* m_pServer = nullptr;
    tReceiver m_fnReceiver;
    std::vector<QStringList> m_vPending;
};
