// The layout check over the DSO module's windows in each language: the "DSO Settings" dialog
// with each maker's page below it in each connection mode the maker offers, and every maker's
// page on its own (connected, so that every field shows).
#include "dso_settings_dlg.h"
#include "dso_ui_fixture.h"
#include "layout_check.h"

#include "agilent_page.h"
#include "bkprecision_page.h"
#include "lecroy_page.h"
#include "owon_page.h"
#include "picoscope_page.h"
#include "rigol_page.h"
#include "tektronix_page.h"
#include "tessaro_page.h"

#include <QApplication>
#include <QRadioButton>

#include <functional>
#include <memory>
#include <string>

using namespace dso;

namespace {

// Runs each layout test once per language; the test parameter is the language number that is
// handed to the windows.
class DsoLayoutTest : public DsoUiTest, public ::testing::WithParamInterface<int> {
protected:
    // Adds the language to the window's name, so that a failed check tells which run it came from:
    // 1 gives zh-Hans, 2 zh-Hant, and any other value en.
    std::string Name(const std::string& window) const
    {
        return window + (GetParam() == 1 ? " [zh-Hans]" : GetParam() == 2 ? " [zh-Hant]" : " [en]");
    }
};

TEST_P(DsoLayoutTest, TheSettingsDialogWithEachMakersPageInEachConnectionMode)
{
    // Set before the dialog is built, so that its texts are created in this language.
    Oscilloscopeparamdata().m_nLanguage = GetParam();
    CDsoSettingsDlg dlg;
    dlg.show();
    QApplication::processEvents();
    for (int i = 0; i < dlg.BrandList()->count(); ++i) {
        const QString maker = dlg.BrandList()->itemText(i);
        Choose(dlg.BrandList(), maker);
        for (QRadioButton* mode : {dlg.UsbRadio(), dlg.TcpIpRadio(), dlg.AutoRadio()}) {
            // Asked afresh for each button, because the maker just chosen decides which modes are
            // offered; BK Precision, for one, leaves only USB.
            if (!mode->isEnabled())
                continue;
            mode->click();
            // Pending layout events have to run before measuring, or the check would see the
            // previous arrangement.
            QApplication::processEvents();
            velmora_test::ExpectWholeLayout(dlg, Name("DSO Settings, " + maker.toStdString() + ", " + mode->text().toStdString()));
        }
    }
}

TEST_P(DsoLayoutTest, EveryMakersPageOnItsOwn)
{
    const int language = GetParam();
    // The functions delay building: each page is created only when its turn comes and destroyed
    // before the next. They capture language by reference, which holds because they are called
    // within this test.
    const std::pair<const char*, std::function<std::unique_ptr<CDsoPage>()>> pages[] = {
        {"Tektronix page", [&] { return ShowPage<CTektronixPage>(true, false, language); }},
        {"Tessaro page", [&] { return ShowPage<CTessaroPage>(true, false, language); }},
        {"PicoScope page", [&] { return ShowPage<CPicoScopePage>(true, false, language); }},
        {"Agilent page", [&] { return ShowPage<CAgilentPage>(true, false, language); }},
        {"Owon page", [&] { return ShowPage<COwonPage>(true, false, language); }},
        {"BK Precision page", [&] { return ShowPage<CBKPrecisionPage>(true, false, language); }},
        {"Rigol page", [&] { return ShowPage<CRigolPage>(true, false, language); }},
        {"LeCroy page", [&] { return ShowPage<CLeCroyPage>(true, false, language); }},
    };
    for (const auto& [name, make] : pages) {
        std::unique_ptr<CDsoPage> page = make();
        velmora_test::ExpectWholeLayout(*page, Name(name));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, DsoLayoutTest, ::testing::Values(0, 1, 2));

}  // namespace
