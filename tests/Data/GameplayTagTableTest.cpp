// The rules every generated gameplay tag table must keep. A regeneration that
// breaks one (tools/gameplay-tags/generate_gameplay_tags.py) fails here.

#include "Data/GameplayTags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vorel
{
namespace
{

std::string LowerTagText(std::string_view Text)
{
    std::string Out(Text);
    for (char& C : Out)
        if (C >= 'A' && C <= 'Z') C = static_cast<char>(C + ('a' - 'A'));
    return Out;
}

std::vector<std::string_view> TagSegments(std::string_view Name)
{
    std::vector<std::string_view> Segments;
    size_t Start = 0;
    while (true)
    {
        const size_t Dot = Name.find('.', Start);
        Segments.push_back(Name.substr(Start, Dot == std::string_view::npos ? Dot : Dot - Start));
        if (Dot == std::string_view::npos) return Segments;
        Start = Dot + 1;
    }
}

std::string_view TagParent(std::string_view Name)
{
    const size_t Dot = Name.rfind('.');
    return Dot == std::string_view::npos ? std::string_view{} : Name.substr(0, Dot);
}

// The names the server's code uses, as the generator read them.
std::vector<std::string> ServerTagNames()
{
    std::error_code Error;
    const std::filesystem::path Executable = std::filesystem::read_symlink("/proc/self/exe", Error);
    std::ifstream Stream(Executable.parent_path() / "Content" / "GameplayTags" / "ServerTagNames.txt");
    std::vector<std::string> Names;
    for (std::string Line; std::getline(Stream, Line);)
        if (!Line.empty() && Line[0] != '#') Names.push_back(Line);
    return Names;
}

TEST(GameplayTagTable, NetIndexIsPosition)
{
    const auto Rows = ZorvGameplayTags::Rows();
    ASSERT_EQ(Rows.size(), 13502u);
    for (size_t Index = 0; Index < Rows.size(); ++Index) ASSERT_EQ(Rows[Index].NetIndex, Index) << Rows[Index].ToString();
    // The empty tag is the row count plus one; neither it nor the count is a row.
    EXPECT_EQ(ZorvGameplayTags::EmptyTag, 13503);
}

TEST(GameplayTagTable, SortedByLowerCasedNameAndUniqueIgnoringCase)
{
    const auto Rows = ZorvGameplayTags::Rows();
    for (size_t Index = 1; Index < Rows.size(); ++Index)
    {
        // Strictly ascending, so no two names are equal even ignoring case.
        ASSERT_LT(LowerTagText(Rows[Index - 1].Name), LowerTagText(Rows[Index].Name))
            << "rows " << Index - 1 << " and " << Index;
    }
}

TEST(GameplayTagTable, EveryPrefixIsARowAndEveryBlockIsContiguous)
{
    const auto Rows = ZorvGameplayTags::Rows();
    std::unordered_set<std::string> Present;
    for (const FGameplayTagRow& Row : Rows) Present.insert(LowerTagText(Row.Name));

    // Walking in table order with the chain of open ancestors: a row's parent
    // must be the innermost open block, or the parent's block had a gap.
    std::vector<std::string> Open;
    for (const FGameplayTagRow& Row : Rows)
    {
        const std::string Lower = LowerTagText(Row.Name);
        for (const std::string_view Segment : TagSegments(Row.Name)) ASSERT_FALSE(Segment.empty()) << Row.Name;
        for (size_t Dot = Lower.find('.'); Dot != std::string::npos; Dot = Lower.find('.', Dot + 1))
            ASSERT_TRUE(Present.contains(Lower.substr(0, Dot))) << Row.Name;

        while (!Open.empty() && !Lower.starts_with(Open.back() + ".")) Open.pop_back();
        const std::string Parent = LowerTagText(TagParent(Row.Name));
        if (Parent.empty()) ASSERT_TRUE(Open.empty()) << Row.Name;
        else ASSERT_TRUE(!Open.empty() && Open.back() == Parent) << Row.Name << " is outside its parent's block";
        Open.push_back(Lower);
    }
}

TEST(GameplayTagTable, EveryServerUsedNameIsARow)
{
    const std::vector<std::string> Names = ServerTagNames();
    ASSERT_FALSE(Names.empty()) << "Content/GameplayTags/ServerTagNames.txt is missing beside the test binary";
    std::unordered_set<std::string> Present;
    for (const FGameplayTagRow& Row : ZorvGameplayTags::Rows()) Present.insert(LowerTagText(Row.Name));
    for (const std::string& Name : Names) EXPECT_TRUE(Present.contains(LowerTagText(Name))) << Name;

    // The rift zones build their entry cues from a prefix and the zone's effect family.
    for (const char* Family : {"AngryApple", "GreenGlop", "SleepyTime", "TheBlock", "Moss", "MeatPizza"})
    {
        EXPECT_TRUE(Present.contains(LowerTagText(std::string("GameplayCue.DivoVerazoz.") + Family + ".Enter")))
            << Family;
    }
}

TEST(GameplayTagTable, HasTheTableShape)
{
    const auto Rows = ZorvGameplayTags::Rows();
    std::unordered_map<std::string, std::string_view> Spelling;
    for (const FGameplayTagRow& Row : Rows) Spelling.emplace(LowerTagText(Row.Name), Row.Name);

    std::unordered_map<std::string, size_t> Children;
    size_t Roots = 0, CaseVariants = 0, WithSpace = 0, WithQuestionMark = 0;
    size_t MinSegments = SIZE_MAX, MaxSegments = 0, MinLength = SIZE_MAX, MaxLength = 0, LongestSegment = 0;
    for (const FGameplayTagRow& Row : Rows)
    {
        const std::vector<std::string_view> Segments = TagSegments(Row.Name);
        MinSegments = std::min(MinSegments, Segments.size());
        MaxSegments = std::max(MaxSegments, Segments.size());
        MinLength = std::min(MinLength, Row.Name.size());
        MaxLength = std::max(MaxLength, Row.Name.size());
        for (const std::string_view Segment : Segments) LongestSegment = std::max(LongestSegment, Segment.size());
        for (const char C : Row.Name)
        {
            const bool bPlain = (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') ||
                                C == '_' || C == '.' || C == ' ' || C == '?';
            ASSERT_TRUE(bPlain) << Row.Name;
        }
        WithSpace += Row.Name.find(' ') != std::string_view::npos;
        WithQuestionMark += Row.Name.find('?') != std::string_view::npos;

        const std::string_view Parent = TagParent(Row.Name);
        if (Parent.empty())
        {
            ++Roots;
            continue;
        }
        const std::string ParentKey = LowerTagText(Parent);
        ++Children[ParentKey];
        // The child spells its parent differently from the parent's own row.
        CaseVariants += Spelling.at(ParentKey) != Parent;
    }
    size_t MostChildren = 0;
    for (const auto& [Parent, Count] : Children) MostChildren = std::max(MostChildren, Count);

    EXPECT_EQ(Roots, 133u);
    EXPECT_EQ(MinSegments, 1u);
    EXPECT_EQ(MaxSegments, 10u);
    EXPECT_EQ(Rows.size() - Children.size(), 9928u) << "rows without children";
    EXPECT_EQ(MostChildren, 234u);
    EXPECT_EQ(CaseVariants, 803u);
    EXPECT_EQ(MinLength, 3u);
    EXPECT_EQ(MaxLength, 89u);
    EXPECT_EQ(LongestSegment, 52u);
    EXPECT_EQ(WithSpace, 4u);
    EXPECT_EQ(WithQuestionMark, 1u);
}

} // namespace
} // namespace vorel
