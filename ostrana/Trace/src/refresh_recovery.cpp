#include "ostrana/refresh_recovery.h"

#include "ostrana/curve_frame.h"
#include "ostrana/dialcom.h"
#include "ostrana/refresh_scope_state.h"
#include "ostrana/trace.h"
#include "platform/cvi_time.h"

namespace ostrana {

namespace {

void ShowNoDialog(int panel)
{
    GetTraceEnvironment().windows->AfficherMessage(panel, TitreErreurCommunication[EnvironmentLanguage()],
                                                   MsgErreurPasDeCommunication[EnvironmentLanguage()]);
}

} // namespace

ViStatus DrainCommandSession(std::uint8_t* drain, bool firmwareBelow2)
{
    VisaCurveIo io(GetTraceEnvironment().link->session);
    if (firmwareBelow2)
        io.SerialEndOnTermChar(false);
    io.SuppressEnd(true);
    int got = 0;
    const ViStatus status = io.Read(reinterpret_cast<char*>(drain), kDrainBytes, got);
    io.SuppressEnd(false);
    if (firmwareBelow2)
        io.SerialEndOnTermChar(true);
    return status;
}

void RecoverCommandLink(int messagePanel, std::uint8_t* drain, const RecoveryTiming& timing)
{
    InstrumentLink& link = *GetTraceEnvironment().link;
    const bool below2 = FirmwareBelow2();
    ShowNoDialog(messagePanel);
    DrainCommandSession(drain, below2);
    if (!below2)
        link.ScrutationUSB();
    cvi::Delay(timing.command);
    GetTraceEnvironment().windows->EffacerMessage();
}

void RecoverNetworkLink(int messagePanel, std::uint8_t* drain, const RecoveryTiming& timing)
{
    InstrumentLink& link = *GetTraceEnvironment().link;
    ShowNoDialog(messagePanel);
    cvi::Delay(timing.network);
    bool commandLost = false;
    if (TakeDialComForRefresh(TacheTraceActivee, timing.dialPoll)) {
        // A box that went away closed the command connection too (or an earlier reopen
        // failed): that session is dead for good, whatever comes back on its port.
        commandLost = link.session == 0 || DrainCommandSession(drain, false) == VI_ERROR_CONN_LOST;
        ReleaseDialCom();
    }
    link.ScrutationHTTP();
    // Once the box answers on its curve port again, its command channel is opened anew and
    // given the program's set-up.
    if (commandLost && link.HTTP_session != 0 && TakeDialComForRefresh(TacheTraceActivee, timing.dialPoll)) {
        link.RouvrirCommandeReseau();
        ReleaseDialCom();
    }
    GetTraceEnvironment().windows->EffacerMessage();
}

} // namespace ostrana
