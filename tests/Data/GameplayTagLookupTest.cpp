#include "Data/GameplayTagLookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorel
{
namespace
{

TEST(GameplayTagLookup, FoldsOnlyAsciiLettersAndHashesEqualNamesAlike)
{
    struct FFoldCase
    {
        std::string A;
        std::string B;
        bool bEqual;
    };
    const std::vector<FFoldCase> Cases = {
        {"GameplayCue.Orvane.Ostrich.Death", "gameplaycue.ORVANE.ostrich.DEATH", true},
        {"A", "a", true},
        {"Exactly8", "EXACTLY8", true},                          // one whole word
        {"NineChars", "ninechars", true},                        // a word and a tail
        {"Test.Placeholder.New Tag", "test.placeholder.new tag", true},
        {"Test.Debug.IsThisUsed?", "TEST.DEBUG.ISTHISUSED?", true},
        {"", "", true},
        // Neighbours of the letter ranges are not letters: '@' '[' '`' '{'.
        {"@", "`", false},
        {"[", "{", false},
        {"Z", "z", true},
        {"_", "\x7F", false},
        // Bytes above 127 are compared as they are.
        {"\xC3\x84", "\xC3\xA4", false},
        {"Tag.A", "Tag.B", false},
        {"Tag", "Tag ", false},
        {std::string("Ta\0", 3), "Ta", false},
    };
    for (const FFoldCase& Case : Cases)
    {
        EXPECT_EQ(FGameplayTagLookup::EqualIgnoringCase(Case.A, Case.B), Case.bEqual) << Case.A << " / " << Case.B;
        if (Case.bEqual)
        {
            EXPECT_EQ(FGameplayTagLookup::HashIgnoringCase(Case.A), FGameplayTagLookup::HashIgnoringCase(Case.B))
                << Case.A;
        }
    }
}

TEST(GameplayTagLookup, SetFindReplaceAndGrow)
{
    std::vector<std::string> Names;
    for (int Index = 0; Index < 200; ++Index) Names.push_back("Grow.Tag" + std::to_string(Index));
    FGameplayTagLookup Lookup(4); // far too small: it grows as it fills
    for (size_t Index = 0; Index < Names.size(); ++Index) Lookup.Set(Names[Index], static_cast<uint16_t>(Index));
    EXPECT_EQ(Lookup.Num(), 200u);
    for (size_t Index = 0; Index < Names.size(); ++Index) EXPECT_EQ(Lookup.Find(Names[Index]), Index);

    // A case variant of a key takes the entry over; it adds none.
    const std::string Variant = "GROW.TAG7";
    Lookup.Set(Variant, 999);
    EXPECT_EQ(Lookup.Num(), 200u);
    EXPECT_EQ(Lookup.Find("grow.tag7"), 999);
    EXPECT_EQ(Lookup.Find("Grow.Tag200"), std::nullopt);
    EXPECT_EQ(Lookup.Find(""), std::nullopt);
    EXPECT_EQ(Lookup.Find(std::string(70000, 'a')), std::nullopt);
    EXPECT_THROW(Lookup.Set(std::string(70000, 'a'), 1), std::length_error);
}

} // namespace
} // namespace vorel
