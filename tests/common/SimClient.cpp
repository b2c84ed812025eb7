/*
 * Drives the simulator over one TCP connection with a line protocol. The public calls each compose
 * one request line and leave the exchange to Request, which sends it and blocks until a full reply
 * line is there. Received bytes beyond that line wait in m_pending for the next call. If the
 * constructor fails, the socket stays invalid, so later requests return false at once and
 * m_lastError still tells why there is no connection.
 */
#include "SimClient.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \r\n\t");
    // Text of nothing but white space has no first character to keep, and substr would throw on
    // npos.
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \r\n\t");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> Words(const std::string& s)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

std::string Unquote(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // An escape needs two more characters after the percent sign; one cut short at the end,
        // such as "%4", is copied as it stands.
        if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string Quote(const std::string& s)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        // Escapes what would break a request apart: white space between words, the equals sign
        // after a key, and the percent sign itself. "a b=1" becomes "a%20b%3D1". The unsigned loop
        // variable keeps bytes from 0x80 up from giving a negative table index.
        if (c <= ' ' || c == '%' || c == '=' || c >= 0x7F) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string ProjectorSpec(const SimProjector& p)
{
    // The leading space lets callers append any number of these to a request line, each as a word
    // of its own.
    std::string s = " pj=id:" + std::to_string(p.id) + ",attr:" + std::to_string(p.attr) +
                    ",model:" + std::to_string(p.model);
    if (!p.infoHex.empty()) s += ",info:" + p.infoHex;
    return s;
}

}  // namespace

std::string SimCom(int com)
{
    return "com=" + std::to_string(com);
}

std::string SimTcp(const std::string& addr, int port)
{
    return "tcp=" + addr + ":" + std::to_string(port);
}

std::string SimHex(const std::vector<uint8_t>& bytes)
{
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

std::vector<uint8_t> SimBytes(const std::string& hex)
{
    std::vector<uint8_t> out;
    if (hex.size() % 2 != 0) return {};
    for (size_t i = 0; i < hex.size(); i += 2) {
        char* end = nullptr;
        std::string pair = hex.substr(i, 2);
        long v = std::strtol(pair.c_str(), &end, 16);
        // Both characters must be used up: for "4g" strtol stops after the first, and the whole
        // result is dropped, not just this pair.
        if (end != pair.c_str() + 2) return {};
        out.push_back(static_cast<uint8_t>(v));
    }
    return out;
}

SimClient::SimClient() : m_socket(static_cast<uintptr_t>(INVALID_SOCKET))
{
    const char* env = std::getenv("KESTRUNE_SIM");
    if (env == nullptr || *env == 0) {
        m_lastError = "KESTRUNE_SIM is not set: run the test through tools/projector-sim/with-sim";
        return;
    }
    std::string where = env;
    size_t colon = where.rfind(':');
    if (colon == std::string::npos) {
        m_lastError = "KESTRUNE_SIM is not host:port";
        return;
    }
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
        m_lastError = "WSAStartup failed";
        return;
    }
    // Set as soon as Winsock is up, so the destructor balances WSAStartup even when connecting
    // fails below.
    m_wsa = true;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<u_short>(std::atoi(where.c_str() + colon + 1)));
    sa.sin_addr.s_addr = inet_addr(where.substr(0, colon).c_str());
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET || connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        m_lastError = "cannot connect to the simulator at " + where;
        // The socket is not in m_socket yet, so the destructor could not close it.
        if (s != INVALID_SOCKET) closesocket(s);
        return;
    }
    // A simulator that stops answering fails the request instead of hanging the test.
    DWORD ms = 10000;
    // When the time runs out recv returns an error, which Request reports as a lost connection.
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
    // Stored last, so Connected() is true only once the connection stands and its timeout has been
    // set.
    m_socket = static_cast<uintptr_t>(s);
}

SimClient::~SimClient()
{
    if (Connected()) closesocket(static_cast<SOCKET>(m_socket));
    if (m_wsa) WSACleanup();
}

bool SimClient::Connected() const
{
    return static_cast<SOCKET>(m_socket) != INVALID_SOCKET;
}

bool SimClient::Request(const std::string& line, std::string* reply)
{
    if (!Connected()) return false;
    SOCKET s = static_cast<SOCKET>(m_socket);
    std::string out = line + "\n";
    // send may take only part of the data, so the loop goes on from the first byte not yet sent.
    for (size_t sent = 0; sent < out.size();) {
        int n = send(s, out.data() + sent, static_cast<int>(out.size() - sent), 0);
        if (n <= 0) {
            m_lastError = "lost the simulator connection";
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    size_t nl;
    // TCP keeps no line borders: a reply may come in several pieces, so bytes are gathered until a
    // newline is among them.
    while ((nl = m_pending.find('\n')) == std::string::npos) {
        char buf[4096];
        int n = recv(s, buf, sizeof buf, 0);
        if (n <= 0) {
            m_lastError = "lost the simulator connection";
            return false;
        }
        m_pending.append(buf, static_cast<size_t>(n));
    }
    std::string answer = Trim(m_pending.substr(0, nl));
    m_pending.erase(0, nl + 1);
    // "OK port=5000" hands "port=5000" to the caller. Any other answer is kept in m_lastError
    // behind the request that caused it.
    if (answer.rfind("OK", 0) != 0) {
        m_lastError = line + ": " + answer;
        return false;
    }
    if (reply) *reply = Trim(answer.substr(2));
    return true;
}

bool SimClient::Reset()
{
    return Request("RESET");
}

bool SimClient::AddSerialLine(int com, int baud, const std::vector<SimProjector>& projectors)
{
    std::string line = "SERIAL com=" + std::to_string(com) + " baud=" + std::to_string(baud);
    for (const auto& p : projectors) line += ProjectorSpec(p);
    return Request(line);
}

int SimClient::AddTcpProjector(const std::string& addr, int port, const std::vector<SimProjector>& projectors)
{
    std::string line = "TCP addr=" + addr + " port=" + std::to_string(port);
    for (const auto& p : projectors) line += ProjectorSpec(p);
    std::string reply;
    // The reply must start with "port=", whose five characters are skipped: "port=5001" returns
    // 5001. This is how a caller learns the number when it asked for port 0.
    if (!Request(line, &reply) || reply.rfind("port=", 0) != 0) return -1;
    return std::atoi(reply.c_str() + 5);
}

bool SimClient::Remove(const std::string& target)
{
    return Request("REMOVE " + target);
}

bool SimClient::SetBaud(int com, int baud)
{
    return Request("BAUD " + SimCom(com) + " baud=" + std::to_string(baud));
}

bool SimClient::SetFault(const std::string& target, const SimFault& f)
{
    std::string line = "FAULT " + target + " kind=" + f.kind;
    // Fields left at their defaults are not sent. Id and command are tested with >= 0 because 0 is
    // a valid value for them, while a count or delay of 0 means unset.
    if (f.id >= 0) line += " id=" + std::to_string(f.id);
    if (f.cmd >= 0) {
        char cmd[8];
        // The mask limits the value to four hex digits, which fit the buffer with their
        // terminator: 0x4002 is sent as "4002".
        std::snprintf(cmd, sizeof cmd, "%04x", f.cmd & 0xFFFF);
        line += std::string(" cmd=") + cmd;
    }
    if (f.count > 0) line += " count=" + std::to_string(f.count);
    if (f.ms > 0) line += " ms=" + std::to_string(f.ms);
    if (!f.hex.empty()) line += " hex=" + f.hex;
    return Request(line);
}

bool SimClient::ClearFaults(const std::string& target, int id)
{
    return Request("CLEAR " + target + (id >= 0 ? " id=" + std::to_string(id) : std::string()));
}

std::vector<SimFrame> SimClient::ReceivedFrames(const std::string& target, bool clear)
{
    std::vector<SimFrame> frames;
    std::string reply;
    if (!Request("FRAMES " + target + (clear ? " clear=1" : ""), &reply)) return frames;
    for (const auto& w : Words(reply)) {
        SimFrame f;
        std::string hex = w;
        // A leading question mark flags a frame that was not heard, with the reason up to the
        // colon and the bytes after it. "?badsum:0102" gives the reason "badsum" and the bytes 01
        // 02; without a colon there is a reason but no bytes.
        if (!w.empty() && w[0] == '?') {
            size_t colon = w.find(':');
            f.heard = false;
            f.why = w.substr(1, colon == std::string::npos ? std::string::npos : colon - 1);
            hex = colon == std::string::npos ? "" : w.substr(colon + 1);
        }
        f.bytes = SimBytes(hex);
        frames.push_back(std::move(f));
    }
    return frames;
}

bool SimClient::SetState(const std::string& target, int id, const std::string& key, const std::string& value)
{
    // Only the value is quoted; the key goes out as given, so it must not hold spaces or equals
    // signs.
    return Request("SET " + target + " id=" + std::to_string(id) + " " + key + "=" + Quote(value));
}

std::map<std::string, std::string> SimClient::GetState(const std::string& target, int id)
{
    std::map<std::string, std::string> state;
    std::string reply;
    if (!Request("GET " + target + " id=" + std::to_string(id), &reply)) return state;
    for (const auto& w : Words(reply)) {
        size_t eq = w.find('=');
        // Unquoting comes after the split, so an escaped equals sign or space inside a value is
        // not taken for a separator.
        if (eq != std::string::npos) state[w.substr(0, eq)] = Unquote(w.substr(eq + 1));
    }
    return state;
}
