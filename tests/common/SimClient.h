#pragma once
// Client of the projector simulator's control channel (tools/projector-sim), for tests
// running under Wine. The simulator is started by tools/projector-sim/with-sim, which
// exports KESTRUNE_SIM=127.0.0.1:<port>; see docs/projector-sim.md for the requests.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SimProjector {
    int id = 0;           // id byte on the wire, 0 to 254
    int attr = 0;         // attribute nibble, 0 to 15
    int model = -1;       // ready-made model 0 to 13; anything else is the default model
    std::string infoHex;  // machine information as hex (16 bytes); empty: derived from the model
};

struct SimFault {
    // "silent" no answer, "delay" answer after ms, "pace" answer (or hex) one byte every ms,
    // "badsum" wrong checksum, "badlen" length field one more than sent, "close" drop the
    // TCP connection, "reply" send hex instead, "noconfirm" leave the confirm unanswered,
    // "refuse" stop listening (TCP).
    std::string kind;
    int id = -1;      // one projector of the target; -1: every projector of it
    int cmd = -1;     // only frames with these two command bytes (e.g. 0x4002); -1: all
    int count = 0;    // applies this many times, then clears itself; 0: until cleared
    int ms = 0;       // delay
    std::string hex;  // reply bytes ("reply", "pace")
};

// One frame the simulator received. `heard` is false for bytes the projector could not
// take: sent at another baud rate, with a bad checksum, or left unfinished.
struct SimFrame {
    bool heard = true;
    std::string why;  // when not heard: "baud=38400", "badsum", "partial"
    std::vector<uint8_t> bytes;
};

// Target names for the requests below.
std::string SimCom(int com);                            // "com=50"
std::string SimTcp(const std::string& addr, int port);  // "tcp=127.0.0.2:5000"

std::string SimHex(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> SimBytes(const std::string& hex);  // empty on bad hex

class SimClient {
 public:
    // Connects to getenv("KESTRUNE_SIM"); Connected() tells whether that worked.
    SimClient();
    ~SimClient();
    SimClient(const SimClient&) = delete;
    SimClient& operator=(const SimClient&) = delete;

    bool Connected() const;
    // The reply text of the last failed request (or why there is no connection).
    const std::string& LastError() const { return m_lastError; }

    // One raw request line; returns the text after "OK" (trimmed), or false on "ERR".
    bool Request(const std::string& line, std::string* reply = nullptr);

    bool Reset();
    // A pty linked as COMn in the Wine prefix, answering only at `baud`.
    bool AddSerialLine(int com, int baud, const std::vector<SimProjector>& projectors);
    // A TCP projector (addr 127.0.0.2 and up); port 0 takes a free one. Returns the port, or -1.
    int AddTcpProjector(const std::string& addr, int port, const std::vector<SimProjector>& projectors);
    bool Remove(const std::string& target);
    // The line now answers only at this rate.
    bool SetBaud(int com, int baud);
    bool SetFault(const std::string& target, const SimFault& fault);
    // Clears the faults of one projector (id >= 0) or of the whole target (and listens again).
    bool ClearFaults(const std::string& target, int id = -1);
    // Frames received on the target, oldest first; `clear` empties the log. Empty on a
    // failed request too (LastError() then says why).
    std::vector<SimFrame> ReceivedFrames(const std::string& target, bool clear = false);
    // Projector state values (power, input, status, lamp_remain ...; see the docs). GetState
    // gives an empty map on failure.
    bool SetState(const std::string& target, int id, const std::string& key, const std::string& value);
    std::map<std::string, std::string> GetState(const std::string& target, int id);

 private:
    uintptr_t m_socket;
    bool m_wsa = false;
    std::string m_pending;
    std::string m_lastError;
};
