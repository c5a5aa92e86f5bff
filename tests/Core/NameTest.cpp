#include "Core/Name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace vorel
{
namespace
{

struct FParseCase
{
    std::string_view Text;
    std::string_view Plain; // the entry's text
    int32_t Number;         // the stored number
};

TEST(Name, SuffixRules)
{
    const FParseCase Cases[] = {
        {"Wall", "Wall", 0},
        {"Wall_7", "Wall", 8},
        {"Wall_0", "Wall", 1},
        {"Wall_07", "Wall_07", 0},               // leading zero: part of the text
        {"Wall_00", "Wall_00", 0},
        {"Wall_", "Wall_", 0},                   // no digits
        {"Wall7", "Wall7", 0},                   // no underscore
        {"123", "123", 0},                       // nothing but digits
        {"Wall_2147483646", "Wall", 2147483647}, // largest suffix that fits
        {"Wall_2147483647", "Wall_2147483647", 0},
        {"Wall_9999999999", "Wall_9999999999", 0},   // ten digits, beyond int range
        {"Wall_12345678901", "Wall_12345678901", 0}, // eleven digits
        {"Wall_1_2", "Wall_1", 3},               // only the last suffix
        {"A__5", "A_", 6},
        {"Pawn_10", "Pawn", 11},
    };
    for (const FParseCase& Case : Cases)
    {
        const FName Name(Case.Text);
        EXPECT_EQ(Name.PlainText(), Case.Plain) << Case.Text;
        EXPECT_EQ(Name.Number(), Case.Number) << Case.Text;
        EXPECT_EQ(Name.ToString(), Case.Text) << "a name prints as the text it was made from";
    }
}

TEST(Name, ParseNumberLimitsItselfToTheGivenLength)
{
    size_t Length = 6; // "Wall_7" of "Wall_7xyz"
    EXPECT_EQ(FNameHelper::ParseNumber("Wall_7xyz", Length), 8);
    EXPECT_EQ(Length, 4u);

    Length = 5;
    EXPECT_EQ(FNameHelper::ParseNumber("Wall_7", Length), 0);
    EXPECT_EQ(Length, 5u);
}

TEST(Name, TextsThatReduceToNone)
{
    for (std::string_view Text : {"", "_5", "_0"})
    {
        const FName Name(Text);
        EXPECT_TRUE(Name.IsNone()) << Text;
        EXPECT_EQ(Name, FName()) << Text;
        EXPECT_EQ(Name.ToString(), "None") << Text;
    }
    EXPECT_EQ(FName("None"), FName());
    EXPECT_FALSE(FName("None_3").IsNone());
}

TEST(Name, SuffixedNamesShareTheirEntry)
{
    const FName Plain("NameTestWall");
    const FName Seven("NameTestWall_7");
    const FName Zero("NameTestWall_0");
    EXPECT_EQ(Plain.ComparisonIndex(), Seven.ComparisonIndex());
    EXPECT_EQ(Plain.ComparisonIndex(), Zero.ComparisonIndex());
    EXPECT_NE(Seven, Zero);
    EXPECT_EQ(Seven, FName("NameTestWall_7"));
    EXPECT_EQ(Seven.ToString(), "NameTestWall_7");
    EXPECT_EQ(Zero.ToString(), "NameTestWall_0");
}

TEST(Name, CaseMatters)
{
    const FName Upper("NameTestCase");
    const FName Lower("nametestcase");
    EXPECT_NE(Upper, Lower);
    EXPECT_NE(Upper.ComparisonIndex(), Lower.ComparisonIndex());
    EXPECT_EQ(Lower.ToString(), "nametestcase");
    EXPECT_NE(FName("NONE"), FName());
}

TEST(Name, FindModeDoesNotAdd)
{
    const int32_t Before = FNamePool::Num();
    const FName Missing = FNameHelper::Make("NameTestNope", EFindName::Find, 3);
    EXPECT_EQ(Missing.ComparisonIndex().Value, 0);
    EXPECT_EQ(Missing.ToString(), "None_2");
    EXPECT_EQ(FNamePool::Num(), Before);
    EXPECT_EQ(FNamePool::Find("NameTestNope").Value, 0);

    const FName Added("NameTestNope_4");
    EXPECT_EQ(FName("NameTestNope_4", EFindName::Find), Added);
}

TEST(Name, LengthLimit)
{
    const std::string Longest(1023, 'x');
    EXPECT_EQ(FName(Longest).ToString(), Longest);

    const FName TooLong = FNameHelper::Make(std::string(1024, 'y'), EFindName::Find, 5);
    EXPECT_EQ(TooLong.ToString(), "ERROR_NAME_SIZE_EXCEEDED");
    EXPECT_EQ(TooLong.Number(), 0) << "the given number is dropped";
    EXPECT_NE(FNamePool::Find("ERROR_NAME_SIZE_EXCEEDED").Value, 0) << "always added, even in find mode";
    EXPECT_EQ(FName(std::string(1030, 'z') + "_4"), TooLong);

    // Characters count as UTF-16 units: 512 two-byte characters are 1024
    // bytes but only 512 characters.
    std::string Accented;
    for (int i = 0; i < 512; ++i) Accented += "\xC3\xA9";
    EXPECT_EQ(FName(Accented).ToString(), Accented);
}

TEST(Name, HardcodedNamesTakeTheFirstEntries)
{
    const auto Rows = GravikNames::Rows();
    ASSERT_EQ(Rows.size(), 173u);
    for (size_t i = 0; i < Rows.size(); ++i)
    {
        EXPECT_EQ(FNamePool::Resolve(FNameEntryId{static_cast<int32_t>(i)}), Rows[i].Text);
        EXPECT_EQ(FNamePool::Find(Rows[i].Text).Value, static_cast<int32_t>(i));
        EXPECT_EQ(FNamePool::FindEName(FNameEntryId{static_cast<int32_t>(i)}), Rows[i].Number);
    }

    struct FHardcodedCase
    {
        EName Number;
        int32_t Value;
        int32_t Entry;
        std::string_view Text;
    };
    const FHardcodedCase Cases[] = {
        {EName::None, 0, 0, "None"},
        {EName::ByteProperty, 1, 1, "ByteProperty"},
        {EName::CoreUObject, 33, 30, "CoreUObject"},
        {EName::Actor, 102, 56, "Actor"},
        {EName::PersistentLevel, 217, 80, "PersistentLevel"},
        {EName::Control, 255, 116, "Control"},
        {EName::Voice, 256, 117, "Voice"},
        {EName::Zlib, 257, 118, " Zlib"},
        {EName::InterpCurveQuat, 410, 163, "InterpCurveQuat"},
        {EName::Root, 702, 172, "Root"},
    };
    for (const FHardcodedCase& Case : Cases)
    {
        EXPECT_EQ(static_cast<int32_t>(Case.Number), Case.Value);
        const FName Name(Case.Number);
        EXPECT_EQ(Name.ToString(), Case.Text);
        EXPECT_EQ(Name.Number(), 0);
        EXPECT_EQ(Name.ToEName(), Case.Number);
        EXPECT_EQ(FName(std::string(Case.Text)), Name);
        EXPECT_EQ(Name.ComparisonIndex().Value, Case.Entry) << Case.Text;
    }
    EXPECT_EQ(GravikNames::MaxHardcodedNameIndex, 703);
}

TEST(Name, UnknownIdsAndNumbersFail)
{
    EXPECT_THROW(FNamePool::Resolve(FNameEntryId{FNamePool::Num()}), std::out_of_range);
    EXPECT_THROW(FNamePool::Resolve(FNameEntryId{-1}), std::out_of_range);
    EXPECT_THROW(FNamePool::EntryOf(17), std::out_of_range) << "17 is a gap in the table";
    EXPECT_THROW(FNamePool::EntryOf(703), std::out_of_range);
    EXPECT_THROW(FNamePool::EntryOf(-1), std::out_of_range);
    EXPECT_EQ(FName("NameTestRuntimeOnly").ToEName(), std::nullopt);
    EXPECT_THROW(FNameHelper::Make("X", static_cast<EFindName>(2), 0), std::logic_error);
}

TEST(Name, HashAndWireNumbers)
{
    const FName Name(FNameEntryId{5}, 8);
    EXPECT_EQ(Name.Hash(), 8u ^ (5u * 397u));
    EXPECT_EQ(std::hash<FName>{}(FName()), 0u);
    // A number received from the wire may be any int32; printing must not overflow.
    EXPECT_EQ(FName(FNameEntryId{0}, INT32_MIN).ToString(), "None_-2147483649");
    EXPECT_EQ(fmt::format("[{}]", FName("NameTestFmt_3")), "[NameTestFmt_3]");
}

TEST(Name, ConcurrentInterning)
{
    constexpr int Threads = 8;
    constexpr int Shared = 500;
    constexpr int Own = 500;
    std::vector<std::vector<FName>> SharedNames(Threads), OwnNames(Threads);
    {
        std::vector<std::jthread> Workers;
        for (int t = 0; t < Threads; ++t)
        {
            Workers.emplace_back([t, &SharedNames, &OwnNames] {
                for (int i = 0; i < Shared; ++i)
                {
                    // Every thread interns the same texts, in a different order.
                    const int k = (i * 7 + t * 13) % Shared;
                    SharedNames[t].push_back(FName("NameTestShared" + std::to_string(k) + "_" + std::to_string(t)));
                    OwnNames[t].push_back(FName("NameTestOwn" + std::to_string(t) + "x" + std::to_string(i)));
                    (void)FName("NameTestShared" + std::to_string(i)).ToString();
                }
            });
        }
    }
    for (int t = 0; t < Threads; ++t)
    {
        for (int i = 0; i < Shared; ++i)
        {
            const int k = (i * 7 + t * 13) % Shared;
            EXPECT_EQ(SharedNames[t][i].PlainText(), "NameTestShared" + std::to_string(k));
            EXPECT_EQ(SharedNames[t][i].Number(), t + 1);
        }
    }
    // One entry per distinct text, whichever thread added it.
    std::set<int32_t> SharedEntries, OwnEntries;
    for (int t = 0; t < Threads; ++t)
        for (const FName& Name : SharedNames[t]) SharedEntries.insert(Name.ComparisonIndex().Value);
    EXPECT_EQ(SharedEntries.size(), static_cast<size_t>(Shared));
    for (int t = 0; t < Threads; ++t)
        for (const FName& Name : OwnNames[t]) OwnEntries.insert(Name.ComparisonIndex().Value);
    EXPECT_EQ(OwnEntries.size(), static_cast<size_t>(Threads * Own));
    for (int t = 0; t < Threads; ++t)
        for (int i = 0; i < Own; ++i)
            EXPECT_EQ(OwnNames[t][i].ToString(), "NameTestOwn" + std::to_string(t) + "x" + std::to_string(i));
}

} // namespace
} // namespace vorel
