// The rules every generated attribute table must keep. A regeneration that
// breaks one (tools/building-content/generate_building_content.py) fails here.

#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingClassHandles.h"
#include "Game/Building/ZorvBuildingAttributes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vorel
{
namespace
{

struct FTier
{
    const char* Prefix;
    size_t Rows;
    float BuildTime;
    int32_t Lowest;
    int32_t Highest;
    int32_t FloorRoofRamp;
};
constexpr FTier Tiers[] = {
    {"PBWA_W", 34, 4.0f, 95, 150, 140},
    {"PBWA_S", 33, 12.0f, 150, 300, 280},
    {"PBWA_M", 33, 25.0f, 220, 500, 460},
};

TEST(BuildingAttributeTable, HundredRowsInThreeTiers)
{
    ASSERT_EQ(GBuildingAttributeRowCount, 100u);
    EXPECT_EQ(ZorvBuildingAttributes::ByClass().size(), 100u) << "no two short names equal ignoring case";
    for (const FTier& Tier : Tiers)
    {
        SCOPED_TRACE(Tier.Prefix);
        size_t Rows = 0;
        int32_t Lowest = 1 << 30;
        int32_t Highest = 0;
        for (size_t Index = 0; Index < GBuildingAttributeRowCount; ++Index)
        {
            const FBuildingAttributeRowSource& Row = GBuildingAttributeRows[Index];
            const std::string_view Name = Row.ShortName;
            if (!Name.starts_with(Tier.Prefix)) continue;
            ++Rows;
            EXPECT_EQ(Row.BuildTime, Tier.BuildTime) << Name;
            Lowest = std::min(Lowest, Row.MaxHealth);
            Highest = std::max(Highest, Row.MaxHealth);
            EXPECT_TRUE(Name.ends_with("_C")) << Name;
            EXPECT_NE(ABuildingActor::BuildingTypeFromClassPath(Name), EZorvBuildingType::None) << Name;
        }
        EXPECT_EQ(Rows, Tier.Rows);
        EXPECT_EQ(Lowest, Tier.Lowest);
        EXPECT_EQ(Highest, Tier.Highest);
    }
}

// Each material's level-1 Wall, Floor, Stair and Roof, named as a client's
// handle line names them, finds its row with the tier's figures.
TEST(BuildingAttributeTable, TheFourFirstPiecesOfEveryMaterialHaveRows)
{
    const struct
    {
        const char* Material;
        int32_t Wall;
        int32_t Other;
        float BuildTime;
    } Materials[] = {{"Wood", 150, 140, 4.0f}, {"Stone", 300, 280, 12.0f}, {"Metal", 500, 460, 25.0f}};
    const struct
    {
        const char* Shape;
        EZorvBuildingType Type;
    } Shapes[] = {{"Wall", EZorvBuildingType::Wall},
                  {"Floor", EZorvBuildingType::Floor},
                  {"Stair", EZorvBuildingType::Stairs},
                  {"Roof", EZorvBuildingType::Roof}};
    for (const auto& Material : Materials)
        for (const auto& Shape : Shapes)
        {
            const std::string Piece = std::string(Material.Material) + ":" + Shape.Shape;
            SCOPED_TRACE(Piece);
            const std::optional<std::string> Path = FBuildingClassHandleTable::ResolvePath(Piece);
            ASSERT_TRUE(Path);
            EXPECT_EQ(ABuildingActor::BuildingTypeFromClassPath(*Path), Shape.Type);
            const FBuildingAttributeRow* Row = ZorvBuildingAttributes::Find(Path->substr(Path->rfind('.') + 1));
            ASSERT_NE(Row, nullptr);
            EXPECT_EQ(Row->MaxHealth, Shape.Type == EZorvBuildingType::Wall ? Material.Wall : Material.Other);
            EXPECT_EQ(Row->BuildTime, Material.BuildTime);
        }
}

TEST(BuildingAttributeTable, LookupIgnoresCaseAndTheStartFractionIsFloat)
{
    const FBuildingAttributeRow* Lower = ZorvBuildingAttributes::Find("pbwa_s1_solid_c");
    const FBuildingAttributeRow* Upper = ZorvBuildingAttributes::Find("PBWA_S1_SOLID_C");
    ASSERT_NE(Lower, nullptr);
    EXPECT_EQ(Lower, Upper);
    EXPECT_EQ(ZorvBuildingAttributes::Find("PBWA_S1_Solid"), nullptr);
    EXPECT_EQ(ZorvBuildingAttributes::InitialHealthPercent(EBuildingMaterial::Wood), 0.6f);
    EXPECT_EQ(ZorvBuildingAttributes::InitialHealthPercent(EBuildingMaterial::Stone), 0.3333333f);
    EXPECT_NE(ZorvBuildingAttributes::InitialHealthPercent(EBuildingMaterial::Stone), 1.0f / 3.0f);
    EXPECT_EQ(ZorvBuildingAttributes::InitialHealthPercent(EBuildingMaterial::Metal), 0.22f);
    EXPECT_EQ(ZorvBuildingAttributes::InitialHealthPercent(EBuildingMaterial::Unknown), 0.6f);
}

} // namespace
} // namespace vorel
