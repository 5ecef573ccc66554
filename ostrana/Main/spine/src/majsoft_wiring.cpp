/*
 * Gives the firmware upgrade panel its access to the program through the MajParts callbacks. They
 * reach the link, the settings, the windows to close and the connection panel when called, so the
 * upgrade sees the session and model of that moment. The last step puts the panel's opening into
 * the scope menus' hooks, which the recorder's menu also uses.
 */
#include "ostrana/majsoft_wiring.h"

#include "ostrana/aide.h"
#include "ostrana/config_scope.h"
#include "ostrana/majsoft.h"
#include "ostrana/menu_scope_parts.h"
#include "ostrana/panels.h"
#include "ostrana/setup_files.h"
#include "ostrana/startup.h"
#include "platform/cvi_panel.h"

#include <cstring>
#include <string>

namespace ostrana {

void InstallFirmwareUpgrade()
{
    MajSoftParts& p = MajParts();
    p.session = [] { return Link.session; };
    p.CloseComm = [] { Link.CloseComm(Link.session, 1); };
    p.CloseCommHTTP = [] {
        // A zero HTTP session is not closed, but CnxHttp is cleared in both cases.
        if (Link.HTTP_session)
            Link.CloseCommHTTP(Link.HTTP_session);
        Link.CnxHttp = 0;
    };
    p.DialUSB = [] { return Link.DialUSB != 0; };
    p.DialWiFi = [] { return Link.DialWiFi != 0; };
    p.VersionLogiciel = [] { return Setup.VersionLogiciel; };
    // strnlen stops at the field's size, so a field filled to its last byte without a terminator
    // is still read within bounds.
    p.Modele = [] { return std::string(Setup.Modele, strnlen(Setup.Modele, sizeof Setup.Modele)); };
    p.ModeAppareil = [] { return int(data[ModeAppareil]); };
    p.DernierFichier = [] { return std::string(Setup.RepMAJ, strnlen(Setup.RepMAJ, sizeof Setup.RepMAJ)); };
    p.SauverDernierFichier = [](const std::string& path) {
        // string::copy writes no terminator. Clearing the field and copying at most its size less
        // one leaves a final zero, and a longer path is cut.
        std::memset(Setup.RepMAJ, 0, sizeof Setup.RepMAJ);
        path.copy(Setup.RepMAJ, sizeof Setup.RepMAJ - 1);
    };
    p.SauverSetupAveugle = [] { SauverSetupAveugle(FichierConfigCourant); };
    p.FermerAffichageTrace = [](int mode) { Parts().FermerAffichageTrace(mode); };
    p.ClosePanelZoomS = [] { Parts().ClosePanelZoomS(); };
    p.ClosePanelZoomR = [] { Parts().ClosePanelZoomR(); };
    p.DiscardMainWindow = [] { FermerFenetrePrincipale(); };
    p.AffichePanelCom = [] { Parts().AffichePanelCom(); };
    p.ConnecterAppareil = [] { Parts().ConnecterAppareil(); };
    p.SupportUrl = [](int langue) { return UrlSupport(LireAdressesWeb(LinkSettingsPath()).support, langue); };
    p.OpenUrl = [](const std::string& url) { OuvrirUrl(url); };
    p.FenPrinc = FenPrinc;
    MenuParts().CreatePanelMAJ = [] {
        const int panel = CreatePanelMAJ();
        if (panel > 0) {
            cvi::PlacePanelBesideShown(panel);
            cvi::InstallPopup(panel);
        }
    };
}

} // namespace ostrana
