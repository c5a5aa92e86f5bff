#include "Benchmark/Probes/Wire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorel
{
namespace
{

std::string WireTestHex(std::span<const uint8_t> Bytes)
{
    static const char* Digits = "0123456789abcdef";
    std::string Text;
    for (const uint8_t B : Bytes) Text += {Digits[B >> 4], Digits[B & 15]};
    return Text;
}

std::vector<uint8_t> WireTestBytes(const std::string& Hex)
{
    std::vector<uint8_t> Bytes;
    for (size_t I = 0; I + 1 < Hex.size(); I += 2) Bytes.push_back(static_cast<uint8_t>(std::stoi(Hex.substr(I, 2), nullptr, 16)));
    return Bytes;
}

TEST(Wire, WriteLaysOutTheHeaderLittleEndianWithTheMonotonicClock)
{
    std::vector<uint8_t> Buffer(21, 0xee);
    const int64_t Before = Wire::NowNanoseconds();
    Wire::Write(Buffer, EProbeKind::EchoRequest, 3, 7);
    const int64_t After = Wire::NowNanoseconds();
    // "VRLB", kind 1, id 3, sequence 7, then the clock lowest byte first.
    EXPECT_EQ(WireTestHex(std::span(Buffer).first(13)), "56524c4201" "03000000" "07000000");
    int64_t Stamp = 0;
    for (int I = 7; I >= 0; --I) Stamp = Stamp << 8 | Buffer[13 + static_cast<size_t>(I)];
    EXPECT_GE(Stamp, Before);
    EXPECT_LE(Stamp, After);

    FProbeHeader Header;
    ASSERT_TRUE(Wire::TryRead(Buffer, Header));
    EXPECT_EQ(Header, (FProbeHeader{1, 3, 7, Stamp}));
}

TEST(Wire, WriteTouchesOnlyTheHeaderAndRefusesAShortBuffer)
{
    std::vector<uint8_t> Buffer(400, 0);
    Wire::Write(Buffer, 2, 0xffffffffu, 0x01020304u);
    EXPECT_EQ(WireTestHex(std::span(Buffer).subspan(4, 9)), "02" "ffffffff" "04030201");
    EXPECT_TRUE(std::all_of(Buffer.begin() + 21, Buffer.end(), [](uint8_t B) { return B == 0; }));

    std::vector<uint8_t> Short(20, 0);
    EXPECT_THROW(Wire::Write(Short, 1, 0, 0), std::out_of_range);
}

TEST(Wire, TryReadAcceptsAnyKindOfAWholeHeaderAndNothingElse)
{
    const std::string Golden = "56524c42" "c8" "05000000" "ffffffff" "0807060504030201";
    const struct
    {
        std::string Hex;
        bool bAccepted;
        FProbeHeader Header;
    } Cases[] = {
        {Golden, true, {200, 5, 0xffffffffu, 0x0102030405060708}},
        {Golden + std::string(2 * 1379, '7'), true, {200, 5, 0xffffffffu, 0x0102030405060708}}, // 1400 bytes
        {Golden.substr(0, 40), false, {}},                                                      // 20 bytes
        {"56524c43" + Golden.substr(8), false, {}},                                             // "VRLC"
        {"", false, {}},
    };
    for (const auto& Case : Cases)
    {
        FProbeHeader Header{9, 9, 9, 9};
        EXPECT_EQ(Wire::TryRead(WireTestBytes(Case.Hex), Header), Case.bAccepted) << Case.Hex.size() / 2;
        EXPECT_EQ(Header, Case.Header) << Case.Hex.size() / 2;
    }
}

TEST(Wire, MillisecondsSinceTruncatesToWholeHundredNanoseconds)
{
    const double Ms = Wire::MillisecondsSince(Wire::NowNanoseconds() - 12'345'678); // 12.345678 ms ago
    EXPECT_GE(Ms, 12.3456);
    EXPECT_LT(Ms, 1000.0);
    EXPECT_DOUBLE_EQ(Ms * 10'000, std::round(Ms * 10'000));
}

TEST(Wire, ParseEndPointReadsPortsLiteralsAndNames)
{
    const struct
    {
        const char* Text;
        int32_t DefaultPort;
        const char* Expected;
    } Cases[] = {
        {"7788", 3479, "127.0.0.1:7788"}, // a bare number is a loopback port
        {" +42 ", 7788, "127.0.0.1:42"},
        {"0", 7788, "127.0.0.1:0"},
        {"10.0.0.5", 7788, "10.0.0.5:7788"}, // no port: the default
        {"10.0.0.5:0", 7788, "10.0.0.5:7788"}, // a literal's port 0: the default
        {"10.0.0.5:9000", 7788, "10.0.0.5:9000"},
        {"::1", 7788, "[::1]:7788"},
        {"[::1]", 3478, "[::1]:3478"},
        {"[::1]:9000", 7788, "[::1]:9000"},
        {"[fe80::1]:0", 7788, "[fe80::1]:7788"},
        {"localhost", 7788, "127.0.0.1:7788"},
        {"localhost:9000", 7788, "127.0.0.1:9000"},
        {"localhost:notaport", 7788, "127.0.0.1:7788"}, // a port that is no number: the default
        {"localhost:0", 7788, "127.0.0.1:0"},           // a name's port 0 stays 0
        {"127.0.0.5:http", 7788, "127.0.0.5:7788"},     // not a literal, so a name that is an address
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(Wire::ParseEndPoint(Case.Text, Case.DefaultPort).ToString(), Case.Expected) << Case.Text;
}

TEST(Wire, ParseEndPointRefusesPortsOutOfRangeAndNamesThatDoNotResolve)
{
    for (const char* Text : {"70000", "-1", "10.0.0.1:65536", "[::1]:-5", "localhost:99999"})
        EXPECT_THROW(Wire::ParseEndPoint(Text, 7788), std::out_of_range) << Text;
    try
    {
        Wire::ParseEndPoint("10.0.0.1:99999", 7788);
        ADD_FAILURE();
    }
    catch (const std::out_of_range& Error)
    {
        EXPECT_STREQ(Error.what(), "'10.0.0.1:99999': port 99999 is outside 0 to 65535");
    }
    EXPECT_THROW(Wire::ParseEndPoint("no-such-host.invalid:7788", 7788), std::runtime_error);
}

TEST(Wire, PickAddressTakesTheFirstIPv4AddressElseTheFirst)
{
    const FIpEndpoint V6a = FIpEndpoint::V6({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 0);
    const FIpEndpoint V6b = FIpEndpoint::V6({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}, 0);
    const FIpEndpoint V4a = FIpEndpoint::V4(192, 0, 2, 1, 0);
    const FIpEndpoint V4b = FIpEndpoint::V4(192, 0, 2, 2, 0);
    const struct
    {
        std::vector<FIpEndpoint> Answer;
        FIpEndpoint Expected;
    } Cases[] = {
        {{V6a, V4a, V4b}, V4a},
        {{V4b, V6a, V4a}, V4b},
        {{V6a, V6b}, V6a},
        {{V6b}, V6b},
    };
    for (const auto& Case : Cases) EXPECT_EQ(Wire::PickAddress(Case.Answer), Case.Expected) << Case.Expected.ToString();
}

} // namespace
} // namespace vorel
