// A listening world on the generated small map with a scripted client joined
// over loopback UDP: destroying the balcony's pillar brings the balcony and
// then its wall down at their scheduled times, each break shown with a damage
// number, the map's ten dynamic foundations reach the client with their
// replicated state, and a grenade going off beside a town's hydrant, or a
// vehicle driven through it, bursts it for the client.

#include "TestKit/ContentBlockHeader.h"
#include "../../Channels/Actor/WatchedActors.h"
#include "../../Net/AllocationCounter.h"
#include "TestKit/BuildingHandleTableTestKit.h"
#include "TestKit/BuildingSupportTestKit.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/JoinedBunches.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Channels/Actor/ActorChannel.h"
#include "Core/Log.h"
#include "Game/Building/Support/BuildingSupportCellIndex.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/Map/DynamicFoundations.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Building/ZorvDynamicFoundation.h"
#include "Game/Loot/Hydrants.h"
#include "Game/Loot/LootTicks.h"
#include "Game/Loot/ZorvHydrant.h"
#include "Game/Vehicles/VehicleDestruction.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Game/Weapons/WeaponStats.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "Net/ClassNetCache.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

class MapStructuresOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override { Listen({{"NET_CONNECTION_TIMEOUT", "60"}}); }

    void Step()
    {
        TickTalking(*Client, 1, 0.01f, [] {});
        Watched.Collect(*Connection, *Client, World->TimeSeconds);
    }
    template <typename FDone>
    bool StepUntil(int MaxSteps, FDone&& Done)
    {
        for (int Round = 0; Round < MaxSteps; ++Round)
        {
            Step();
            if (Done()) return true;
        }
        return false;
    }
    std::optional<float> SetAt(const AActor* Actor, const std::string& Flag)
    {
        for (const FWatchedActors::FSeen& Seen : Watched.Seen(Actor, Flag))
            if (Seen.Value.Int == 1) return Seen.Time;
        return std::nullopt;
    }
    const ZorvMapProps::FMapProp& Prop(std::string_view Name)
    {
        const std::span<const int32_t> Found = ZorvMapStructures::ByName(Name);
        EXPECT_EQ(Found.size(), 1u) << Name;
        return ZorvMapProps::All()[size_t(Found.front())];
    }
    ABuildingActor* Live(const ZorvMapProps::FMapProp& P)
    {
        return dynamic_cast<ABuildingActor*>(ZorvHydrants::StandInFor(*World, P.CookedPath()));
    }
    // The damage-number cues the client got on its pawn's channel, in the
    // order they came: the height of each cue's quantised location (after
    // the field's presence bit: the component bit count, then each component
    // biased by half its range), in the cue's own units.
    std::vector<int64_t> CueHeightsOnPawn(APawn& Pawn)
    {
        const std::optional<uint32_t> Channel = ChannelOf(*Connection, &Pawn);
        if (!Channel) return {};
        const FClassNetCache& Cache = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Pawn));
        const int32_t Cue = Cache.GetFromName("NetMulticast_Orvane_BatchedDamageCues")->FieldNetIndex;
        std::vector<int64_t> Heights;
        for (FRpcFrame& Frame : RpcFramesOn(*Client, *Channel, Cache))
        {
            if (int32_t(Frame.FieldIndex) != Cue) continue;
            FBitReader Params = Frame.ParameterReader();
            Params.ReadBit();
            const uint32_t Bits = Params.ReadInt(24);
            int64_t Component[3];
            for (int64_t& Value : Component)
                Value = int64_t(Params.ReadInt(uint32_t(1) << (Bits + 2))) - (int64_t(1) << (Bits + 1));
            Heights.push_back(Component[2]);
        }
        return Heights;
    }
    size_t CuesOnPawn(APawn& Pawn) { return CueHeightsOnPawn(Pawn).size(); }

    // A client joined as Builder with its pawn loaded; its pawn, or null
    // with the failure recorded.
    APawn* JoinBuilder()
    {
        Client = std::make_unique<FScriptedClient>(World->NetDriver->GetLocalAddr());
        Connection = JoinOverUdp(*Client, "Foo?Name=Builder", "Builder");
        if (Connection == nullptr || Connection->PlayerController.Get() == nullptr) return nullptr;
        Connection->PlayerController->bClientPawnLoaded = true;
        APawn* Pawn = Connection->PlayerController->Pawn.Get();
        if (Pawn == nullptr) ADD_FAILURE() << "the builder has no pawn";
        return Pawn;
    }

    // ServerUpdateLevelVisibility: the client has loaded the level, so
    // the server names the level's props by their paths there.
    void ReportLevelLoaded(const std::string& Package)
    {
        APlayerController* Controller = Connection->PlayerController.Get();
        ASSERT_TRUE(StepUntil(300, [&] { return test::ChannelOf(*Connection, Controller).has_value(); }));
        FClientBits Level;
        Level.Bit(true).Bit(true).Bit(true).NameText(Package);
        const FClassNetCache& Chain = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Controller));
        FClientField Field{uint32_t(Chain.GetFromName("ServerUpdateLevelVisibility")->FieldNetIndex), Level, {}};
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(Chain.GetMaxIndex()), nullptr);
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Client->SendActorBunch(*test::ChannelOf(*Connection, Controller), Bytes.data(), Bits.Num(), true);
        ASSERT_TRUE(StepUntil(300, [&] { return Connection->VisibleLevelNames.contains(Package); }));
    }

    std::unique_ptr<FScriptedClient> Client;
    UNetConnection* Connection = nullptr;
    FWatchedActors Watched;
};

TEST_F(MapStructuresOverUdp, ThePillarsFallBringsTheBalconyAndItsWallDownWithCues)
{
    APawn* Pawn = JoinBuilder();
    ASSERT_NE(Pawn, nullptr);
    Watched.Consumed = Client->ChannelBunches.size();

    const ZorvMapProps::FMapProp& Pillar = Prop("Balcony_Pillar_C_1");
    const ZorvMapProps::FMapProp& Balcony = Prop("Balcony_Floor_C_1");
    const ZorvMapProps::FMapProp& Wall = Prop("Balcony_Wall_C_1");
    ABuildingActor* PillarActor = Live(Pillar);
    ABuildingActor* BalconyActor = Live(Balcony);
    ABuildingActor* WallActor = Live(Wall);
    ASSERT_NE(PillarActor, nullptr);
    ASSERT_NE(BalconyActor, nullptr);
    ASSERT_NE(WallActor, nullptr);
    // The live actors stand where their props do, so the client finds them relevant.
    BalconyActor->SetActorLocation(Balcony.Location);
    WallActor->SetActorLocation(Wall.Location);
    // The client has the town's level loaded, as its level-visibility
    // report leaves it: its level actors are relevant to it.
    Connection->VisibleLevelNames.insert(Balcony.Package);
    Pawn->SetActorLocation(FVector{Balcony.Location.X, Balcony.Location.Y - 1500.0f, Balcony.Location.Z});
    Watched.Watch(*BalconyActor);
    Watched.Watch(*WallActor);
    StepUntil(5, [] { return false; });
    const size_t CuesBefore = CuesOnPawn(*Pawn);

    // Nothing destroyed yet: a shot's sweep over the balcony gets no filter
    // and the question costs no allocation.
    const FVector Over{Balcony.Location.X, Balcony.Location.Y + 256.0f, Balcony.Location.Z + 50.0f};
    const FVector Step{Over.X + 100.0f, Over.Y, Over.Z};
    EXPECT_FALSE(ZorvMapProps::DestroyedShapeFilter(*World, Over, Step, ZorvMapProps::PropMargin()));
    {
        const FAllocationScope Scope;
        for (int Call = 0; Call < 100; ++Call)
            EXPECT_FALSE(ZorvMapProps::DestroyedShapeFilter(*World, Over, Step, ZorvMapProps::PropMargin()));
        EXPECT_EQ(Scope.Allocations(), 0);
    }

    ASSERT_TRUE(PillarActor->MarkDestroyed());
    const float Broken = World->TimeSeconds;
    ZorvMapStructures::OnLevelActorDestroyed(*World, *PillarActor, Pillar.Location, Pawn);
    const ZorvMapStructures& State = World->GetSubsystem<ZorvMapStructures>();
    ASSERT_EQ(State.PendingBreaks.size(), 2u);
    EXPECT_TRUE(State.Destroyed.contains(Pillar.Index));
    EXPECT_NEAR(State.PendingBreaks[0].Due - Broken, 0.35f, 1e-4f);
    EXPECT_NEAR(State.PendingBreaks[1].Due - Broken, 0.70f, 1e-4f);

    ASSERT_TRUE(StepUntil(200, [&] { return SetAt(WallActor, "bDestroyed").has_value(); }))
        << "the wall never fell on the client: destroyed " << WallActor->bDestroyed << ", replicated "
        << World->NetDriver->GetNetworkObjects().Contains(WallActor) << ", channel "
        << Connection->ActorChannels.contains(TWeakObjectPtr<UObject>(WallActor)) << ", seen "
        << Watched.Bunches(WallActor) << ", at " << WallActor->Location.ToString() << ", pawn at " << Pawn->Location.ToString();
    ASSERT_TRUE(SetAt(BalconyActor, "bDestroyed"));
    // The schedule itself is held above; the client sees each piece fall
    // once its break is due and in that order. How soon after depends on
    // when the client reads the datagram, which a loaded machine puts off
    // by a tick or more.
    const float BalconyAt = *SetAt(BalconyActor, "bDestroyed") - Broken;
    const float WallAt = *SetAt(WallActor, "bDestroyed") - Broken;
    EXPECT_GE(BalconyAt, 0.35f - 0.02f);
    EXPECT_GE(WallAt, 0.70f - 0.02f);
    EXPECT_LT(BalconyAt, WallAt);
    EXPECT_LT(WallAt, 0.70f + 0.5f);
    EXPECT_TRUE(State.PendingBreaks.empty());
    EXPECT_TRUE(State.Destroyed.contains(Balcony.Index) && State.Destroyed.contains(Wall.Index));
    StepUntil(5, [] { return false; });
    EXPECT_EQ(CuesOnPawn(*Pawn) - CuesBefore, 2u);
    // The broken pieces' shapes are left out of sweeps through them.
    const auto Filter = ZorvMapProps::DestroyedShapeFilter(*World, Over, Step, ZorvMapProps::PropMargin());
    ASSERT_TRUE(Filter);
    for (const int32_t Instance : ZorvMapStructures::InstancesOf(Balcony)) EXPECT_TRUE((*Filter)(Instance));
    EXPECT_EQ(Client->Unreadable, 0);
}

// BREAK_CUE "0": the same breaks reach the client, with no damage number.
class MapStructuresOverUdpWithoutCues : public MapStructuresOverUdp
{
protected:
    void SetUp() override { Listen({{"NET_CONNECTION_TIMEOUT", "60"}, {"BREAK_CUE", "0"}}); }
};

TEST_F(MapStructuresOverUdpWithoutCues, TheBalconyAndItsWallFallWithoutADamageNumber)
{
    APawn* Pawn = JoinBuilder();
    ASSERT_NE(Pawn, nullptr);
    Watched.Consumed = Client->ChannelBunches.size();
    const ZorvMapProps::FMapProp& Pillar = Prop("Balcony_Pillar_C_1");
    const ZorvMapProps::FMapProp& Balcony = Prop("Balcony_Floor_C_1");
    const ZorvMapProps::FMapProp& Wall = Prop("Balcony_Wall_C_1");
    ABuildingActor* PillarActor = Live(Pillar);
    ABuildingActor* BalconyActor = Live(Balcony);
    ABuildingActor* WallActor = Live(Wall);
    ASSERT_TRUE(PillarActor && BalconyActor && WallActor);
    Connection->VisibleLevelNames.insert(Balcony.Package);
    Pawn->SetActorLocation(FVector{Balcony.Location.X, Balcony.Location.Y - 1500.0f, Balcony.Location.Z});
    Watched.Watch(*BalconyActor);
    Watched.Watch(*WallActor);
    StepUntil(5, [] { return false; });
    const size_t CuesBefore = CuesOnPawn(*Pawn);

    ASSERT_TRUE(PillarActor->MarkDestroyed());
    ZorvMapStructures::OnLevelActorDestroyed(*World, *PillarActor, Pillar.Location, Pawn);
    ASSERT_EQ(World->GetSubsystem<ZorvMapStructures>().PendingBreaks.size(), 2u);
    ASSERT_TRUE(StepUntil(200, [&] { return SetAt(WallActor, "bDestroyed").has_value(); }));
    EXPECT_TRUE(SetAt(BalconyActor, "bDestroyed"));
    StepUntil(5, [] { return false; });
    EXPECT_EQ(CuesOnPawn(*Pawn), CuesBefore);
    EXPECT_EQ(Client->Unreadable, 0);
}

TEST_F(MapStructuresOverUdp, TwoBreaksDueInOneTickReachTheClientLatestScheduledFirst)
{
    APawn* Pawn = JoinBuilder();
    ASSERT_NE(Pawn, nullptr);
    const ZorvMapProps::FMapProp& Pillar = Prop("Balcony_Pillar_C_1");
    const ZorvMapProps::FMapProp& Balcony = Prop("Balcony_Floor_C_1");
    const ZorvMapProps::FMapProp& Wall = Prop("Balcony_Wall_C_1");
    Connection->VisibleLevelNames.insert(Balcony.Package);
    Pawn->SetActorLocation(FVector{Balcony.Location.X, Balcony.Location.Y - 1500.0f, Balcony.Location.Z});
    StepUntil(5, [] { return false; });
    const size_t CuesBefore = CuesOnPawn(*Pawn);

    ABuildingActor* PillarActor = Live(Pillar);
    ASSERT_TRUE(PillarActor->MarkDestroyed());
    ZorvMapStructures::OnLevelActorDestroyed(*World, *PillarActor, Pillar.Location, Pawn);
    const ZorvMapStructures& State = World->GetSubsystem<ZorvMapStructures>();
    ASSERT_EQ(State.PendingBreaks.size(), 2u);
    ASSERT_EQ(State.PendingBreaks[0].Index, Balcony.Index);
    ASSERT_EQ(State.PendingBreaks[1].Index, Wall.Index);
    // One tick of a second: the balcony (due at 0.35 s) and its wall (0.70 s)
    // break in it, the wall first.
    TickTalking(*Client, 1, 1.0f, [] {});
    EXPECT_TRUE(State.PendingBreaks.empty());
    StepUntil(20, [&] { return CuesOnPawn(*Pawn) >= CuesBefore + 2; });
    const std::vector<int64_t> Heights = CueHeightsOnPawn(*Pawn);
    ASSERT_EQ(Heights.size(), CuesBefore + 2);
    // Each cue sits at its piece's centre: the wall's above the floor's.
    EXPECT_GT(Heights[CuesBefore], Heights[CuesBefore + 1]) << "the wall's cue first, then the balcony's";
    EXPECT_EQ(Client->Unreadable, 0);
}

TEST_F(MapStructuresOverUdp, APieceBuiltOverAFlaggedPropClearsItButNeverTheVendingMachine)
{
    Client = std::make_unique<FScriptedClient>(World->NetDriver->GetLocalAddr());
    Connection = JoinOverUdp(*Client, "Foo?Name=Builder", "Builder");
    ASSERT_NE(Connection, nullptr);
    const ZorvMapProps::FMapProp* Crate = nullptr;
    for (const ZorvMapProps::FMapProp& P : ZorvMapProps::All())
        if (P.Name.starts_with("Prop_Crate_") && P.DestroyOnPlayerBuildingPlacement && !P.DoNotBlockBuildings)
        {
            Crate = &P;
            break;
        }
    ASSERT_NE(Crate, nullptr);
    const ZorvMapProps::FMapProp& Vending = Prop("B_Orvane_VendingMachine_C_1");
    Connection->VisibleLevelNames.insert(Crate->Package);
    ZorvMapStructures& State = World->GetSubsystem<ZorvMapStructures>();
    // A floor whose slot is centred on the prop, its base on the prop's bottom.
    const auto FloorOver = [&](const ZorvMapProps::FMapProp& Under) {
        const ZorvMapStructures::FBox Box = ZorvMapStructures::BoxOf(Under);
        const FVector Offset = FBuildingSupportCellIndex::CentroidOf(FVector{0, 0, 0}, 1, 0.0f);
        return test::PlacePiece(*World, test::PiecePath("W", 1, "Floor"),
                                FVector{Under.Location.X - Offset.X, Under.Location.Y - Offset.Y, Box.Min.Z});
    };
    {
        FLogCapture Log;
        ABuildingActor* Piece = FloorOver(*Crate);
        State.ClearPropsUnder(*Piece, Connection);
        EXPECT_TRUE(State.Destroyed.contains(Crate->Index));
        EXPECT_TRUE(Live(*Crate)->bDestroyed);
        EXPECT_TRUE(Log.Contains("ZorvMapStructures: " + Piece->Name.ToString() + " (1) was placed over ")) << Log.Text();
        EXPECT_TRUE(Log.Contains(Crate->Name));
    }
    {
        ABuildingActor* Piece = FloorOver(Vending);
        State.ClearPropsUnder(*Piece, Connection);
        EXPECT_FALSE(State.Destroyed.contains(Vending.Index));
        EXPECT_FALSE(Live(Vending)->bDestroyed);
    }
}

TEST_F(MapStructuresOverUdp, AFloorTheClientBuildsOverACrateClearsItAndTheClientSeesItBreak)
{
    APawn* Pawn = JoinBuilder();
    ASSERT_NE(Pawn, nullptr);
    APlayerController* Controller = Connection->PlayerController.Get();
    const auto ChannelOf = [&](const AActor& Actor) -> std::optional<uint32_t> {
        const auto Found = Connection->ActorChannels.find(TWeakObjectPtr<UObject>(const_cast<AActor*>(&Actor)));
        if (Found == Connection->ActorChannels.end() || Found->second == nullptr) return std::nullopt;
        return uint32_t(Found->second->ChIndex);
    };
    ASSERT_TRUE(StepUntil(300, [&] { return ChannelOf(*Controller).has_value(); }));

    const ZorvMapProps::FMapProp* Crate = nullptr;
    for (const ZorvMapProps::FMapProp& P : ZorvMapProps::All())
        if (P.Name.starts_with("Prop_Crate_") && P.DestroyOnPlayerBuildingPlacement && !P.DoNotBlockBuildings)
        {
            Crate = &P;
            break;
        }
    ASSERT_NE(Crate, nullptr);
    Connection->VisibleLevelNames.insert(Crate->Package);
    Connection->LevelVisibilityVersion = UNetConnection::NextLevelVisibilityVersion();
    ABuildingActor* CrateActor = Live(*Crate);
    ASSERT_NE(CrateActor, nullptr);
    CrateActor->SetActorLocation(Crate->Location);
    Watched.Consumed = Client->ChannelBunches.size();
    Watched.Watch(*CrateActor);
    Pawn->SetActorLocation(FVector{Crate->Location.X, Crate->Location.Y - 600.0f, Crate->Location.Z + 100.0f});
    StepUntil(5, [] { return false; });

    // ServerCreateBuildingActor: the floor's handle, not mirrored, a pivot
    // whose slot is centred on the crate with its base on the crate's
    // bottom, level 0, sync key 0, yaw 0 (turn 2).
    const FVector Offset = FBuildingSupportCellIndex::CentroidOf(FVector{0, 0, 0}, 1, 0.0f);
    const FVector Pivot{Crate->Location.X - Offset.X, Crate->Location.Y - Offset.Y,
                        ZorvMapStructures::BoxOf(*Crate).Min.Z};
    FClientBits Request;
    Request.Bit(true).Int(StoneFloorHandle, 511).U32(0).Vector(Pivot.X, Pivot.Y, Pivot.Z).U8(0).Int(8388608, 16777216).U8(2);
    const FClassNetCache& Chain = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Controller));
    FClientField Field{uint32_t(Chain.GetFromName("ServerCreateBuildingActor")->FieldNetIndex), Request, {}};
    FClientBits Bits;
    AppendBlock(Bits, {&Field}, uint32_t(Chain.GetMaxIndex()), nullptr);
    const std::vector<uint8_t> Bytes = Bits.Bytes();
    FLogCapture Log;
    Client->SendActorBunch(*ChannelOf(*Controller), Bytes.data(), Bits.Num(), true);

    ASSERT_TRUE(StepUntil(300, [&] { return SetAt(CrateActor, "bDestroyed").has_value(); }))
        << "the crate never broke on the client\n" << Log.Text();
    const ZorvMapStructures& State = World->GetSubsystem<ZorvMapStructures>();
    EXPECT_TRUE(State.Destroyed.contains(Crate->Index));
    EXPECT_TRUE(Log.Contains(" (1) was placed over 1 prop(s) - cleared: " + Crate->Name)) << Log.Text();
    EXPECT_EQ(Client->Unreadable, 0);
}

TEST_F(MapStructuresOverUdp, TheTenFoundationsReachTheClientWithTheirState)
{
    Client = std::make_unique<FScriptedClient>(World->NetDriver->GetLocalAddr());
    Connection = JoinOverUdp(*Client, "Foo?Name=Viewer", "Viewer");
    ASSERT_NE(Connection, nullptr);
    Connection->PlayerController->bClientPawnLoaded = true;
    Watched.Consumed = 0;
    std::vector<AZorvDynamicFoundation*> Actors;
    for (const ZorvDynamicFoundations::FFoundation& Row : ZorvDynamicFoundations::Rows())
    {
        auto* Actor = World->MapActorRegistry.GetOrCreate<AZorvDynamicFoundation>(
            std::string(ZorvDynamicFoundations::LevelPrefix()) + std::string(Row.Name));
        ASSERT_NE(Actor, nullptr);
        Watched.Watch(*Actor);
        Actors.push_back(Actor);
    }
    ASSERT_TRUE(StepUntil(200, [&] {
        for (const AZorvDynamicFoundation* Actor : Actors)
            if (Watched.Seen(Actor, "DynamicFoundationRepData.EnabledState").empty()) return false;
        return true;
    })) << "a foundation never reached the client";
    const auto Rows = ZorvDynamicFoundations::Rows();
    for (size_t I = 0; I < Rows.size(); ++I)
    {
        SCOPED_TRACE(std::string(Rows[I].Name));
        EXPECT_EQ(Watched.Seen(Actors[I], "DynamicFoundationRepData.EnabledState").back().Value.Int,
                  Rows[I].Enabled ? 1 : 2);
        const FVector T = Watched.Seen(Actors[I], "DynamicFoundationRepData.Translation").back().Value.Vector;
        EXPECT_EQ(T, (FVector{Rows[I].X, Rows[I].Y, Rows[I].Z}));
        EXPECT_EQ(Actors[I]->bServerStreamedInLevel, Rows[I].Enabled && Rows[I].Level.has_value());
    }
}

// What bursts a hydrant of the map: a launcher grenade the server flies going
// off beside it, or a vehicle the player drives through it.
struct FHydrantBreaker
{
    const char* Name;
    void (*Break)(UWorld& World, UNetConnection& Connection, APawn& Pawn, const ZorvMapProps::FMapProp& Hydrant);
    // Whether it breaks the hydrant too.
    bool bBreaks;
};

void GrenadeBeside(UWorld& World, UNetConnection&, APawn& Pawn, const ZorvMapProps::FMapProp& Hydrant)
{
    const FWeaponStats* Launcher = ZorvWeaponStats::For("WID_Launcher_Vorel_Grenade");
    ASSERT_NE(Launcher, nullptr);
    ASSERT_TRUE(Launcher->ProjectileClass.has_value());
    const FVector Beside{Hydrant.Location.X + 120.0f, Hydrant.Location.Y, Hydrant.Location.Z + 40.0f};
    ASSERT_NE(ZorvProjectileSystem::LaunchWeaponGrenade(
                  Pawn, "WID_Launcher_Vorel_Grenade", *Launcher->ProjectileClass, Beside, FVector{},
                  [&](AZorvProjectileBase& Grenade) {
                      Grenade.GravityScaleOverride = 0.0f;
                      Grenade.ExplosionRadiusOverride = 512.0f;
                      Grenade.PlayerDamageOverride = Launcher->Damage[0];
                      Grenade.EnvironmentDamageOverride = Launcher->EnvironmentDamage[0];
                  },
                  0.1f),
              nullptr);
    (void)World;
}

void VehicleThrough(UWorld& World, UNetConnection& Connection, APawn& Pawn, const ZorvMapProps::FMapProp& Hydrant)
{
    EXPECT_TRUE(ZorvVehicleDestruction::Break(World, Connection, &Pawn, Hydrant, std::nullopt));
}

class HydrantBurstOverUdp : public MapStructuresOverUdp, public ::testing::WithParamInterface<FHydrantBreaker>
{
};

// The hydrant bursts and the client, which has the town's level, is shown it
// burst.
TEST_P(HydrantBurstOverUdp, ATownsHydrantBurstsForTheClient)
{
    APawn* Pawn = JoinBuilder();
    ASSERT_NE(Pawn, nullptr);
    Watched.Consumed = Client->ChannelBunches.size();
    const ZorvMapProps::FMapProp* Hydrant = nullptr;
    for (const ZorvMapProps::FMapProp& Prop : ZorvMapProps::All())
        if (Prop.Package.find("/Towns/") != std::string::npos && ZorvHydrants::IsHydrantPath(Prop.CookedPath()))
        {
            Hydrant = &Prop;
            break;
        }
    ASSERT_NE(Hydrant, nullptr) << "the town has no hydrant";
    auto* Actor = dynamic_cast<AZorvHydrant*>(Live(*Hydrant));
    ASSERT_NE(Actor, nullptr);
    Actor->SetActorLocation(Hydrant->Location);
    Watched.Watch(*Actor);
    // The player watches from beyond the blast, its client having reported
    // the town's level loaded.
    Pawn->SetActorLocation(FVector{Hydrant->Location.X, Hydrant->Location.Y - 1500.0f, Hydrant->Location.Z + 100.0f});
    ReportLevelLoaded(Hydrant->Package);
    ASSERT_FALSE(HasFailure());

    GetParam().Break(*World, *Connection, *Pawn, *Hydrant);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(StepUntil(300, [&] { return Actor->CustomState == std::optional<std::string>("Exploded"); }))
        << "the hydrant never burst";
    EXPECT_TRUE(World->NetDriver->GetNetworkObjects().Contains(Actor)) << "the burst hydrant is a network actor";
    ASSERT_TRUE(StepUntil(300, [&] {
        const auto& Seen = Watched.Seen(Actor, "CustomState");
        return !Seen.empty() && Seen.back().Value.Text == "Exploded";
    })) << "the client never saw the hydrant burst: " << Watched.Bunches(Actor) << " bunch(es), channel "
        << test::ChannelOf(*Connection, Actor).value_or(0);
    // Its water stands where its prop does while the hydrant stands; the
    // vehicle breaks it as well, and a broken hydrant covers no one.
    const ZorvHydrants::FState& Hydrants = World->GetSubsystem<ZorvHydrants::FState>();
    EXPECT_EQ(Actor->bDestroyed, GetParam().bBreaks);
    if (GetParam().bBreaks)
        EXPECT_TRUE(Hydrants.Bursts.empty());
    else
    {
        ASSERT_EQ(Hydrants.Bursts.size(), 1u);
        EXPECT_EQ(Hydrants.Bursts[0].Hydrant.Get(), Actor);
        EXPECT_EQ(Hydrants.Bursts[0].WaterLocation, Hydrant->Location);
    }
}

INSTANTIATE_TEST_SUITE_P(Breakers, HydrantBurstOverUdp,
                         ::testing::Values(FHydrantBreaker{"Grenade", &GrenadeBeside, false},
                                           FHydrantBreaker{"Vehicle", &VehicleThrough, true}),
                         [](const ::testing::TestParamInfo<FHydrantBreaker>& Info) { return std::string(Info.param.Name); });

// A shockwave smashing through the town breaks the crate on its way, and the
// client, which has the town's level, is shown it broken.
TEST_F(MapStructuresOverUdp, AShockwaveSmashingThroughACrateBreaksItForTheClient)
{
    APawn* Pawn = JoinBuilder();
    ASSERT_NE(Pawn, nullptr);
    Watched.Consumed = Client->ChannelBunches.size();
    const ZorvMapProps::FMapProp* Crate = nullptr;
    for (const ZorvMapProps::FMapProp& Prop : ZorvMapProps::All())
        if (Prop.Package.find("/Towns/") != std::string::npos && Prop.Name.starts_with("Prop_Crate_"))
        {
            Crate = &Prop;
            break;
        }
    ASSERT_NE(Crate, nullptr);
    ABuildingActor* Actor = Live(*Crate);
    ASSERT_NE(Actor, nullptr);
    Actor->SetActorLocation(Crate->Location);
    Watched.Watch(*Actor);
    Pawn->SetActorLocation(FVector{Crate->Location.X, Crate->Location.Y - 1500.0f, Crate->Location.Z + 100.0f});
    ReportLevelLoaded(Crate->Package);
    ASSERT_FALSE(HasFailure());

    const FVector From{Crate->Location.X - 300.0f, Crate->Location.Y, Crate->Location.Z};
    const FVector To{Crate->Location.X + 300.0f, Crate->Location.Y, Crate->Location.Z};
    EXPECT_GE(ZorvProjectileSystem::SmashThroughMapProps(*World, *Pawn, From, To), 1);
    EXPECT_TRUE(Actor->bDestroyed);
    EXPECT_TRUE(World->NetDriver->GetNetworkObjects().Contains(Actor)) << "the broken crate is a network actor";
    ASSERT_TRUE(StepUntil(300, [&] { return SetAt(Actor, "bDestroyed").has_value(); }))
        << "the client never saw the crate break";
}

} // namespace
