#pragma once
// A LAN projector played by a thread of the test: it accepts one connection
// and runs a script on it until the script returns or the test ends it.
#include <winsock2.h>

#include <functional>

#include "lan/LanPeer.h"

class ScriptedPeer {
 public:
    // The script gets the connection and the peer itself (for Pause and Send).
    using Script = std::function<void(SOCKET, ScriptedPeer&)>;

    ScriptedPeer(const char* addr, Script script) : m_listener(addr), m_script(std::move(script))
    {
        m_stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_thread = CreateThread(nullptr, 0, &ScriptedPeer::Run, this, 0, nullptr);
    }
    ~ScriptedPeer()
    {
        SetEvent(m_stop);
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
        CloseHandle(m_stop);
    }
    std::uint16_t Port() const { return m_listener.port; }

    // Waits ms; false once the test ends the peer.
    bool Pause(DWORD ms) { return WaitForSingleObject(m_stop, ms) != WAIT_OBJECT_0; }
    // Waits until the tick given; false once the test ends the peer.
    bool PauseUntil(DWORD tick)
    {
        const DWORD now = GetTickCount();
        return Pause(static_cast<LONG>(tick - now) > 0 ? tick - now : 0);
    }
    static void Send(SOCKET s, const Bytes& b)
    {
        send(s, reinterpret_cast<const char*>(b.data()), static_cast<int>(b.size()), 0);
    }

 private:
    static DWORD WINAPI Run(void* self)
    {
        auto* peer = static_cast<ScriptedPeer*>(self);
        const SOCKET s = peer->m_listener.Accept(5000);
        if (s != INVALID_SOCKET) peer->m_script(s, *peer);
        return 0;
    }

    Listener m_listener;
    Script m_script;
    HANDLE m_stop;
    HANDLE m_thread;
};
