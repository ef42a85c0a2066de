#include "bridge/stream/BBSConfirmedPackageStream.h"

#include <vector>

BBSConfirmedPackageStream::BBSConfirmedPackageStream(tCallback callback, tWriter writer)
    : m_Callback(std::move(callback)), m_Writer(std::move(writer)),
      m_pQueue(std::make_unique<CSerialQueue>("BBSConfirmedPackageStream"))
{}

BBSConfirmedPackageStream::~BBSConfirmedPackageStream()
{
    // The buffer cancels its delayed block on the queue, so it goes while the queue is alive.
    m_pQueue->RunSync([this] { m_pResendBuffer.reset(); });
    m_pQueue.reset();
}

void BBSConfirmedPackageStream::open()
{
    m_pQueue->Post([this] {
        m_pResendBuffer.reset();
        m_pResendBuffer = BBSResendBuffer::Create(m_Callback, m_Writer, *m_pQueue, [this] {
            // The buffer gave up inside one of its own calls: drop it once that call is over.
            m_pQueue->Post([this] {
                if (m_pResendBuffer && m_pResendBuffer->IsClosed())
                    m_pResendBuffer.reset();
            });
        });
    });
}

void BBSConfirmedPackageStream::close()
{
    m_pQueue->Post([this] {
        if (!m_pResendBuffer)
            return;
        m_pResendBuffer->sendCloseCommand();
        m_pResendBuffer.reset();
    });
}

void BBSConfirmedPackageStream::receiveRawPackageData(const SDataPackage& pkg)
{
    auto pCopy = std::make_shared<SDataPackage>(pkg);
    m_pQueue->Post([this, pCopy] {
        if (m_pResendBuffer)
            m_pResendBuffer->receiveRawPackageData(*pCopy);
    });
}

void BBSConfirmedPackageStream::sendRawPackageWithPayload(const uint8_t* pPayload, size_t nSize)
{
    auto pCopy = std::make_shared<std::vector<uint8_t>>();
    if (pPayload != nullptr)
        pCopy->assign(pPayload, pPayload + nSize);
    m_pQueue->Post([this, pCopy] {
        if (m_pResendBuffer)
            m_pResendBuffer->transmitPayload(pCopy->data(), pCopy->size());
    });
}
