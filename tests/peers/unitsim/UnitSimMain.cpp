// velmar-unitsim: plays network units so that a person can try the application by hand.
// Runs until interrupted; reads scripting commands from standard input.
#include <arpa/inet.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "tests/peers/PeerCommandLine.h"
#include "tests/peers/unitsim/CUnitSim.h"

namespace {

// Set by the signal handler and by the "quit" command. The main loop checks it after each poll,
// which waits at most 200 ms, so a stop takes effect within about that time.
std::atomic<bool> g_bStop{false};

// Only raises the flag, so main leaves its loop and calls sim.Stop itself. It is installed for
// SIGINT and SIGTERM only after the units have started.
void OnSignal(int)
{
    g_bStop = true;
}

// Prefix for the messages PeerCommandLine::Refuse prints.
const char* const kProgram = "velmar-unitsim";

// Printed unchanged by --help; the defaults it names are the ones main and SUnitSimConfig apply.
const char* const kUsage =
    "Usage: velmar-unitsim [options]\n"
    "Plays network units: answers discovery and the echo probe on UDP, the text protocol on TCP,\n"
    "and sends meter datagrams to the address a client announces.\n"
    "\n"
    "  --address A       bind address of the first unit (0.0.0.0: every address)\n"
    "  --address-step    give further units the next addresses (A+1, A+2, ...); without it they\n"
    "                    share A and take the next TCP ports\n"
    "  --udp-port P      discovery and echo port (10002)\n"
    "  --tcp-port P      text protocol port (10003, or 23 with --protocol 0)\n"
    "  --reply-port P    port discovery replies are sent to (10004)\n"
    "  --type T          device type: KALO MIRA TRI QUA QUAS LYRA PEN PENMOD LYRAST SABA\n"
    "                    VOLHUB NOVA LYRAII MIRHUB ZENHUB (KALO)\n"
    "  --serial S        serial number of the first unit (123456); further units count up\n"
    "  --name N          unit name (\"Studio A\"); further units get \" 2\", \" 3\", ...\n"
    "  --unit-id N       unit ID of the first unit, 1 to 99 (1); further units count up,\n"
    "                    after 99 from 1\n"
    "  --count N         number of units, 1 to 64 (1)\n"
    "  --protocol F      protocol flag: 1 TCP 10003 with meters, 2 the same without the\n"
    "                    echo probe, 0 TCP 23 without meters (1)\n"
    "  --firmware V      main-board firmware a.b.c.d (type default)\n"
    "  --meter-interval MS  period of meter datagrams (100; 0: none)\n"
    "  --alive-probe MS  each unit asks its clients \"?aliverequest\" this often (0: never)\n"
    "  --verbose         print every message the units receive\n"
    "  --help            this text\n"
    "\n"
    "Commands on standard input (unit numbers from 0):\n"
    "  silent U on|off      U answers nothing / answers again\n"
    "  drop U               close U's connections\n"
    "  restart U            restart U\n"
    "  refuse U WORD CODE [TIMES [AFTER]]\n"
    "                       answer WORD (or * for every set) with result CODE (TIMES times,\n"
    "                       -1 always, after AFTER of them were carried out)\n"
    "  ignore U WORD [AFTER] drop WORD without an answer after AFTER of them\n"
    "  accept U             clear refusals\n"
    "  report U WORD PARAMS report a value: \"!WORD,0,PARAMS\"\n"
    "  name U TEXT          new name, reported\n"
    "  slot U S STATUS TYPE change module slot S, reported\n"
    "  raw U TEXT           send TEXT and a CR to U's clients\n"
    "  level U CH DB [DB2]  meter level of channel CH (as the client numbers it in its\n"
    "                       stream; * every other channel), second level DB2 (DB)\n"
    "  ramp U CH LOW HIGH S meters of CH (or *) go from LOW to HIGH dB and back in S seconds\n"
    "  quit\n";

// The options that take a value; main handles each of them.
const char* const kValueOptions[] = {
    "--address", "--udp-port", "--tcp-port", "--reply-port", "--type",        "--serial",        "--name",
    "--unit-id", "--count",    "--protocol", "--firmware",   "--alive-probe", "--meter-interval"};

// Serial of the unit with index step (0 is the first unit). A purely decimal serial is counted up
// and padded back to its length with leading zeros: "000123" with step 2 gives "000125", and "999"
// with step 1 gives "1000", which is longer and not cut. An empty serial or one with any non-digit
// behind the number gets "-" and step+1 appended instead, so "AB" becomes "AB-1" even for the
// first unit.
std::string NextSerial(const std::string& serial, long step)
{
    char* end = nullptr;
    const unsigned long long v = std::strtoull(serial.c_str(), &end, 10);
    if (serial.empty() || !end || *end != 0)
        return serial + "-" + std::to_string(step + 1);
    std::string next = std::to_string(v + static_cast<unsigned long long>(step));
    while (next.size() < serial.size())
        next.insert(next.begin(), '0');
    return next;
}

// Runs one line from standard input. The first word is the command and the second is the unit
// number; the remainder becomes rest, which silent, name and raw use as it stands, while the other
// commands read it through args. If the unit number does not parse, the stream fails, rest stays
// empty and unit is 0.
void RunCommand(CUnitSim& sim, const std::string& line)
{
    std::istringstream in(line);
    std::string cmd;
    std::size_t unit = 0;
    in >> cmd >> unit;
    std::string rest;
    std::getline(in, rest);
    // getline keeps the space in front of the arguments. Only one space is removed, so any further
    // spaces remain part of a name or raw text.
    if (!rest.empty() && rest[0] == ' ')
        rest.erase(0, 1);
    std::istringstream args(rest);
    if (cmd == "silent") {
        // Only an exact "on" silences the unit. "off", anything else, or "on" with trailing spaces
        // all make it answer again.
        sim.SetSilent(unit, rest == "on");
    } else if (cmd == "drop") {
        sim.DropConnections(unit);
    } else if (cmd == "restart") {
        sim.Restart(unit);
    } else if (cmd == "refuse") {
        std::string word;
        // Defaults apply when a field is missing at the end of the line. A CODE left out stays 1,
        // TIMES stays -1 (always) and AFTER stays 0.
        int code = 1;
        args >> word >> code;
        int times = -1;
        int after = 0;
        args >> times >> after;
        sim.RefuseWord(unit, word, code, times, after);
    } else if (cmd == "ignore") {
        std::string word;
        int after = 0;
        args >> word >> after;
        // Passes -1, the same value refuse uses for "always", so no count limits the dropping.
        sim.IgnoreWord(unit, word, -1, after);
    } else if (cmd == "accept") {
        sim.ClearRefusals(unit);
    } else if (cmd == "report") {
        std::string word, params;
        // PARAMS is read as one token up to whitespace, so commas inside it give several
        // parameters ("1,2,3.00"), and anything after a space is lost.
        args >> word >> params;
        sim.ReportValue(unit, word, params);
    } else if (cmd == "name") {
        // The whole rest of the line becomes the name, spaces included; true asks for the change
        // to be reported, as the usage text says.
        sim.SetName(unit, rest, true);
    } else if (cmd == "slot") {
        uint32_t slot = 0;
        SUnitSimSlot content;
        // All three fields are read with >> from the argument text, in the order slot, status,
        // type.
        args >> slot >> content.hwStatus >> content.type;
        sim.SetSlot(unit, slot, content, true);
    } else if (cmd == "level" || cmd == "ramp") {
        std::string channel;
        // These defaults stay when fields are missing. For example, "level 0 3" sets channel 3 to
        // -20 dB on both levels, and a ramp without S lasts 10 seconds.
        float a = -20.0f, b = 0.0f, seconds = 10.0f;
        args >> channel >> a;
        // Tells whether a second level was given. level then falls back to DB for DB2, and ramp
        // needs it as HIGH.
        const bool second = static_cast<bool>(args >> b);
        if (cmd == "ramp")
            args >> seconds;
        // "*" maps to 0, the value CUnitSim gets for every other channel. A literal "0" or a
        // non-numeric CH also gives 0, so they mean the same.
        const uint32_t ch =
            channel == "*" ? 0u : static_cast<uint32_t>(std::strtoul(channel.c_str(), nullptr, 10));
        // Only the channel and, for ramp, the HIGH level are checked. Every other missing number
        // falls back to its default.
        if (channel.empty() || (cmd == "ramp" && !second)) {
            std::fprintf(stderr, "usage: level U CH DB [DB2] / ramp U CH LOW HIGH SECONDS\n");
        } else if (cmd == "level") {
            sim.SetMeterLevel(unit, ch, a, second ? b : a);
        } else {
            // Converts seconds to milliseconds and drops fractions below 1 ms: 2.5 gives 2500.
            sim.SetMeterRamp(unit, ch, a, b, static_cast<int>(seconds * 1000.0f));
        }
    } else if (cmd == "raw") {
        // CR is the protocol's message terminator, so the text goes out as one complete message.
        sim.SendRaw(unit, rest + "\r");
    } else if (!cmd.empty()) {
        // Empty lines fall through here and are ignored silently.
        std::fprintf(stderr, "unknown command: %s\n", cmd.c_str());
    }
}

}  // namespace

// Reads the options into one base configuration, derives count unit configurations from it, and
// starts them. It prints each unit's address, ports and discovery reply, then runs stdin commands
// until a signal, "quit", or indefinitely once stdin is closed.
int main(int argc, char** argv)
{
    SUnitSimConfig base;
    base.address = "0.0.0.0";
    long count = 1;
    // -1 records that --tcp-port was not given. The default can then follow --protocol after all
    // options are read, whatever their order.
    long tcpPort = -1;
    bool addressStep = false;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Null for the last argument. Value options take it by advancing i in their own branch;
        // flags leave it for the next round.
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        long n = 0;
        // Only called after the missing-value check, so v is non-null here.
        auto bad = [&] { return PeerCommandLine::Refuse(kProgram, "bad value for " + a + ": " + v); };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--address-step") {
            addressStep = true;
        } else if (a == "--verbose") {
            verbose = true;
        } else if (std::find(std::begin(kValueOptions), std::end(kValueOptions), a) ==
                   std::end(kValueOptions)) {
            // Any argument that is neither a flag nor a value option is refused here, before the
            // missing-value check, so a trailing unknown option is reported as unknown.
            return PeerCommandLine::Refuse(kProgram, "unknown option " + a);
        } else if (!v) {
            return PeerCommandLine::Refuse(kProgram, "missing value for " + a);
        } else if (a == "--address") {
            // inet_pton only validates the address; the text is kept as given and converted again
            // before the units are built.
            in_addr probe{};
            if (inet_pton(AF_INET, v, &probe) != 1)
                return bad();
            base.address = v;
            ++i;
        } else if (a == "--udp-port" || a == "--tcp-port" || a == "--reply-port") {
            // After the range check, the conditional expression picks which member receives the
            // value.
            if (!PeerCommandLine::Number(v, 0, 65535, n))
                return bad();
            (a == "--udp-port"     ? base.udpPort
             : a == "--reply-port" ? base.replyPort
                                   : base.tcpPort) = static_cast<int>(n);
            if (a == "--tcp-port")
                tcpPort = n;
            ++i;
        } else if (a == "--type") {
            base.devType = v;
            ++i;
        } else if (a == "--serial") {
            base.serial = v;
            ++i;
        } else if (a == "--name") {
            base.name = v;
            ++i;
        } else if (a == "--unit-id") {
            if (!PeerCommandLine::Number(v, 1, 99, n))
                return bad();
            base.unitId = static_cast<uint32_t>(n);
            ++i;
        } else if (a == "--count") {
            if (!PeerCommandLine::Number(v, 1, 64, count))
                return bad();
            ++i;
        } else if (a == "--protocol") {
            if (!PeerCommandLine::Number(v, 0, 2, n))
                return bad();
            base.protocolFlag = static_cast<uint32_t>(n);
            ++i;
        } else if (a == "--firmware") {
            base.firmware = v;
            ++i;
        } else if (a == "--alive-probe") {
            if (!PeerCommandLine::Number(v, 0, 600000, n))
                return bad();
            base.aliveProbeMs = static_cast<int>(n);
            ++i;
        } else if (a == "--meter-interval") {
            if (!PeerCommandLine::Number(v, 0, 60000, n))
                return bad();
            base.meterIntervalMs = static_cast<int>(n);
            ++i;
        }
    }
    // For example, --protocol 0 without --tcp-port gives port 23. An explicit --tcp-port, even 0,
    // is kept.
    if (tcpPort < 0)
        base.tcpPort = base.protocolFlag != 0 ? 10003 : 23;

    CUnitSim sim;
    in_addr first{};
    // The result goes unchecked because the text is either the default or passed the same
    // inet_pton check during parsing.
    inet_pton(AF_INET, base.address.c_str(), &first);
    for (long k = 0; k < count; ++k) {
        SUnitSimConfig cfg = base;
        cfg.serial = NextSerial(base.serial, k);
        // Unit IDs wrap within 1 to 99: a base of 98 with three units gives 98, 99, 1.
        cfg.unitId = static_cast<uint32_t>((base.unitId - 1 + static_cast<uint32_t>(k)) % 99 + 1);  // 1 to 99
        // The first unit keeps the name unchanged; the second gets "Studio A 2", the third "Studio
        // A 3".
        if (k > 0)
            cfg.name = base.name + " " + std::to_string(k + 1);
        if (addressStep) {
            in_addr next{};
            next.s_addr = htonl(ntohl(first.s_addr) + static_cast<uint32_t>(k));
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &next, text, sizeof(text));
            cfg.address = text;
        } else if (base.tcpPort != 0) {
            cfg.tcpPort = base.tcpPort + static_cast<int>(k);
        }
        sim.AddUnit(cfg);
    }
    if (verbose) {
        // Prints each received message with bytes outside printable ASCII as \xHH (a CR shows as
        // \x0D). It flushes after each line so a reader on a pipe sees it at once.
        sim.SetTrace([](std::size_t unit, const SUnitSimReceived& r) {
            std::string text;
            for (unsigned char ch : r.text) {
                if (ch >= 0x20 && ch < 0x7F) {
                    text += static_cast<char>(ch);
                } else {
                    char hex[8];
                    std::snprintf(hex, sizeof(hex), "\\x%02X", ch);
                    text += hex;
                }
            }
            std::printf("[%zu] %s %s\n", unit, r.udp ? "udp" : "tcp", text.c_str());
            std::fflush(stdout);
        });
    }
    // If any socket cannot be opened, the program ends with status 1 and prints the result code in
    // hex.
    const tVlResult r = sim.Start();
    if (r != VL_OK) {
        std::fprintf(stderr, "velmar-unitsim: cannot open the units' sockets (0x%08X)\n", r);
        return 1;
    }
    for (std::size_t k = 0; k < sim.GetUnitCount(); ++k) {
        std::string reply = sim.GetDiscoveryReply(k);
        // The stored reply ends in the protocol's CR, which would garble the printed line.
        if (!reply.empty() && reply.back() == '\r')
            reply.pop_back();
        std::printf("unit %zu: %s udp %u tcp %u  %s\n", k, sim.GetAddress(k).c_str(), sim.GetUdpPort(k),
                    sim.GetTcpPort(k), reply.c_str());
    }
    std::fflush(stdout);

    // Installed only now, so a signal during startup still ends the process in the default way.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::string pending;
    bool stdinOpen = true;
    while (!g_bStop) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        // Once stdin is closed, poll with no descriptors just sleeps 200 ms, so the loop keeps
        // checking g_bStop.
        const int ready = stdinOpen ? poll(&p, 1, 200) : poll(nullptr, 0, 200);
        // Timeouts and errors, such as an interruption by the signal, go straight back to the flag
        // check.
        if (ready <= 0 || !stdinOpen)
            continue;
        char buf[512];
        const ssize_t n = read(STDIN_FILENO, buf, sizeof(buf));
        if (n <= 0) {
            // End of input or a read error. The units keep running until a signal arrives.
            stdinOpen = false;  // keep running without commands
            continue;
        }
        // pending keeps a partial line between reads; only lines ended by a newline are run.
        pending.append(buf, static_cast<std::size_t>(n));
        std::size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            // Breaking here means lines that arrived in the same read after "quit" are not run.
            if (line == "quit") {
                g_bStop = true;
                break;
            }
            RunCommand(sim, line);
        }
    }
    // Reached on every exit from the loop, whether by signal or by "quit".
    sim.Stop();
    return 0;
}
