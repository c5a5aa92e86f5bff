#include "Core/Log.h"

#include <gtest/gtest.h>

namespace vorel
{
namespace
{

void SayOnce() { Log::OncePerCallSite("once per site"); }

TEST(Log, OncePerCallSiteAndKey)
{
    FLogCapture Capture;
    SayOnce();
    SayOnce();
    Log::OncePerKey("LogTest|A", "key A");
    Log::OncePerKey("LogTest|A", "key A");
    Log::OncePerKey("LogTest|B", "key B");
    EXPECT_EQ(Capture.CountOf("once per site"), 1u);
    EXPECT_EQ(Capture.CountOf("key A"), 1u);
    EXPECT_EQ(Capture.CountOf("key B"), 1u);
}

std::string LogTestCallSiteHere() { return Log::CallSite(); }

TEST(Log, CallSiteNamesFileLineAndFunction)
{
    const std::string Site = LogTestCallSiteHere();
    EXPECT_EQ(Site, "LogTest.cpp:25 (LogTestCallSiteHere)");

    const std::pair<std::string_view, std::string_view> Cases[] = {
        {"void vorel::UNetConnection::ReceivedRawPacket(vorel::FReceivedPacketView&)", "ReceivedRawPacket"},
        {"bool vorel::UControlChannel::ReceivedMessage(vorel::FInBunch&, uint8_t)", "ReceivedMessage"},
        {"vorel::UNetConnection::ReceivedAck(int32_t)::<lambda(int32_t, int32_t)>", "ReceivedAck"},
        {"int main()", "main"},
        {"std::string vorel::(anonymous namespace)::LogTestCallSiteHere()", "LogTestCallSiteHere"},
        {"void (anonymous namespace)::Tick(float)", "Tick"},
        {"Plain", "Plain"},
    };
    for (const auto& [Signature, Bare] : Cases) EXPECT_EQ(Log::BareFunctionName(Signature), Bare) << Signature;
}

} // namespace
} // namespace vorel
