#include "Core/InvariantNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorel
{
namespace
{

TEST(FInvariantNumber, ParseInt32)
{
    struct FCase
    {
        const char* Text;
        std::optional<int32_t> Expected;
    };
    const FCase Cases[] = {
        {"0", 0},          {"-0", 0},       {"+12", 12},        {" \t\r\n\v\f42 ", 42}, {"-2147483648", INT32_MIN},
        {"2147483647", INT32_MAX}, {"2147483648", std::nullopt}, {"", std::nullopt}, {"  ", std::nullopt},
        {"+", std::nullopt}, {"-", std::nullopt}, {"+-1", std::nullopt}, {"--1", std::nullopt},
        {"- 1", std::nullopt}, {"1 2", std::nullopt}, {"1.0", std::nullopt}, {"1e3", std::nullopt},
        {"1,000", std::nullopt}, {"0x1F", std::nullopt}, {"007", 7},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(FInvariantNumber::ParseInt32(Case.Text), Case.Expected) << Case.Text;
}

TEST(FInvariantNumber, ParseDouble)
{
    struct FCase
    {
        const char* Text;
        bool bThousands;
        std::optional<double> Expected;
    };
    const FCase Cases[] = {
        {"2.5", false, 2.5},          {" -1.5e2 ", false, -150.0},   {"+.5", false, 0.5},
        {"5.", false, 5.0},           {"1E-2", false, 0.01},         {"2,5", false, std::nullopt},
        {"1,000.5", true, 1000.5},    {"1,000.5", false, std::nullopt}, {"1,2,3", true, 123.0},
        {",5", true, std::nullopt},   {"1.000,5", true, std::nullopt},  {"1e1,0", true, std::nullopt},
        {"-1,000", true, -1000.0},    {"inf", false, std::nullopt},  {"nan(1)", false, std::nullopt},
        {"0x10", false, std::nullopt}, {"1e", false, std::nullopt},  {"e5", false, std::nullopt},
        {".", false, std::nullopt},   {"+-1", false, std::nullopt},  {"1 .5", false, std::nullopt},
        {"1e400", false, std::numeric_limits<double>::infinity()}, {"-1e400", false, -std::numeric_limits<double>::infinity()},
        {"1e-400", false, 0.0},
    };
    for (const FCase& Case : Cases)
        EXPECT_EQ(FInvariantNumber::ParseDouble(Case.Text, Case.bThousands), Case.Expected) << Case.Text;
    EXPECT_EQ(FInvariantNumber::ParseDouble(" INFINITY"), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(*FInvariantNumber::ParseDouble("NaN")));
}

TEST(FInvariantNumber, ParseFloatRoundsOnceAndSaturates)
{
    // A value whose float rounding differs from rounding through a double.
    EXPECT_EQ(FInvariantNumber::ParseFloat("1.00000005960464477539062500000000001"), 1.00000012f);
    EXPECT_EQ(FInvariantNumber::ParseFloat("0.1"), 0.1f);
    EXPECT_EQ(FInvariantNumber::ParseFloat("1e39"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(FInvariantNumber::ParseFloat("-1e39"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(FInvariantNumber::ParseFloat("1e-50"), 0.0f);
    EXPECT_TRUE(std::signbit(*FInvariantNumber::ParseFloat("-1e-50")));
    EXPECT_EQ(FInvariantNumber::ParseFloat("1,500", true), 1500.0f);
}

} // namespace
} // namespace vorel
