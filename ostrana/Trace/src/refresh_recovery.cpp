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

void DrainCommandSession(std::uint8_t* drain, bool firmwareBelow2)
{
    VisaCurveIo io(GetTraceEnvironment().link->session);
    if (firmwareBelow2)
        io.SerialEndOnTermChar(false);
    io.SuppressEnd(true);
    int got = 0;
    io.Read(reinterpret_cast<char*>(drain), kDrainBytes, got);
    io.SuppressEnd(false);
    if (firmwareBelow2)
        io.SerialEndOnTermChar(true);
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
    if (TakeDialComForRefresh(TacheTraceActivee, timing.dialPoll)) {
        DrainCommandSession(drain, false);
        ReleaseDialCom();
    }
    link.ScrutationHTTP();
    GetTraceEnvironment().windows->EffacerMessage();
}

} // namespace ostrana
