#include "Benchmark/Probes/Wire.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vorel
{
namespace
{

TEST(Wire, ParseEndPointReadsPortsLiteralsAndNames)
{
    const struct
    {
        const char* Text;
        const char* Expected;
    } Cases[] = {
        {"9000", "127.0.0.1:9000"},
        {" +42 ", "127.0.0.1:42"},
        {"0", "127.0.0.1:0"},
        {"192.168.1.20", "192.168.1.20:7788"},
        {"192.168.1.20:5000", "192.168.1.20:5000"},
        {"192.168.1.20:0", "192.168.1.20:7788"},
        {"::1", "[::1]:7788"},
        {"[::1]", "[::1]:7788"},
        {"[fe80::1]:6000", "[fe80::1]:6000"},
        {"localhost", "127.0.0.1:7788"},
        {"localhost:6100", "127.0.0.1:6100"},
        {"localhost:notaport", "127.0.0.1:7788"},
        {"127.0.0.5:http", "127.0.0.5:7788"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(Wire::ToString(Wire::ParseEndPoint(Case.Text, 7788)), Case.Expected) << Case.Text;
}

TEST(Wire, ParseEndPointRefusesPortsOutOfRange)
{
    for (const char* Text : {"70000", "-1", "10.0.0.1:65536", "localhost:99999"})
        EXPECT_THROW(Wire::ParseEndPoint(Text, 7788), std::invalid_argument) << Text;
}

} // namespace
} // namespace vorel
