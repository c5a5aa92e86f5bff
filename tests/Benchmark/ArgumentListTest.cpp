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

    FArgumentList Words(FWords{"--a", "2.75", "--b", "junk", "--c", "-2.9"});
    EXPECT_EQ(Words.Number("--a", 1), 2.75);
    EXPECT_EQ(Words.Number("--b", 1), 1);
    EXPECT_EQ(Words.Integer("--c", 0), -2);
    EXPECT_EQ(Words.Number("--missing", 9), 9);
    EXPECT_TRUE(Words.Empty());
}

} // namespace
} // namespace vorel
