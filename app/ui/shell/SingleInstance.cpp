#include "app/ui/shell/SingleInstance.h"

#include <cstdio>

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include "shared/VlAppIds.h"

namespace {

// A hand-over: a 32-bit big-endian length, then the file list as QDataStream writes it. The
// running copy confirms with one byte.
constexpr char kAck = 'A';
constexpr quint32 kMaxMessage = 1u << 20;
constexpr int kConnectMs = 2000;
constexpr int kAnswerMs = 10000;
// A connection that sends no complete hand-over in this time is dropped.
constexpr int kIdleMs = 5000;

QByteArray Encode(const QStringList& files)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << files;
    QByteArray message(4, '\0');
    qToBigEndian(static_cast<quint32>(body.size()), message.data());
    return message + body;
}

}  // namespace

SingleInstance::SingleInstance(const QString& folder, QObject* pParent) : QObject(pParent)
{
    const QString dir =
        folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : folder;
    if (!dir.isEmpty())
        m_SocketPath = QDir(dir).filePath(QLatin1String(kVlReverseDomain) + QStringLiteral(".socket"));
}

SingleInstance::~SingleInstance() = default;

SingleInstance::CLAIM SingleInstance::Claim(const QStringList& files)
{
    if (m_SocketPath.isEmpty())
        return CLAIM_ALONE;
    // Two copies starting together: one offers the socket, the other then reaches it. A lock
    // left by a crashed copy names a process that is gone and counts as stale.
    QLockFile lock(m_SocketPath + QStringLiteral(".lock"));
    const bool bLocked = lock.tryLock(kAnswerMs);
    const CLAIM eHandOver = HandOver(files);
    if (eHandOver != CLAIM_FIRST)
        return eHandOver;
    if (!bLocked)
        std::fprintf(stderr, "Velmar: %s stays locked; starting anyway\n", qPrintable(lock.fileName()));
    return Listen() ? CLAIM_FIRST : CLAIM_ALONE;
}

SingleInstance::CLAIM SingleInstance::HandOver(const QStringList& files)
{
    QLocalSocket socket;
    socket.connectToServer(m_SocketPath);
    // Nobody listening, or only the socket file of a crashed copy.
    if (!socket.waitForConnected(kConnectMs))
        return CLAIM_FIRST;
    QStringList absolute;
    for (const QString& file : files)
        absolute << QFileInfo(file).absoluteFilePath();
    socket.write(Encode(absolute));
    if (socket.waitForBytesWritten(kAnswerMs)) {
        while (socket.bytesAvailable() < 1 && socket.waitForReadyRead(kAnswerMs)) {}
        char c = 0;
        if (socket.getChar(&c) && c == kAck)
            return CLAIM_HANDED_OVER;
    }
    return CLAIM_UNANSWERED;
}

bool SingleInstance::Listen()
{
    // Only a socket nobody answers on reaches this point.
    QLocalServer::removeServer(m_SocketPath);
    m_pServer = new QLocalServer(this);
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_pServer->listen(m_SocketPath)) {
        std::fprintf(stderr, "Velmar: cannot listen on %s (%s); later starts run beside this one\n",
                     qPrintable(m_SocketPath), qPrintable(m_pServer->errorString()));
        delete m_pServer;
        m_pServer = nullptr;
        return false;
    }
    connect(m_pServer, &QLocalServer::newConnection, this, &SingleInstance::Accept);
    return true;
}

void SingleInstance::Accept()
{
    while (QLocalSocket* pSocket = m_pServer->nextPendingConnection()) {
        connect(pSocket, &QLocalSocket::disconnected, pSocket, &QObject::deleteLater);
        connect(pSocket, &QLocalSocket::readyRead, this, [this, pSocket]() { Read(pSocket); });
        QTimer::singleShot(kIdleMs, pSocket, [pSocket]() { pSocket->abort(); });
        Read(pSocket);
    }
}

void SingleInstance::Read(QLocalSocket* pSocket)
{
    if (pSocket->bytesAvailable() < 4)
        return;
    uchar aLength[4];
    pSocket->peek(reinterpret_cast<char*>(aLength), 4);
    const quint32 nLength = qFromBigEndian<quint32>(aLength);
    if (nLength > kMaxMessage) {
        pSocket->abort();
        return;
    }
    if (pSocket->bytesAvailable() < 4 + static_cast<qint64>(nLength))
        return;
    pSocket->skip(4);
    const QByteArray body = pSocket->read(nLength);
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_6_0);
    QStringList files;
    in >> files;
    if (in.status() != QDataStream::Ok) {
        pSocket->abort();
        return;
    }
    pSocket->putChar(kAck);
    pSocket->flush();
    pSocket->disconnectFromServer();
    // Opening may ask questions in modal alerts: not inside the socket's notification.
    QTimer::singleShot(0, this, [this, files]() { Deliver(files); });
}

void SingleInstance::SetReceiver(tReceiver fnReceiver)
{
    m_fnReceiver = std::move(fnReceiver);
    std::vector<QStringList> vPending;
    vPending.swap(m_vPending);
    for (const QStringList& files : vPending)
        Deliver(files);
}

void SingleInstance::Deliver(const QStringList& files)
{
    if (m_fnReceiver)
        m_fnReceiver(files);
    else
        m_vPending.push_back(files);
}
