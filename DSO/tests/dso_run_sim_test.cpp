// The simulated scopes "./run.sh dso" starts (dso-sim: dsosim::RunProfiles) against the module
// as the program loads it: the VISA library staged beside the program under every name the
// drivers load, and each maker's page connecting in every connection mode it offers, the
// default one (USB) first. A connect that reaches another maker's scope is refused.
#include "scope_fixture.h"

#include "bkprecision_dso.h"
#include "dso_dispatch.h"

#include <memory>
#include <string>
#include <vector>

using namespace dso;
using namespace dsotest;

namespace {

class RunSimTest : public ScopeFixture {
protected:
    void SetUp() override
    {
        SetUpFolder("", "[TDS 1002]\nSamplingType=1\nPinCount=2\n[254 2B]\nSamplingType=1\nPinCount=2\n"
                        "[DSO 6012A]\nSamplingType=0\nPinCount=2\n");
        for (const char* library : {"visa32", kBKVisaName, kAgilentVisaName})
            fs::copy_file(VISA_SHIM_LIBRARY, m_dir / (std::string(library) + ".so"));
    }
    // The instruments of the run, their resources in the remap.
    void StartRun(const std::vector<dsosim::MakerProfile>& profiles)
    {
        std::ofstream(m_dir / "remap") << "timeout-scale = " << kTimeoutScale << "\n";
        for (const dsosim::MakerProfile& p : profiles) {
            m_sims.push_back(std::make_unique<dsosim::CDsoSim>(p));
            ASSERT_TRUE(m_sims.back()->Start());
            if (dsosim::IsLan(p)) {
                ASSERT_TRUE(m_sims.back()->StartLan());
            }
            ASSERT_TRUE(m_sims.back()->WriteRemap((m_dir / "remap").string()));
        }
    }
    // Connects as the dialog's Connect does with the page's choices; the model text, or
    // "<refused>" with the message boxes shown.
    std::string Connect(int brand, int mode, bool gpibToUsb = false, uint32_t ip = 0)
    {
        CDsoSettings& s = Oscilloscopeparamdata();
        s.m_nBrand = brand;
        s.m_nConnectMode = mode;
        s.m_bGpibToUsb = gpibToUsb;
        s.m_nIPAddress = ip;
        m_boxes.clear();
        const DsoFunctionTable& t = DsoModule()->functions;
        if (t.ConnectScope(0) != 1 || !t.IsScopeConnected())
            return "<refused>";
        const std::string model = s.m_strModel;
        t.CloseScope();
        return model;
    }

    std::vector<std::unique_ptr<dsosim::CDsoSim>> m_sims;
};

TEST_F(RunSimTest, EveryMakersPageConnectsInEveryModeItOffers)
{
    StartRun(dsosim::RunProfiles({}));
    const struct Case {
        const char* what;
        int brand, mode;
        bool gpibToUsb;
        uint32_t ip;
        const char* model;
    } cases[] = {
        {"Tektronix, USB (the default)", kTektronix, 0, false, 0, "TDS 1002"},
        {"Tektronix, TCP/IP", kTektronix, 1, false, Ip(127, 0, 0, 1), "TDS 1002"},
        {"Tektronix, AUTO", kTektronix, 2, false, 0, "TDS 1002"},
        {"BK Precision, USB", kBKPrecision, 0, false, 0, "2542B"},
        // Choosing Agilent checks the GPIB-to-USB box; its two modes search the same board.
        {"Agilent, USB", kAgilent, 0, true, 0, "DSO6012A"},
        {"Agilent, AUTO", kAgilent, 2, true, 0, "DSO6012A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Connect(c.brand, c.mode, c.gpibToUsb, c.ip), c.model) << c.what;
        EXPECT_EQ(m_boxes, std::vector<std::string>{kConnected}) << c.what;
    }
}

// With the BK Precision the only USB scope every VISA library reaches, the Tektronix over USB
// finds it, and its identity names no model: the connect says it failed.
TEST_F(RunSimTest, ATektronixConnectThatReachesAnotherMakersScopeSaysItFailed)
{
    StartRun({dsosim::Profile("bkprecision")});
    EXPECT_EQ(Connect(kTektronix, 0), "<refused>");
    EXPECT_EQ(m_boxes, (std::vector<std::string>{kConnected, kModelIncorrect}));
    EXPECT_EQ(Connect(kBKPrecision, 0), "2542B");
}

}  // namespace
