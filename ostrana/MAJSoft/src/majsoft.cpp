/*
 * Runs a firmware upgrade from a panel: the callback passes each button, click or tick to its
 * handler, the start handler checks the file and hands the sequence to a worker thread, and the
 * tick handler follows it to the end. The worker reads the file, erases, loads, resets and waits,
 * and reports through MajOk, which the tick polls. The file check must come first, because it sets
 * tailleMAJ and dureeRAZ, from which the read length, the timeouts and the estimate follow. The
 * session, the set-up and the reconnection are reached through the replaceable functions of
 * MajParts.
 */
#include "ostrana/majsoft.h"

#include "ostrana/commandes.h"
#include "ostrana/dialcom.h"
#include "ostrana/langue.h"
#include "ostrana/langue_textes.h"
#include "ostrana/prog_aveugle.h"

#include "platform/cvi_deferred.h"
#include "platform/cvi_format.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_popup.h"
#include "platform/cvi_threadpool.h"
#include "platform/cvi_time.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace ostrana {

// Written by Demarrer before the worker starts, then read by the worker. Holds 299 characters and
// the terminator.
char FichierMaj[300] = {};
int tailleMAJ = 0;
// Erase time in seconds, half a second for each whole 65536-byte block with the fraction dropped:
// 2097152 bytes are 32 blocks and give 16.
int dureeRAZ = 0;
std::atomic<int> chrono{0};
std::atomic<int> MajOk{0};
int poolHandleMAJ = 0;

namespace {

int g_fenPrinc[50] = {};

// Gives each function member a default, since calling an empty std::function throws. Callers can
// therefore use a member without testing it, and a test replaces just those it watches.
MajSoftParts StandIns()
{
    MajSoftParts p;
    p.session = [] { return ViSession(0); };
    p.CloseComm = [] {};
    p.CloseCommHTTP = [] {};
    p.DialUSB = [] { return false; };
    p.DialWiFi = [] { return false; };
    p.VersionLogiciel = [] { return 0.0; };
    p.Modele = [] { return std::string(); };
    p.ModeAppareil = [] { return 0; };
    p.DernierFichier = [] { return std::string(); };
    p.SauverDernierFichier = [](const std::string&) {};
    p.SauverSetupAveugle = [] {};
    p.FermerAffichageTrace = [](int) { DialCom = 0; };
    p.ClosePanelZoomS = [] {};
    p.ClosePanelZoomR = [] {};
    p.DiscardMainWindow = [] {};
    p.AffichePanelCom = [] {};
    p.ConnecterAppareil = [] {};
    p.OpenUrl = [](const std::string&) {};
    p.SupportUrl = [](int) { return std::string(); };
    p.FenPrinc = g_fenPrinc;
    return p;
}

MajSoftParts& PartsRef()
{
    static MajSoftParts parts = StandIns();
    return parts;
}

int Panel()
{
    return MajParts().FenPrinc[kPanelMAJ];
}

// The bar's maximum, k x dureeRAZ: the duration factor of the link in use.
double DureeEstimee()
{
    return FacteurDuree(MajParts().DialUSB(), MajParts().VersionLogiciel()) * dureeRAZ;
}

// The width of a text in the panels' font; without a window system an average letter width.
int LargeurTexte(const std::string& text)
{
    // Font metrics need a QGuiApplication; the cast gives null without an application and with a
    // plain QCoreApplication. The fallback counts UTF-8 bytes, so an accented letter weighs twice.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QFontMetrics(QGuiApplication::font()).horizontalAdvance(QString::fromUtf8(text.c_str()));
    return 7 * int(text.size());
}

bool ContientSansCasse(const std::string& text, char letter)
{
    const char l = char(std::tolower(static_cast<unsigned char>(letter)));
    return std::any_of(text.begin(), text.end(),
                       [l](char c) { return std::tolower(static_cast<unsigned char>(c)) == l; });
}

void SetLamps(int on)  // 0 for none, else lamp on (1..4)
{
    const int p = Panel();
    for (int i = 0; i < 4; ++i)
        cvi::SetCtrlVal(p, kMajLed1 + i, on == i + 1 ? 1 : 0);
}

void SetButtonsDimmed(int dimmed)
{
    const int p = Panel();
    for (int c : {kMajParcourir, kMajDemarrer, kMajAnnuler})
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_DIMMED, dimmed);
}

// "In progress ..." stands beside the bar only while an upgrade runs.
void ShowProgress(bool running)
{
    cvi::SetCtrlAttribute(Panel(), kMajProgression, cvi::ATTR_VISIBLE, running ? 1 : 0);
}

void SetBar(int value, int percent)
{
    const int p = Panel();
    cvi::SetCtrlVal(p, kMajBarre, value);
    cvi::SetCtrlAttribute(p, kMajBarre, cvi::ATTR_LABEL_TEXT, std::to_string(percent) + " %");
}

// From the worker: a change of the panel, run on the user-interface thread.
void AuPanneau(std::function<void()> fn)
{
    // The panel is looked up when the call runs, not when it is posted: if it was closed in
    // between, fn is dropped instead of writing to a discarded panel.
    cvi::PostDeferredCall([fn = std::move(fn)] {
        if (Panel() > 0 && cvi::PanelExists(Panel()))
            fn();
    });
}

// Serves both the cancel button and the end of Tic. The timer stops before the panel goes, and the
// handle is zeroed so that a late tick or a call still queued by AuPanneau finds no panel.
void Annuler()
{
    const int p = Panel();
    cvi::SetWaitCursor(0);
    cvi::RemovePopup(0);
    if (p > 0) {
        cvi::SetCtrlAttribute(p, kMajTimer, cvi::ATTR_ENABLED, 0);
        cvi::DiscardPanel(p);
    }
    chrono = 0;
    MajParts().FenPrinc[kPanelMAJ] = 0;
}

// A cancelled dialog or a refused file leaves the stored path and the field as they were; both
// change after the check has passed.
void ChoisirFichier()
{
    cvi::FileRequest request;
    const std::string stored = MajParts().DernierFichier();
    const std::filesystem::path storedPath(stored);
    request.title = "";
    std::error_code error;
    // A stored folder is used as it is, a stored file gives its parent: dir/a.bin opens dir. The
    // error_code form returns false for a missing path instead of throwing.
    request.folder = std::filesystem::is_directory(storedPath, error) ? stored : storedPath.parent_path().string();
    request.defaultName = "*.bin";
    request.filter = "*.bin";
    request.mode = cvi::FILE_LOAD;
    std::string path;
    if (cvi::FileSelectPopup(request, path) != 1)
        return;
    if (VerifFichierMAJ(path) != 0)
        return;
    path.resize(std::min<std::size_t>(path.size(), sizeof FichierMaj - 1));
    MajParts().SauverDernierFichier(path);
    cvi::SetCtrlVal(Panel(), kMajFichier, path);
}

// The path may have come from the stored set-up without a check, so it is checked here before the
// acquisition is stopped or the panel changed.
void Demarrer()
{
    const int p = Panel();
    std::string path;
    cvi::GetCtrlVal(p, kMajFichier, path);
    std::snprintf(FichierMaj, sizeof FichierMaj, "%s", path.c_str());
    if (VerifFichierMAJ(FichierMaj) != 0)
        return;
    cvi::SetWaitCursor(1);
    // DialCom is held while RunStop talks to the instrument and the trace display is shut down.
    TakeDialCom(kDialComUiPoll);
    RunStop(MajParts().session(), 1);
    MajParts().FermerAffichageTrace(MajParts().ModeAppareil());  // clears DialCom
    SetButtonsDimmed(1);
    ShowProgress(true);
    chrono = 0;
    cvi::SetCtrlAttribute(p, kMajTimer, cvi::ATTR_ENABLED, 0);
    cvi::SetCtrlAttribute(p, kMajTimer, cvi::ATTR_ENABLED, 1);
    // Cleared before the worker is scheduled: a worker that fails at once may set it right away,
    // and clearing it later would lose that result.
    MajOk = 0;
    if (cvi::CmtNewThreadPool(1, &poolHandleMAJ) == 0)
        cvi::CmtScheduleThreadPoolFunction(poolHandleMAJ, [] { return MAJSoft(nullptr); });
    else
        MajOk = -1;
    DialCom = 0;
}

// Advances the clock and the bar and, once MajOk has left 0, ends the run. From there the order
// matters: the pool is gone before the main window is discarded, and this panel closes last, after
// the reconnection.
void Tic()
{
    // What the worker posted comes first: its lamps, and a failure's reset and message.
    cvi::ProcessDeferredCalls();
    const int p = Panel();
    if (p <= 0)
        return;
    const int t = ++chrono;
    cvi::SetCtrlVal(p, kMajChrono, cvi::FmtString("%i[w2p0]:%i[w2p0]", t / 60, t % 60));
    const double total = DureeEstimee();
    // 4 s of an estimated 80 s give 5; past the estimate it stays at 100. A zero estimate counts
    // as complete, which avoids the division.
    const int percent = total > 0 ? std::min(100, int(100.0 * t / total)) : 100;
    SetBar(t, percent);
    if (MajOk == 0)
        return;
    SetBar(int(total), 100);
    cvi::SetWaitCursor(0);
    if (poolHandleMAJ) {
        cvi::CmtDiscardThreadPool(poolHandleMAJ);
        poolHandleMAJ = 0;
    }
    // The worker sets MajOk before it posts its message, so the tick can see a failure whose
    // message is not queued yet. Discarding the pool waits for the worker's return, and this
    // second pass then shows the message while the panel still exists.
    cvi::ProcessDeferredCalls();  // anything the worker posted before it returned
    if (MajOk == 1) {
        MajParts().DiscardMainWindow();
        MajParts().AffichePanelCom();
        if (MajParts().DialWiFi())
            cvi::Delay(kMajWaitWifi);
        MajParts().ConnecterAppareil();
    }
    MajOk = 0;
    Annuler();
}

// The worker's failure path: the result first, then the panel's reset and the message, on
// the user-interface thread.
int EchecTexte(const std::string& text)
{
    MajOk = -1;
    AuPanneau([text] {
        SetButtonsDimmed(0);
        SetLamps(0);
        SetBar(0, 0);
        ShowProgress(false);
        cvi::MessagePopup(Texte(MsgErreur), text);
    });
    return 0;
}

// step counts from 0 and the text from 1, so a failed erase arrives as 0 and reads "step 1".
int Echec(int step)
{
    return EchecTexte(cvi::FmtString("%s%i -", Texte(MsgErreurFlash), step + 1) +
                      Texte(step == 0 ? MsgErreurMajSoftPh1 : MsgErreurMajSoftPh2));
}

// The worker's failure before anything reached the instrument: the upgrade file cannot be read
// whole any more, or is no longer an upgrade file for this instrument.
int EchecFichier(const Texts5& why)
{
    return EchecTexte(Texte(why));
}

} // namespace

MajSoftParts& MajParts()
{
    return PartsRef();
}

void ResetMajParts()
{
    PartsRef() = StandIns();
    std::fill(std::begin(g_fenPrinc), std::end(g_fenPrinc), 0);
}

double FacteurDuree(bool usb, double version)
{
    return usb && version < 2.0 ? 5.8 : 5.0;
}

// Three prefixes answer to three kinds of model name: neither B nor C, B alone, C alone. A name
// with both letters fits none.
bool FichierPourModele(const std::string& head, const std::string& modele)
{
    // Lower-cases head but not prefix, so the prefixes passed must be written in lower case.
    auto begins = [&head](const char* prefix) {
        const std::size_t n = std::strlen(prefix);
        if (head.size() < n)
            return false;
        for (std::size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(head[i])) != prefix[i])
                return false;
        return true;
    };
    const std::string name = modele.substr(0, std::min<std::size_t>(modele.size(), 10));
    const bool b = ContientSansCasse(name, 'B'), c = ContientSansCasse(name, 'C');
    if (begins("x03127"))
        return !b && !c;
    if (begins("x03393"))
        return b && !c;
    if (begins("x03681"))
        return c && !b;
    return false;
}

int VerifFichierMAJ(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        cvi::MessagePopup(Texte(MsgErreur), Texte(MsgErreurOuvertureFichierFlash));
        return -1;
    }
    std::string head(50, '\0');
    {
        std::ifstream in(path, std::ios::binary);
        in.read(head.data(), std::streamsize(head.size()));
        // Keeps what was really read; a file that cannot be opened leaves an empty head, which
        // FichierPourModele refuses.
        head.resize(std::size_t(std::max<std::streamsize>(in.gcount(), 0)));
    }
    // A file whose size gives no erase time (below two blocks, the 16-byte header
    // included) is not an upgrade file either: nothing would be erased, the bar would have no
    // length.
    if (!FichierPourModele(head, MajParts().Modele()) || size < std::uintmax_t(kMajTailleMinimale) ||
        size > std::uintmax_t(0x7FFFFFFF)) {
        cvi::MessagePopup(Texte(MsgErreur), Texte(MsgErreurFichierFlash));
        return -1;
    }
    // Reached after all the checks, so a refused file leaves the previous values in place. The
    // upper size limit makes the cast to int exact.
    tailleMAJ = int(size);
    dureeRAZ = int(0.5 * (tailleMAJ / 65536));
    const double total = DureeEstimee();
    if (const int p = Panel(); p > 0) {
        // The bar moves in whole seconds, so its maximum is truncated, while the minutes are
        // rounded: 92.8 s give 92 and 2 minutes, 80 s give 80 and 1 minute.
        cvi::SetCtrlAttribute(p, kMajBarre, cvi::ATTR_MAX_VALUE, double(int(total)));
        cvi::SetCtrlVal(p, kMajEstimation,
                        cvi::FmtString("%s : %i %s", Texte(PanelMAJTitle), int(total / 60 + 0.5), Texte(InfoMAJ)));
    }
    return 0;
}

int LireImageMAJ(const std::string& path, std::string& image)
{
    image.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in || tailleMAJ <= 0)
        return 1;
    // The length comes from the earlier check, not from the file as it is now, so a change of size
    // shows up as a short read or as a byte left over.
    image.resize(std::size_t(tailleMAJ));
    in.read(image.data(), std::streamsize(image.size()));
    // All of the checked length, and nothing after it.
    if (in.gcount() != std::streamsize(image.size()) || in.peek() != std::ifstream::traits_type::eof() ||
        !FichierPourModele(image.substr(0, 50), MajParts().Modele())) {
        image.clear();
        return 2;
    }
    return 0;
}

// Runs on the pool's thread. Its result travels through MajOk, since the return value is 0 on each
// path. Success is stored last, because from then on the user interface may discard the pool and
// reconnect.
int MAJSoft(void*)
{
    MajSoftParts& parts = MajParts();
    int step = 0;
    parts.SauverSetupAveugle();
    parts.ClosePanelZoomS();
    parts.ClosePanelZoomR();

    // The whole image is read and checked again before the erase: a file removed or cut since
    // the check must not leave the instrument erased without a program to load.
    std::string image;
    if (const int why = LireImageMAJ(FichierMaj, image); why != 0)
        return EchecFichier(why == 1 ? MsgErreurOuvertureFichierFlash : MsgErreurFichierFlash);

    AuPanneau([] { SetLamps(1); });
    if (RAZFlash(parts.session(), dureeRAZ + 10) < 0)
        return Echec(step);

    ++step;
    AuPanneau([] { SetLamps(2); });
    // Brings a clock still below 10 up to 25 once the erase is done: 4 becomes 25, 12 stays. The
    // timer may add a second between the load and the store, so the exchange retries with the new
    // value and gives up when that has reached 10.
    int expected = chrono.load();
    while (expected < 10 && !chrono.compare_exchange_weak(expected, 25)) {
    }
    if (LoadFlashImage(parts.session(), image, int(1.5 * dureeRAZ)) < 0)
        return Echec(step);

    ++step;
    AuPanneau([] { SetLamps(3); });
    // Last use of the session in this run; the links are closed before the long wait, and Tic
    // reconnects after it.
    ResetSystem(parts.session());
    parts.CloseComm();
    parts.CloseCommHTTP();
    cvi::Delay(kMajWaitRestart);

    AuPanneau([] { SetLamps(4); });
    cvi::Delay(kMajWaitReboot);
    MajOk = 1;
    return 0;
}

void ChangeLanguePanelMAJ(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string(Texte(PanelMAJTitle)));
    cvi::SetCtrlAttribute(p, kMajFichier, cvi::ATTR_LABEL_TEXT, std::string(Texte(FichierMAJ)));
    cvi::SetCtrlAttribute(p, kMajLed1, cvi::ATTR_LABEL_TEXT, std::string(Texte(Led1MAJ)));
    cvi::SetCtrlAttribute(p, kMajLed2, cvi::ATTR_LABEL_TEXT, std::string(Texte(Led2MAJ)));
    cvi::SetCtrlAttribute(p, kMajLed3, cvi::ATTR_LABEL_TEXT, std::string(Texte(Led3MAJ)));
    cvi::SetCtrlAttribute(p, kMajLed4, cvi::ATTR_LABEL_TEXT, std::string(Texte(Led4MAJ)));
    cvi::SetCtrlAttribute(p, kMajAnnuler, cvi::ATTR_LABEL_TEXT, std::string(Texte(BoutonAnnuler)));
    cvi::SetCtrlAttribute(p, kMajParcourir, cvi::ATTR_LABEL_TEXT, std::string(Texte(Parcourir)));
    cvi::SetCtrlVal(p, kMajTrouver, std::string(Texte(TrouverMAJ)));
    cvi::SetCtrlVal(p, kMajSite, std::string(Texte(SiteSupport)));
    cvi::SetCtrlVal(p, kMajProgression, std::string(Texte(ProgressionMAJ)));
}

namespace {

// Labels are left empty because ChangeLanguePanelMAJ fills them after loading. The last two
// numbers of NewCtrl are top and left.
void BuildPanelMAJ(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, 330);
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 460);
    cvi::NewCtrl(p, cvi::CtrlKind::String, kMajFichier, "", 30, 20);
    cvi::SetCtrlAttribute(p, kMajFichier, cvi::ATTR_WIDTH, 330);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kMajParcourir, "", 28, 360);
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, kMajEstimation, "", 60, 20);
    cvi::SetCtrlAttribute(p, kMajEstimation, cvi::ATTR_WIDTH, 420);
    // Relies on the four lamp numbers being consecutive in MajControl. The rows lie at 84, 108,
    // 132 and 156.
    for (int i = 0; i < 4; ++i) {
        cvi::NewCtrl(p, cvi::CtrlKind::Toggle, kMajLed1 + i, "", 84 + 24 * i, 20);
        cvi::SetCtrlAttribute(p, kMajLed1 + i, cvi::ATTR_INDICATOR, 1);
        cvi::SetCtrlAttribute(p, kMajLed1 + i, cvi::ATTR_WIDTH, 300);
    }
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, kMajProgression, "", 180, 20);
    cvi::SetCtrlAttribute(p, kMajProgression, cvi::ATTR_VISIBLE, 0);  // idle
    cvi::NewCtrl(p, cvi::CtrlKind::Numeric, kMajBarre, "0 %", 222, 20);
    cvi::SetCtrlAttribute(p, kMajBarre, cvi::ATTR_INDICATOR, 1);
    cvi::SetCtrlAttribute(p, kMajBarre, cvi::ATTR_WIDTH, 330);
    cvi::SetCtrlAttribute(p, kMajBarre, cvi::ATTR_MIN_VALUE, 0.0);
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, kMajChrono, "00:00", 222, 370);
    cvi::SetCtrlAttribute(p, kMajChrono, cvi::ATTR_WIDTH, 70);
    cvi::NewCtrl(p, cvi::CtrlKind::Timer, kMajTimer, "", 0, 0);
    cvi::SetCtrlAttribute(p, kMajTimer, cvi::ATTR_INTERVAL, kMajTimerInterval);
    cvi::SetCtrlAttribute(p, kMajTimer, cvi::ATTR_ENABLED, 0);
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, kMajTrouver, "", 262, 20);
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, kMajSite, "", 262, 200);
    cvi::SetCtrlAttribute(p, kMajSite, cvi::ATTR_TEXT_COLOR, 0x0000FF);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kMajDemarrer, "OK", 292, 120);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kMajAnnuler, "", 292, 260);
    for (int c : {kMajParcourir, kMajTimer, kMajDemarrer, kMajAnnuler, kMajSite})
        cvi::InstallCtrlCallback(p, c, "UpgradeAppareil");
}

} // namespace

void RegisterPanelMAJ()
{
    cvi::RegisterPanelResource(kPanelMAJ, BuildPanelMAJ);
    cvi::BindCtrlCallback("UpgradeAppareil", UpgradeAppareil);
}

// When loading fails, the result is returned without being stored, and FenPrinc keeps its old
// value.
int CreatePanelMAJ()
{
    RegisterPanelMAJ();
    const int p = cvi::LoadPanel(0, kPanelMAJ);
    if (p <= 0)
        return p;
    MajParts().FenPrinc[kPanelMAJ] = p;
    ChangeLanguePanelMAJ(p);
    int left = 0;
    const int width = LargeurTexte(Texte(TrouverMAJ));
    cvi::GetCtrlAttribute(p, kMajTrouver, cvi::ATTR_LEFT, left);
    // The text's box as wide as the text, with 2 px for a glyph's ink rounded past its advance.
    cvi::SetCtrlAttribute(p, kMajTrouver, cvi::ATTR_WIDTH, width + 2);
    // Replaces the position given at build time, because the width of the text before the link
    // depends on the language.
    cvi::SetCtrlAttribute(p, kMajSite, cvi::ATTR_LEFT, left + width + kMajSiteGap);
    cvi::SetCtrlVal(p, kMajFichier, MajParts().DernierFichier());
    cvi::SetCtrlVal(p, kMajChrono, std::string("00:00"));
    return p;
}

int UpgradeAppareil(int, int control, int event, void*, int, int)
{
    if (event == cvi::EVENT_TIMER_TICK && control == kMajTimer) {
        Tic();
        return 0;
    }
    if (event == cvi::EVENT_LEFT_CLICK && control == kMajSite) {
        MajParts().OpenUrl(MajParts().SupportUrl(LangueAppli));
        return 0;
    }
    if (event != cvi::EVENT_COMMIT)
        return 0;
    switch (control) {
    case kMajParcourir:
        ChoisirFichier();
        break;
    case kMajDemarrer:
        Demarrer();
        break;
    case kMajAnnuler:
        Annuler();
        break;
    default:
        break;
    }
    return 0;
}

} // namespace ostrana
