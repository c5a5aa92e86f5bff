// The content tables' case-blind map: keys equal ignoring ASCII case are
// one key and hash alike at every length (the hash folds eight bytes at a
// time), other bytes are never folded, a later value replaces an earlier
// one, and growth keeps every key.

#include "Core/CaseFoldFlatMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CaseFoldFlatMapTests
{

using namespace vorel;

TEST(CaseFoldFlatMap, KeysEqualIgnoringCaseAreOneKeyAtEveryLength)
{
    const std::string Letters = "AbCdEfGhIjKlMnOpQrStUvWxYz@[`{_-0123456789";
    for (size_t Length = 0; Length <= Letters.size(); ++Length)
    {
        const std::string Key = Letters.substr(0, Length);
        std::string Other = Key;
        for (char& C : Other)
            if (C >= 'a' && C <= 'z') C = char(C - 32);
            else if (C >= 'A' && C <= 'Z') C = char(C + 32);
        EXPECT_EQ(CaseFoldHash64(Key), CaseFoldHash64(Other)) << Key;
        EXPECT_TRUE(CaseFoldEquals(Key, Other)) << Key;
        EXPECT_EQ(CaseFoldEquals(Key, Key + "a"), false) << Key;
        TCaseFoldFlatMap<int> Map;
        Map.InsertOrAssign(Key, 1);
        ASSERT_NE(Map.Find(Other), nullptr) << Key;
        // The characters around the letters ('@', '[', '`', '{') are not
        // letters: changing one of them is another key.
        if (Length > 26)
        {
            std::string Shifted = Key;
            Shifted[26] = '`';
            EXPECT_EQ(Map.Find(Shifted), nullptr) << Shifted;
        }
    }
    TCaseFoldFlatMap<int> Map;
    Map.InsertOrAssign("\xC3\x89t\xC3\xA9", 1);
    EXPECT_EQ(Map.Find("\xC3\xA9t\xC3\xA9"), nullptr) << "bytes outside ASCII are compared as they are";
    EXPECT_NE(Map.Find("\xC3\x89T\xC3\xA9"), nullptr);
}

TEST(CaseFoldFlatMap, ALaterValueReplacesAndGrowthKeepsEveryKey)
{
    std::vector<std::string> Keys;
    for (int Index = 0; Index < 5000; ++Index) Keys.push_back("Stem_" + std::to_string(Index * 7919));
    TCaseFoldFlatMap<int> Map;
    for (size_t Index = 0; Index < Keys.size(); ++Index) Map.InsertOrAssign(Keys[Index], int(Index));
    Map.InsertOrAssign("STEM_0", -1);
    EXPECT_EQ(Map.Num(), Keys.size());
    for (size_t Index = 1; Index < Keys.size(); ++Index)
    {
        ASSERT_NE(Map.Find(Keys[Index]), nullptr) << Keys[Index];
        EXPECT_EQ(*Map.Find(Keys[Index]), int(Index));
    }
    EXPECT_EQ(*Map.Find("stem_0"), -1);
    EXPECT_EQ(Map.Find("Stem_1"), nullptr);
    EXPECT_EQ(TCaseFoldFlatMap<int>{}.Find("anything"), nullptr);
}

} // namespace CaseFoldFlatMapTests
