// The map marker component: every controller that login makes, synthetic
// ones included, has exactly one, named and supported for networking; the
// place and take-down handlers keep one pin per type; the marker record's
// equality, hash and text form.

#include "TestKit/MatchTestKit.h"

#include "Core/Class.h"
#include "Core/ClassArray.h"
#include "Core/Level.h"
#include "World/OrvaneMarkerComponent.h"
#include "Rpc/NativeRpcHandlers.h"
#include "Rpc/RpcParamRecords.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace MarkerComponentTests
{

namespace H = NativeRpcHandlers;
using FMarker = UOrvaneMarkerComponent::FMarker;

class MarkerComponent : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = MakeMatchTestWorld();
        Player = AddMatchPlayer(*World, 0);
    }
    void Call(std::string_view Name, const std::vector<FRpcArg>& Values)
    {
        const FRpcDef& Def = H::MarkerComponentRpcs().at(std::string(Name));
        FRpcArgs Args(Def.Params.size());
        for (size_t Index = 0; Index < Values.size(); ++Index) Args[Index] = Values[Index];
        Def.Handler(Def, *Player, Args);
    }

    std::unique_ptr<UWorld> World;
    APlayerController* Player = nullptr;
};

TEST_F(MarkerComponent, LoginGivesEveryControllerOneNamedComponentSupportedForNetworking)
{
    std::vector<APlayerController*> Players{Player};
    for (uint32_t Index = 1; Index < 4; ++Index) Players.push_back(AddMatchPlayer(*World, Index));
    for (APlayerController* Controller : Players)
    {
        UOrvaneMarkerComponent* Component = Controller->MarkerComponent;
        ASSERT_NE(Component, nullptr) << Controller->Name.ToString();
        EXPECT_EQ(Component->Name.ToString(), "MarkerComponent");
        EXPECT_EQ(Component->Outer, Controller);
        EXPECT_EQ(Component->OwningController.Get(), Controller);
        EXPECT_TRUE(Component->IsSupportedForNetworking());
        EXPECT_TRUE(Component->IsNameStableForNetworking());
        EXPECT_EQ(Component->Class, GUClassArray::StaticClass<UOrvaneMarkerComponent>());
        EXPECT_EQ(Component->Class->ClassPath, "/Script/KelvoranGame.OrvaneMarkerComponent");
        EXPECT_EQ(Controller->ResolveNamedSubObject("MarkerComponent"), Component);
        EXPECT_EQ(Controller->ResolveNamedSubObject("markercomponent"), nullptr);
        EXPECT_TRUE(Component->Markers.empty());
        Controller->CreateInteractionComponent();
        EXPECT_EQ(Controller->MarkerComponent, Component) << "never a second one";
    }
}

TEST_F(MarkerComponent, APlayerKeepsOnePinPerType)
{
    struct FStep
    {
        const char* What;
        // Place (Id, Type), or take down Id when Type is negative.
        int32_t Id;
        int32_t Type;
        // The pins afterwards, id to type.
        std::map<int32_t, uint8_t> After;
    };
    const FStep Steps[] = {
        {"a Location pin", 1, 1, {{1, 1}}},
        {"an Enemy pin beside it", 2, 2, {{1, 1}, {2, 2}}},
        {"another Location pin replaces the first", 3, 1, {{2, 2}, {3, 1}}},
        {"the same id and type again", 3, 1, {{2, 2}, {3, 1}}},
        {"the Enemy pin's id as an Item pin", 2, 3, {{2, 3}, {3, 1}}},
        {"a Location pin under the Item pin's id", 2, 1, {{2, 1}}},
        {"a type beyond the names", 9, 7, {{2, 1}, {9, 7}}},
        {"taking down a pin never placed", 42, -1, {{2, 1}, {9, 7}}},
        {"taking down a placed pin", 9, -1, {{2, 1}}},
    };
    for (const FStep& Step : Steps)
    {
        World->TimeSeconds += 1.0f;
        if (Step.Type >= 0)
        {
            FZorvClientMarkerRequest Request;
            Request.InstanceId = Step.Id;
            Request.MarkerType = uint8_t(Step.Type);
            Request.WorldPosition = FVector{float(Step.Id), 2, 3};
            Call("ServerAddMapMarker", {Request});
        }
        else
            Call("ServerRemoveMapMarker", {FRpcMarkerId{5, Step.Id}, uint8_t(0)});
        std::map<int32_t, uint8_t> Pins;
        for (const auto& [Id, Marker] : Player->MarkerComponent->Markers)
        {
            EXPECT_EQ(Marker.InstanceId, Id) << Step.What;
            Pins[Id] = Marker.MarkerType;
        }
        EXPECT_EQ(Pins, Step.After) << Step.What;
    }
    const FMarker& Last = Player->MarkerComponent->Markers.at(2);
    EXPECT_EQ(Last.PlacedAt, 6.0f) << "the world time of its placement";
    EXPECT_EQ(Last.WorldPosition, (FVector{2, 2, 3}));
}

TEST(MarkerRecord, MarkersCompareTheirActorByIdentityAndTheirTimeAsANumber)
{
    auto World = MakeMatchTestWorld();
    APlayerController* Player = AddMatchPlayer(*World, 0);
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    const FMarker A{7, 2, {1, 2, 3}, {0, 0, 10}, {0, 0, 1}, Player, std::nullopt, NaN};
    struct FCase
    {
        const char* What;
        FMarker Other;
        bool bEqual;
    };
    const FCase Cases[] = {
        {"the same values, both times NaN", {7, 2, {1, 2, 3}, {0, 0, 10}, {0, 0, 1}, Player, std::nullopt, NaN}, true},
        {"another type", {7, 3, {1, 2, 3}, {0, 0, 10}, {0, 0, 1}, Player, std::nullopt, NaN}, false},
        {"another position", {7, 2, {1, 2, 4}, {0, 0, 10}, {0, 0, 1}, Player, std::nullopt, NaN}, false},
        {"no actor", {7, 2, {1, 2, 3}, {0, 0, 10}, {0, 0, 1}, nullptr, std::nullopt, NaN}, false},
        {"a time", {7, 2, {1, 2, 3}, {0, 0, 10}, {0, 0, 1}, Player, std::nullopt, 4.0f}, false},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(A == Case.Other, Case.bEqual) << Case.What;
        if (Case.bEqual)
        {
            EXPECT_EQ(A.GetHashCode(), Case.Other.GetHashCode()) << Case.What;
        }
    }
    EXPECT_EQ(A, A);

    const FMarker OnNothing{11, 1, {1, 2, 3}, {0.5f, 0, 0}, {0, 0, 1}, nullptr, std::nullopt, 12.5f};
    EXPECT_EQ(OnNothing.ToString(), "FMarker { InstanceId = 11, MarkerType = 1, WorldPosition = (1.00, 2.00, 3.00), "
                                    "WorldPositionOffset = (0.50, 0.00, 0.00), WorldNormal = (0.00, 0.00, 1.00), "
                                    "MarkedActor = , PlacedAt = 12.5 }");
    EXPECT_NE(A.ToString().find("MarkedActor = " + std::string(Player->Class->ServerClass->Name) + ", PlacedAt = NaN }"),
              std::string::npos)
        << A.ToString();
    const FMarker ByPath{11, 3, {}, {}, {}, nullptr, "/Game/Maps/Ash.Ash:PersistentLevel.Prop_Crate_2", 1.0f};
    EXPECT_NE(ByPath.ToString().find("MarkedActor = /Game/Maps/Ash.Ash:PersistentLevel.Prop_Crate_2, PlacedAt = 1 }"),
              std::string::npos);
}

} // namespace MarkerComponentTests
