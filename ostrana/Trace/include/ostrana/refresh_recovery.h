// The recovery after a failed pass that every refresh task makes before its next exchange:
// the communication message over the task's window, the command session drained (and, on
// the command link, the USB device restarted; on the network, the curve session reopened),
// then the message removed.
#pragma once
#include "platform/visa.h"

#include <cstdint>

namespace ostrana {

// Waits of a recovery, in seconds, and the DialCom poll of the network drain.
struct RecoveryTiming {
    double command = 1.0;   // after draining the command link
    double network = 2.0;   // before draining on a network link
    double dialPoll = 0.020;
};

// The recovery waits of a refresh task's timing (its recoverCommand, recoverNetwork and
// dialPoll).
template <class TaskTiming>
RecoveryTiming RecoveryOf(const TaskTiming& t)
{
    RecoveryTiming r;
    r.command = t.recoverCommand;
    r.network = t.recoverNetwork;
    r.dialPoll = t.dialPoll;
    return r;
}

// Reads and drops what the instrument still sends on the command session (up to
// kDrainBytes into drain); firmwareBelow2 switches the serial end mode off meanwhile. The
// read's status: VI_ERROR_CONN_LOST when the instrument closed the connection.
ViStatus DrainCommandSession(std::uint8_t* drain, bool firmwareBelow2);
// Command link, DialCom held by the caller: message over messagePanel, drain, ScrutationUSB
// for firmware 2.0 or later, the wait, message removed.
void RecoverCommandLink(int messagePanel, std::uint8_t* drain, const RecoveryTiming& timing);
// Network link: message, the wait, the command session drained under DialCom, the curve
// session reopened (ScrutationHTTP); a command session the instrument closed is opened
// again once the curve session is back (RouvrirCommandeReseau); message removed.
void RecoverNetworkLink(int messagePanel, std::uint8_t* drain, const RecoveryTiming& timing);

} // namespace ostrana
