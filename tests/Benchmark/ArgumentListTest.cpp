#include "Benchmark/ArgumentList.h"

#include <gtest/gtest.h>

namespace vorel
{
namespace
{

using FWords = std::vector<std::string>;

TEST(ArgumentList, OptionTakesTheNextWordAndRemovesBoth)
{
    FArgumentList Words(FWords{"a", "--x", "-5", "b", "--x", "2"});
    EXPECT_EQ(Words.Option("--x"), "-5");
    EXPECT_EQ(Words.Remaining(), (FWords{"a", "b", "--x", "2"}));
    EXPECT_EQ(Words.Option("--x"), "2");
    EXPECT_EQ(Words.Option("--x"), std::nullopt);

    FArgumentList Last(FWords{"matches", "--x"});
    EXPECT_EQ(Last.Option("--x"), std::nullopt);
    EXPECT_EQ(Last.Remaining(), (FWords{"matches", "--x"})) << "a last word stays where it is";

    FArgumentList Exact(FWords{"--Quick", "--quick"});
    EXPECT_TRUE(Exact.Flag("--quick"));
    EXPECT_FALSE(Exact.Flag("--quick"));
    EXPECT_EQ(Exact.Remaining(), FWords{"--Quick"});
}

TEST(ArgumentList, NumbersUseTheInvariantFloatStyle)
{
    const struct
    {
        const char* Text;
        std::optional<double> Expected;
    } Cases[] = {
        {"16.67", 16.67},  {" 3 ", 3},      {"+2.5", 2.5},    {"-0.5", -0.5}, {"1e3", 1000}, {".5", 0.5},
        {"5.", 5},         {"1,000", {}},   {"1 000", {}},    {"0x10", {}},   {"", {}},      {"--5", {}},
        {"NaN", {}},       {"Infinity", {}}, {"inf", {}},     {"1e999", {}},  {"12abc", {}}, {"+-1", {}},
    };
    for (const auto& Case : Cases) EXPECT_EQ(FArgumentList::ParseNumber(Case.Text), Case.Expected) << Case.Text;

    constexpr FNumberRange Any{-1e9, 1e9};
    FArgumentList Words(FWords{"--a", "2.75", "--b", "junk", "--c", "-2.9"});
    EXPECT_EQ(Words.Number("--a", 1, Any), 2.75);
    EXPECT_EQ(Words.Number("--b", 1, Any), 1);
    EXPECT_EQ(Words.Integer("--c", 0, Any), -2);
    EXPECT_EQ(Words.Number("--missing", 9, Any), 9);
    EXPECT_TRUE(Words.Empty());
}

TEST(ArgumentList, ANumberOutsideItsRangeIsAUsageErrorNamingOptionAndRange)
{
    const struct
    {
        const char* Value;
        FNumberRange Range;
        bool bInteger;
        const char* Error; // null: accepted
    } Cases[] = {
        {"5", {1, 5}, true, nullptr},
        {"5.9", {1, 5}, true, nullptr}, // truncated first
        {"0.9", {1, 5}, true, "--x must be a whole number from 1 to 5, not 0.9"},
        {"6", {1, 5}, true, "--x must be a whole number from 1 to 5, not 6"},
        {" 2147483648 ", {1, 63536}, true, "--x must be a whole number from 1 to 63536, not 2147483648"},
        {"0", {0, 86400}, false, nullptr},
        {"1e308", {0, 86400}, false, "--x must be a number from 0 to 86400, not 1e308"},
        {"0", {0, 10, true}, false, "--x must be a number above 0 and at most 10, not 0"},
        {"0.001", {0, 10, true}, false, nullptr},
        {"junk", {1, 5}, true, nullptr}, // unparsable: the default, silently
    };
    for (const auto& Case : Cases)
    {
        FArgumentList Words(FWords{"--x", Case.Value});
        const auto Read = [&] {
            if (Case.bInteger) return static_cast<double>(Words.Integer("--x", 3, Case.Range));
            return Words.Number("--x", 3, Case.Range);
        };
        FArgumentList Peeked(FWords{"--x", Case.Value});
        if (!Case.Error)
        {
            EXPECT_NO_THROW(Read()) << Case.Value;
            EXPECT_NO_THROW(Case.bInteger ? Peeked.CheckInteger("--x", Case.Range) : Peeked.CheckNumber("--x", Case.Range));
            continue;
        }
        try
        {
            Read();
            ADD_FAILURE() << Case.Value << " was accepted";
        }
        catch (const FUsageError& Error)
        {
            EXPECT_STREQ(Error.what(), Case.Error);
        }
        EXPECT_THROW(Case.bInteger ? Peeked.CheckInteger("--x", Case.Range) : Peeked.CheckNumber("--x", Case.Range),
                     FUsageError);
        EXPECT_EQ(Peeked.Remaining().size(), 2u) << "a check takes nothing";
    }
}

} // namespace
} // namespace vorel
