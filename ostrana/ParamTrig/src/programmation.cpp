// OK and Apply: what differs between the working copy and `data` goes to the instrument and
// into `data`, in the instrument's order; then the instrument is armed in the page's kind.
#include "ostrana/param_trig.h"

#include "ostrana/commandes.h"
#include "ostrana/dialcom.h"
#include "platform/cvi_format.h"
#include "platform/cvi_panel.h"
#include "platform/visa_io.h"

#include <cstddef>
#include <string_view>

namespace ostrana {
namespace {

// The session is asked of the hooks at each use, so nothing here keeps a handle between calls.
ViSession S() { return ParamTrigHooks().Session(); }

// Formats one command in a 512-byte buffer and writes it; the status is not looked at.
template <class... A>
void Ecrire(std::string_view format, const A&... args)
{
    char text[512];
    // A negative result means no text was formed, so nothing is written.
    if (cvi::Fmt(text, format, args...) < 0)
        return;
    // The length comes from the formatter's count for the last Fmt, so no other Fmt may come
    // between the two calls.
    ViUInt32 done = 0;
    plat::visa::Write(S(), reinterpret_cast<const ViByte*>(text), ViUInt32(cvi::NumFmtdBytes()), &done);
}

// A count of 10 ns in seconds.
double Secondes(std::int32_t count) { return double(std::uint32_t(count)) * 0.00000001; }

} // namespace

// A level code is a number of steps of 1/22 of the channel's scale: code 33 at scale 2 gives 33 *
// 2 / 22 = 3 V. With no EchelleVoie installed the scale is 1.
float NiveauEnVolts(int code, int channel)
{
    const auto& scale = NiveauxTrigger().EchelleVoie;
    const float s = scale ? float(scale(channel)) : 1.0f;
    return float(code) * s / 22.0f;
}

// Sends the main source, then those of its channel's settings that differ from `data`, storing
// each one after it is sent. `data[TypeTrigger]` must still hold the kind armed last, because
// leaving the line kind is recognised by it.
int ProgrammerSourcePrincipale(ParamTrigRecord* P)
{
    const int c = P->SourcePrincipale;
    if (data[TypeTrigger] == kTrigLine)
        ModeTrig(S(), data[ModeTrigger], P->TypeTrig);
    // Set once the source has been sent. The four channel settings then go out even where they
    // equal `data`, since what is stored for the new channel says nothing about the source just
    // selected.
    bool forced = false;
    if (c != data[SourceTrigger] || data[TypeTrigger] == kTrigLine) {
        TrigSource(S(), c);
        data[SourceTrigger] = std::uint16_t(c);
        forced = true;
    }
    // A source outside 0..3 has no channel record; stopping here keeps the indexing of Voies and
    // of the per-channel tables in range.
    if (c < 0 || c > 3)
        return 0;
    const ParamTrigVoie& V = P->Voies[c];
    if (forced || data[PenteTrigger[c]] != V.Front) {
        TrigSlopeChx(S(), V.Front);
        data[PenteTrigger[c]] = V.Front;
    }
    if (forced || data[CouplageTrigger[c]] != V.CouplageTrig) {
        TrigCoup(S(), V.CouplageTrig);
        data[CouplageTrigger[c]] = V.CouplageTrig;
    }
    if (forced || data[NiveauTrigger[c]] != V.Niveau) {
        TrigLevelChx(S(), NiveauEnVolts(V.Niveau, c));
        data[NiveauTrigger[c]] = V.Niveau;
    }
    if (forced || data[RejetBruit[c]] != V.RejetBruit) {
        Ecrire(V.RejetBruit ? ":TRIG:HYST:STAT 1\r" : ":TRIG:HYST:STAT 0\r");
        data[RejetBruit[c]] = V.RejetBruit;
    }
    return 0;
}

// The counterpart for the auxiliary source, using the :ARM commands. It has to run before
// ProgrammerSourcePrincipale: with one channel for both, the main turn stores the new values, and
// the comparisons here would then find nothing to send.
int ProgrammerSourceAuxiliaire(ParamTrigRecord* P)
{
    const int a = P->SourceAuxiliaire;
    // When both sources are one channel, its fields belong to the main trigger: the main
    // source's turn compares against them and stores them.
    const bool commit = a != P->SourcePrincipale;
    bool forced = false;
    if (a != data[SourceAuxiliaire]) {
        TrigSourceAux(S(), a);
        data[SourceAuxiliaire] = std::uint16_t(a);
        forced = true;
    }
    if (a < 0 || a > 3)
        return 0;
    const ParamTrigVoie& V = P->Voies[a];
    if (forced || data[PenteTrigger[a]] != V.Front) {
        Ecrire(V.Front ? ":ARM:SLOP NEG\r" : ":ARM:SLOP POS\r");
        if (commit)
            data[PenteTrigger[a]] = V.Front;
    }
    if (forced || data[CouplageTrigger[a]] != V.CouplageTrig) {
        TrigCoupAux(S(), V.CouplageTrig);
        if (commit)
            data[CouplageTrigger[a]] = V.CouplageTrig;
    }
    if (forced || data[NiveauTrigger[a]] != V.Niveau) {
        TrigAuxLevel(S(), NiveauEnVolts(V.Niveau, a));
        if (commit)
            data[NiveauTrigger[a]] = V.Niveau;
    }
    if (forced || data[RejetBruit[a]] != V.RejetBruit) {
        Ecrire(V.RejetBruit ? ":ARM:HYST:STAT 1\r" : ":ARM:HYST:STAT 0\r");
        if (commit)
            data[RejetBruit[a]] = V.RejetBruit;
    }
    return 0;
}

// Sends the hold-off, then the settings of the chosen kind, then arms. A kind outside
// 0..kTrigKinds-1 gets the hold-off only, without arming, but the two hooks still run.
void AppliquerParamTrig()
{
    ParamTrigRecord& P = ParamTrig;
    cvi::SetWaitCursor(1);
    // Held until the function returns, so it also covers the hooks called at the end.
    DialComHold hold;
    // Both sides are compared as unsigned, as Secondes reads them: a count above 2^31 is negative
    // in the signed field.
    if (std::uint32_t(data[Holdoff]) != std::uint32_t(P.Holdoff)) {
        Ecrire(":TRIG:HOLD %f\r", Secondes(P.Holdoff));
        data[Holdoff] = P.Holdoff;
    }
    const int kind = P.TypeTrig;
    if (kind >= 0 && kind < kTrigKinds) {
        switch (kind) {
        case kTrigEdge:
            ProgrammerSourcePrincipale(&P);
            break;
        case kTrigPulse:
            ProgrammerSourcePrincipale(&P);
            if (data[TypeImpulsion] != P.TypeImpulsion) {
                static constexpr const char* kComparaison[3] = {":TRIG:SEQ2:TYP INF\r", ":TRIG:SEQ2:TYP EQU\r",
                                                                ":TRIG:SEQ2:TYP SUP\r"};
                // The bound protects the table of three comparison commands.
                if (P.TypeImpulsion >= 0 && P.TypeImpulsion < 3)
                    Ecrire(kComparaison[P.TypeImpulsion]);
                data[TypeImpulsion] = std::uint16_t(P.TypeImpulsion);
            }
            if (data[LargeurImpulsion] != P.LargeurImpulsion) {
                // A width of 100 counts goes out as 100 * 10 ns = 0.000001 s.
                Ecrire(":TRIG:SEQ2:DEL %f\r", Secondes(P.LargeurImpulsion));
                data[LargeurImpulsion] = P.LargeurImpulsion;
            }
            break;
        case kTrigDelay:
            // Auxiliary before main, so that a channel shared by both is still seen as changed in
            // both turns.
            ProgrammerSourceAuxiliaire(&P);
            ProgrammerSourcePrincipale(&P);
            if (data[Retard] != P.Retard) {
                Ecrire(":TRIG:SEQ3:DEL %f\r", Secondes(P.Retard));
                data[Retard] = P.Retard;
            }
            break;
        case kTrigCount:
            ProgrammerSourceAuxiliaire(&P);
            ProgrammerSourcePrincipale(&P);
            if (data[NbEvenements] != P.NbEvenements) {
                Ecrire(":TRIG:SEQ4:ECO %i\r", int(P.NbEvenements));
                data[NbEvenements] = P.NbEvenements;
            }
            break;
        case kTrigTv:
            ProgrammerSourcePrincipale(&P);
            // The standard goes first because the highest line depends on it.
            if (data[StandardTV] != P.StandardTV) {
                DeclTVStandard625(S(), P.StandardTV != 0);
                data[StandardTV] = std::uint16_t(P.StandardTV);
            }
            if (data[LigneTV] != P.LigneTV) {
                DeclTVLigne(S(), P.LigneTV);
                data[LigneTV] = P.LigneTV;
            }
            break;
        // The line kind programs no source. `data[SourceTrigger]` therefore keeps the earlier one,
        // which is why the main source is sent again when this kind is left.
        case kTrigLine:
            if (data[PenteSecteur] != P.FrontSecteur) {
                Ecrire(P.FrontSecteur ? ":TRIG:SEQ6:SLOP NEG\r" : ":TRIG:SEQ6:SLOP POS\r");
                data[PenteSecteur] = P.FrontSecteur;
            }
            break;
        }
        // Arming is not compared with `data`: an Apply with no change still sends it.
        ModeTrig(S(), data[ModeTrigger], kind);
        data[ArretAcquisition] = 0;
        // Stored last, since ProgrammerSourcePrincipale reads the former kind from it.
        data[TypeTrigger] = std::uint16_t(kind);
    }
    // Both hooks are optional, and they run once `data` holds the new set-up.
    if (ParamTrigHooks().MAJ_controleScope)
        ParamTrigHooks().MAJ_controleScope();
    if (ParamTrigHooks().ChangeTrig)
        ParamTrigHooks().ChangeTrig();
    cvi::SetWaitCursor(0);
}

} // namespace ostrana
