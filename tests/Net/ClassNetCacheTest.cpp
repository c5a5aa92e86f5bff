#include "Net/ClassNetCache.h"

#include <gtest/gtest.h>

namespace vorel
{
namespace
{

TEST(ClassNetCache, IndicesRunThroughTheChain)
{
    const FClassNetCache Root(nullptr, {"a", "b"});
    const FClassNetCache Derived(&Root, {"c", "d"});
    const FClassNetCache Leaf(&Derived, {"e"});
    EXPECT_EQ(Derived.GetFieldsBase(), 2);
    EXPECT_EQ(Leaf.GetFieldsBase(), 4);

    const std::pair<int32_t, const char*> Cases[] = {{0, "a"}, {1, "b"}, {2, "c"}, {3, "d"}, {4, "e"}};
    for (const auto& [Index, Name] : Cases)
    {
        const FFieldNetCache* Field = Leaf.GetFromIndex(Index);
        ASSERT_NE(Field, nullptr) << Index;
        EXPECT_EQ(Field->Name, Name);
        EXPECT_EQ(Field->FieldNetIndex, Index);
        EXPECT_EQ(Leaf.GetFromName(Name), Field);
    }
    EXPECT_EQ(Derived.GetFromIndex(1)->Name, "b");
    EXPECT_EQ(Derived.GetFromIndex(4), nullptr);
    EXPECT_EQ(Leaf.GetFromIndex(5), nullptr);
    EXPECT_EQ(Leaf.GetFromIndex(-1), nullptr);
    EXPECT_EQ(Root.GetFromName("c"), nullptr); // a base level does not see derived fields
}

TEST(ClassNetCache, DerivedNameWinsAndCaseCounts)
{
    const FClassNetCache Root(nullptr, {"ClientRestart", "Owner"});
    const FClassNetCache Derived(&Root, {"Owner"});
    ASSERT_NE(Derived.GetFromName("Owner"), nullptr);
    EXPECT_EQ(Derived.GetFromName("Owner")->FieldNetIndex, 2);
    EXPECT_EQ(Derived.GetFromName("ClientRestart")->FieldNetIndex, 0);
    EXPECT_EQ(Derived.GetFromName("clientrestart"), nullptr);
    EXPECT_EQ(Derived.GetFromName("OWNER"), nullptr);

    const FClassNetCache Empty(&Derived, std::vector<std::string>{});
    EXPECT_EQ(Empty.GetFieldsBase(), 3);
    EXPECT_EQ(Empty.GetFromIndex(2)->Name, "Owner");
}

} // namespace
} // namespace vorel
