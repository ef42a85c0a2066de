#pragma once
// A serial-port source for tests: the ports are whatever the test plugs in (usually the
// pseudo-terminals of serial peers). Plugging and unplugging notify like the system would.
// Main thread only.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/serialports/ISerialPortSource.h"

class CFakeSerialPortSource : public ISerialPortSource {
public:
    // What the test holds: the port list and the notices, shared with every source made from it.
    struct SShared {
        std::vector<SSerialPortListing> vPorts;
        bool bFailListing = false;
        std::function<void()> fnAdded;
        std::function<void()> fnRemoved;
        int nStarted = 0;

        // A port whose path and name are path, description and TTY name tty.
        void Plug(const std::wstring& path, const std::wstring& tty, bool bNotify = true)
        {
            vPorts.push_back({path, path, tty, tty});
            if (bNotify && fnAdded)
                fnAdded();
        }
        void Unplug(const std::wstring& path)
        {
            vPorts.erase(std::remove_if(vPorts.begin(), vPorts.end(),
                                        [&](const SSerialPortListing& p) { return p.path == path; }),
                         vPorts.end());
            if (fnRemoved)
                fnRemoved();
        }
    };

    explicit CFakeSerialPortSource(std::shared_ptr<SShared> pShared) : m_pShared(std::move(pShared)) {}
    ~CFakeSerialPortSource() override { Stop(); }

    bool List(std::vector<SSerialPortListing>* pPorts) override
    {
        if (!pPorts)
            return false;
        pPorts->clear();
        if (m_pShared->bFailListing)
            return false;
        *pPorts = m_pShared->vPorts;
        return true;
    }
    bool Start(std::function<void()> onAdded, std::function<void()> onRemoved) override
    {
        m_pShared->fnAdded = std::move(onAdded);
        m_pShared->fnRemoved = std::move(onRemoved);
        ++m_pShared->nStarted;
        return true;
    }
    void Stop() override
    {
        m_pShared->fnAdded = nullptr;
        m_pShared->fnRemoved = nullptr;
    }

    // Installs a factory that makes sources over shared while the guard lives.
    class CInstall {
    public:
        explicit CInstall(std::shared_ptr<SShared> pShared)
        {
            m_Previous = SetSerialPortSourceFactory(
                [pShared] { return std::make_unique<CFakeSerialPortSource>(pShared); });
        }
        ~CInstall() { SetSerialPortSourceFactory(std::move(m_Previous)); }
        CInstall(const CInstall&) = delete;
        CInstall& operator=(const CInstall&) = delete;

    private:
        tSerialPortSourceFactory m_Previous;
    };

private:
    std::shared_ptr<SShared> m_pShared;
};
