// USB instruments found as a VISA library finds them, on a fake bus with an instrument, a
// keyboard and a memory stick: the USBTMC interface alone is listed, under the name VISA
// gives it, opened and claimed; the other devices are never opened or claimed, whatever the
// search. GPIB has no backend: its searches and opens find nothing.
#include <gtest/gtest.h>

#include "fake_usb_bus.h"

#include "platform/visa_io.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace plat::visa;

namespace {

class VisaUsbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv(kRemapVariable);
        m_scope = &m_bus.AddUsbtmc(0xF4EC, 0xEE3A, "BK0042");
        m_keyboard = &m_bus.AddHid(0x046D, 0xC31C, "KB7");
        m_stick = &m_bus.AddMassStorage(0x0781, 0x5567, "4C530001");
        SetUsbBus(&m_bus);
        ASSERT_EQ(OpenDefaultRM(&m_rm), VI_SUCCESS);
    }
    void TearDown() override
    {
        Close(m_rm);
        SetUsbBus(nullptr);
    }
    // Every name a search lists, or its failure code.
    std::vector<std::string> Find(const std::string& expr, ViStatus* status = nullptr)
    {
        ViFindList list = 0;
        ViUInt32 count = 0;
        char desc[VI_FIND_BUFLEN] = {};
        const ViStatus s = FindRsrc(m_rm, expr.c_str(), &list, &count, desc);
        if (status)
            *status = s;
        std::vector<std::string> names;
        if (s != VI_SUCCESS)
            return names;
        names.push_back(desc);
        while (FindNext(list, desc) == VI_SUCCESS)
            names.push_back(desc);
        EXPECT_EQ(names.size(), count) << expr;
        Close(list);
        return names;
    }
    void ExpectOthersUntouched()
    {
        for (const visafake::FakeUsbDevice* d : {m_keyboard, m_stick}) {
            EXPECT_EQ(d->opens, 0) << d->serial;
            EXPECT_TRUE(d->claims.empty()) << d->serial;
            EXPECT_EQ(d->transfers, 0) << d->serial;
        }
    }

    visafake::FakeUsbBus m_bus;
    visafake::FakeUsbDevice* m_scope = nullptr;
    visafake::FakeUsbDevice* m_keyboard = nullptr;
    visafake::FakeUsbDevice* m_stick = nullptr;
    ViSession m_rm = 0;
};

const std::string kScope = "USB0::0xF4EC::0xEE3A::BK0042::INSTR";

TEST_F(VisaUsbTest, SearchesListOnlyTheUsbtmcInterfaceUnderItsVisaName)
{
    const struct {
        const char* expr;
        std::vector<std::string> names;
    } cases[] = {
        {"USB?*INSTR", {kScope}},
        {"USB0::?*INSTR", {kScope}},
        {"USB?*", {kScope}},
        {"?*INSTR", {kScope}},
        {"?*", {kScope}},
        {"USB?*INSTR{VI_ATTR_MANF_ID == 0xF4EC && VI_ATTR_MODEL_CODE == 0xEE3A}", {kScope}},
        {"USB?*INSTR{VI_ATTR_MANF_ID == 0x0781}", {}},
        {"USB?*RAW", {}},
        {"USB1::?*INSTR", {}},
        {"GPIB?*INSTR", {}},
        {"GPIB0::7::INSTR", {}},
        {"TCPIP?*", {}},
    };
    for (const auto& c : cases) {
        ViStatus status = VI_SUCCESS;
        EXPECT_EQ(Find(c.expr, &status), c.names) << c.expr;
        EXPECT_EQ(status, c.names.empty() ? VI_ERROR_RSRC_NFOUND : VI_SUCCESS) << c.expr;
    }
    EXPECT_TRUE(m_scope->claims.empty()) << "a search only reads the serial number";
    EXPECT_EQ(m_scope->openNow, 0);
    ExpectOthersUntouched();
}

TEST_F(VisaUsbTest, TheFoundInstrumentOpensOverUsbtmcAndNothingElseIsOpened)
{
    // What Rigol's "USB?*" search finds is what its driver opens.
    const std::vector<std::string> found = Find("USB?*");
    ASSERT_EQ(found, std::vector<std::string>{kScope});
    ViSession vi = 0;
    ASSERT_EQ(Open(m_rm, found[0].c_str(), VI_NO_LOCK, 5000, &vi), VI_SUCCESS);
    EXPECT_EQ(m_scope->claims, std::vector<uint8_t>{0});
    ASSERT_EQ(SetAttribute(vi, VI_ATTR_TMO_VALUE, 200), VI_SUCCESS);

    m_scope->replies.push_back("BK PRECISION;2542B;BK0042;1.0\n");
    ASSERT_EQ(WriteText(vi, "*IDN?"), VI_SUCCESS);
    std::string reply;
    EXPECT_EQ(ReadLine(vi, reply), VI_SUCCESS);
    EXPECT_EQ(reply, "BK PRECISION;2542B;BK0042;1.0");
    EXPECT_EQ(m_scope->received, "*IDN?\n");
    // The message: DEV_DEP_MSG_OUT, its tag and the tag's inverse, the length, end of message,
    // the text padded to a multiple of four; then a request for the reply.
    ASSERT_GE(m_scope->messagesOut.size(), 2u);
    const std::vector<uint8_t>& out = m_scope->messagesOut[0];
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 12),
              (std::vector<uint8_t>{1, out[1], uint8_t(~out[1]), 0, 6, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(out.size(), 20u);
    EXPECT_EQ(m_scope->messagesOut[1][0], 2);
    EXPECT_NE(m_scope->messagesOut[1][1], out[1]) << "each transfer has a tag of its own";
    // No reply: the read times out.
    EXPECT_EQ(ReadLine(vi, reply), VI_ERROR_TMO);
    EXPECT_EQ(Close(vi), VI_SUCCESS);
    EXPECT_EQ(m_scope->openNow, 0) << "closing the session closes the device";

    // Names of the other devices, even well formed, open nothing.
    for (const char* name : {"USB0::0x046D::0xC31C::KB7::INSTR", "USB0::0x0781::0x5567::4C530001::INSTR",
                             "USB0::0x0781::0x5567::4C530001::0::INSTR", "USB0::0xF4EC::0xEE3A::OTHER::INSTR",
                             "USB0::0xF4EC::0xEE3A::BK0042::1::INSTR", "GPIB0::7::INSTR"}) {
        ViSession none = 0;
        EXPECT_EQ(Open(m_rm, name, VI_NO_LOCK, 5000, &none), VI_ERROR_RSRC_NFOUND) << name;
    }
    ExpectOthersUntouched();
    EXPECT_EQ(m_scope->claims, std::vector<uint8_t>{0});
}

// A device that is a keyboard and an instrument at once: its USBTMC interface, the second,
// is named with its number, and only that interface is ever claimed.
TEST_F(VisaUsbTest, ACompositeDeviceNamesItsUsbtmcInterfaceAndOnlyThatIsClaimed)
{
    visafake::FakeUsbDevice& both =
        m_bus.Add(0x0AAD, 0x01D6, "CMP9", {{0, 3, 1, 1, {{0x81, 3}}},
                                          {1, kUsbtmcClass, kUsbtmcSubclass, 0, {{0x82, 2}, {0x03, 2}}}});
    const std::string name = "USB0::0x0AAD::0x01D6::CMP9::1::INSTR";
    EXPECT_EQ(Find("USB?*INSTR{VI_ATTR_MANF_ID == 0x0AAD}"), std::vector<std::string>{name});
    ViSession vi = 0;
    ASSERT_EQ(Open(m_rm, name.c_str(), VI_NO_LOCK, 5000, &vi), VI_SUCCESS);
    EXPECT_EQ(both.claims, std::vector<uint8_t>{1});
    ASSERT_EQ(WriteText(vi, "*RST"), VI_SUCCESS);
    EXPECT_EQ(both.received, "*RST\n");
    ASSERT_FALSE(both.messagesOut.empty());
    Close(vi);
    // Without the number the first USBTMC interface is meant; interface 0 is not one.
    ASSERT_EQ(Open(m_rm, "USB::0x0AAD::0x01D6::CMP9", VI_NO_LOCK, 5000, &vi), VI_SUCCESS);
    Close(vi);
    ViSession none = 0;
    EXPECT_EQ(Open(m_rm, "USB0::0x0AAD::0x01D6::CMP9::0::INSTR", VI_NO_LOCK, 5000, &none), VI_ERROR_RSRC_NFOUND);
    EXPECT_EQ(both.claims, (std::vector<uint8_t>{1, 1}));
    ExpectOthersUntouched();
}

} // namespace
