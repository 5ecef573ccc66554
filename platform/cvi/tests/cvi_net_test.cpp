#include "platform/cvi_net.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

TEST(CviUdp, DatagramsOnLoopbackWithTimeOutAndCut)
{
    cvi::UDPChannel a = -1, b = -1;
    ASSERT_EQ(cvi::CreateUDPChannel(0, &a), 0);
    ASSERT_EQ(cvi::CreateUDPChannel(0, &b), 0);
    const unsigned portB = cvi::UDPLocalPort(b);
    ASSERT_GT(portB, 0u);

    const std::string text("\0vexora\x01+,", 11);
    EXPECT_EQ(cvi::UDPWrite(a, portB, "127.0.0.1", text.data(), text.size()), int(text.size()));
    char buffer[64] = {};
    unsigned from = 0;
    std::string address;
    ASSERT_EQ(cvi::UDPRead(b, buffer, sizeof buffer, 1000, &from, &address), int(text.size()));
    EXPECT_EQ(std::string(buffer, text.size()), text);
    EXPECT_EQ(from, cvi::UDPLocalPort(a));
    EXPECT_EQ(address, "127.0.0.1");

    // A longer datagram is cut to the buffer; nothing of it is left for the next read.
    const std::string big(500, 'x');
    cvi::UDPWrite(a, portB, "127.0.0.1", big.data(), big.size());
    EXPECT_EQ(cvi::UDPRead(b, buffer, 10, 1000), 10);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(cvi::UDPRead(b, buffer, sizeof buffer, 60), 0) << "nothing came";
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(55));

    EXPECT_LT(cvi::UDPWrite(a, portB, "not an address", "x", 1), 0);
    EXPECT_LT(cvi::UDPWrite(a, 0, "127.0.0.1", "x", 1), 0);
    EXPECT_EQ(cvi::DisposeUDPChannel(a), 0);
    EXPECT_EQ(cvi::DisposeUDPChannel(b), 0);
    EXPECT_LT(cvi::UDPRead(-1, buffer, sizeof buffer, 0), 0);
}

TEST(CviNet, HostAddressesAndPingAreReplaceable)
{
    const auto previous = cvi::SetHostAddressProvider([](std::vector<std::string>& a) {
        a = {"192.168.1.20", "10.0.0.1"};
        return true;
    });
    std::vector<std::string> list;
    ASSERT_TRUE(cvi::GetAllTCPHostAddresses(list));
    EXPECT_EQ(list, (std::vector<std::string>{"192.168.1.20", "10.0.0.1"}));
    cvi::SetHostAddressProvider(previous);
    // The system's list holds the loopback interface too (a PC's own interface, where a
    // simulated box answers), after the outside interfaces.
    ASSERT_TRUE(cvi::GetAllTCPHostAddresses(list));
    const auto loopback = std::find(list.begin(), list.end(), "127.0.0.1");
    EXPECT_NE(loopback, list.end());
    for (auto a = loopback; a != list.end(); ++a)
        EXPECT_EQ(a->rfind("127.", 0), 0u) << *a << " listed after loopback";

    cvi::SetPinger([](const std::string& a, int) { return a == "127.0.0.1"; });
    EXPECT_TRUE(cvi::Ping("127.0.0.1", 100));
    EXPECT_FALSE(cvi::Ping("127.0.0.2", 100));
    cvi::SetPinger(nullptr);
    // The system's ping: an answer from loopback where ICMP sockets are allowed, else none;
    // a malformed address never answers.
    EXPECT_FALSE(cvi::SystemPing("300.1.1.1", 50));
    cvi::SystemPing("127.0.0.1", 100);
}

} // namespace
