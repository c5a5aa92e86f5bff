// A scripted client joined over loopback UDP opens and shuts a door of the
// map's own walls: it reports the wall's level loaded, names the wall by its
// path in that level, and is shown the door open; a server sweep through
// the doorway then passes, and once the door is shut again it stops at the
// leaf. The same wall under a package prefix the client never reported is
// an invented level actor, which the full cap refuses. A door of every class
// the map places with a leaf turns a server-flown projectile back while shut
// and lets it through once the client has opened it.

#include "../Channels/Actor/WatchedActors.h"
#include "TestKit/ChannelLookup.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Channels/Actor/ActorChannelWriters.h"
#include "Data/DoorPlacements.h"
#include "Data/MapWalls.h"
#include "Game/Building/BuildingWall.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Game/Building/MapDoors.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Game/Weapons/WeaponStats.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "Physics/PhysicsWorld.h"
#include "Replication/NativeClassNetCache.h"
#include "Rpc/RpcGates.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

class MapDoorsOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override
    {
        Listen({{"NET_CONNECTION_TIMEOUT", "60"}});
        Client = std::make_unique<FScriptedClient>(World->NetDriver->GetLocalAddr());
        Connection = JoinOverUdp(*Client, "Foo?Name=Opener", "Opener");
        ASSERT_NE(Connection, nullptr);
        Controller = Connection->PlayerController.Get();
        ASSERT_NE(Controller, nullptr);
        Controller->bClientPawnLoaded = true;
        ASSERT_NE(Controller->Pawn.Get(), nullptr);
        ASSERT_TRUE(StepUntil(300, [&] { return ChannelOf(*Controller).has_value(); }));
    }

    template <typename FDone>
    bool StepUntil(int MaxSteps, FDone&& Done)
    {
        for (int Round = 0; Round < MaxSteps; ++Round)
        {
            TickTalking(*Client, 1);
            Watched.Collect(*Connection, *Client, World->TimeSeconds);
            if (Done()) return true;
        }
        return false;
    }

    std::optional<uint32_t> ChannelOf(const AActor& Actor) const { return test::ChannelOf(*Connection, &Actor); }

    // One field on the controller (or its interaction component), reliably.
    void Send(std::string_view Rpc, const FClientBits& Params, bool bOnInteraction)
    {
        const FClassNetCache& Chain = bOnInteraction
                                          ? NativeClassNetCache::InteractionComponentLevel()
                                          : NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Controller));
        FClientField Field{uint32_t(Chain.GetFromName(std::string(Rpc))->FieldNetIndex), Params, {}};
        FClientBits Ref;
        if (bOnInteraction) Ref.ObjectPath(Controller->Name.ToString() + ".InteractionComp");
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(Chain.GetMaxIndex()), bOnInteraction ? &Ref : nullptr);
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Client->SendActorBunch(*ChannelOf(*Controller), Bytes.data(), Bits.Num(), true);
    }

    void Interact(const std::string& Path)
    {
        // ServerAttemptInteract: the wall by its path, no component, type 0, no data.
        FClientBits Interact;
        Interact.Bit(true).ObjectPath(Path).Bit(true).ObjectId(0).Bit(true).U8(0).Bit(true).ObjectId(0);
        const int64_t Before = Connection->RpcStats.Dispatched;
        Send("ServerAttemptInteract", Interact, true);
        ASSERT_TRUE(StepUntil(300, [&] { return Connection->RpcStats.Dispatched > Before; }));
    }

    // The wall's level reported loaded, then the door toggled by its path there.
    void ToggleInLevel(const std::string& Level, const std::string& Actor)
    {
        const std::string Package = "/Game/Vorel/Maps/Sublevels/" + Level;
        if (!Connection->VisibleLevelNames.contains(Package))
        {
            FClientBits Visible;
            Visible.Bit(true).Bit(true).Bit(true).NameText(Package);
            Send("ServerUpdateLevelVisibility", Visible, false);
            ASSERT_TRUE(StepUntil(300, [&] { return Connection->VisibleLevelNames.contains(Package); }));
        }
        Interact(Package + "." + Level + ":PersistentLevel." + Actor);
    }

    std::unique_ptr<FScriptedClient> Client;
    UNetConnection* Connection = nullptr;
    APlayerController* Controller = nullptr;
    FWatchedActors Watched;
};

// A placed wall of a class with a door whose name no other row has, and a
// level that lists it.
struct FDoorWall
{
    const ZorvMapDoors::FPlaced* Leaf = nullptr;
    std::string Level;
};

FDoorWall FindDoorWall()
{
    std::map<std::string_view, int> RowsOf;
    for (const ZorvDoorPlacements::FWallRow& Row : ZorvDoorPlacements::Rows()) ++RowsOf[Row.Name];
    for (const ZorvMapDoors::FPlaced& Leaf : ZorvMapDoors::PlacedLeaves().All())
    {
        if (RowsOf[Leaf.Name] != 1 || std::fmod(Leaf.Transform.Rotation.Z, 0.5f) != 0.0f) continue;
        for (const std::string_view Key : ZorvMapWalls::KeyList())
            if (Key.substr(Key.find('.') + 1) == Leaf.Name) return {&Leaf, std::string(Key.substr(0, Key.find('.')))};
    }
    return {};
}

TEST_F(MapDoorsOverUdp, AMapDoorOpensForTheClientThatHasItsLevelAndLetsSweepsThroughTheDoorway)
{
    const FDoorWall Door = FindDoorWall();
    ASSERT_NE(Door.Leaf, nullptr);
    const ZorvMapDoors::FPlaced& Leaf = *Door.Leaf;
    const std::string Package = "/Game/Vorel/Maps/Sublevels/" + Door.Level;
    const std::string Path = Package + "." + Door.Level + ":PersistentLevel." + Leaf.Name;
    const std::string Invented = "/Game/Invented/Elsewhere/" + Door.Level + "." + Door.Level + ":PersistentLevel." + Leaf.Name;

    // The world has invented as many level actors as it allows.
    for (int I = 0; I < int(RpcGates::InventedLevelActorCap); ++I)
        ASSERT_TRUE(RpcGates::AdmitLevelActorPath(*World, "/Game/Invented/Actor_" + std::to_string(I), false));
    // The player stands at the wall.
    Controller->Pawn->SetActorLocation(Leaf.Location);

    // Under a prefix the client never reported, the wall is one more invented actor.
    Interact(Invented);
    EXPECT_EQ(World->MapActorRegistry.Find(Invented), nullptr) << "the cap refuses the invented path";

    // The client reports the wall's level loaded, then opens the door by its path there.
    FClientBits Level;
    Level.Bit(true).Bit(true).Bit(true).NameText(Package);
    Send("ServerUpdateLevelVisibility", Level, false);
    ASSERT_TRUE(StepUntil(300, [&] { return Connection->VisibleLevelNames.contains(Package); }));
    Watched.Consumed = Client->ChannelBunches.size();
    Interact(Path);
    auto* Wall = dynamic_cast<ABuildingWall*>(World->MapActorRegistry.Find(Path));
    ASSERT_NE(Wall, nullptr) << "a level the client has loaded is the content's";
    Watched.Watch(*Wall);
    ASSERT_TRUE(StepUntil(400, [&] {
        const auto& Open = Watched.Seen(Wall, "bDoorOpen");
        return !Open.empty() && Open.back().Value.Int == 1;
    })) << "the client never saw the door open";
    ZorvMapDoors::FOpenDoors& Open = World->GetSubsystem<ZorvMapDoors::FOpenDoors>();
    EXPECT_TRUE(Open.Contains(Leaf.Key));

    // A sweep through the middle of the leaf, across the wall.
    const FVector Middle{(Leaf.Min.X + Leaf.Max.X) / 2, (Leaf.Min.Y + Leaf.Max.Y) / 2, (Leaf.Min.Z + Leaf.Max.Z) / 2};
    const FVector Across = Leaf.Transform.Rotation.Rotate(FVector{0.0f, 1.0f, 0.0f});
    const auto Through = [&] {
        return FPhysicsWorld::SweepSphere(World.get(), nullptr, false, Middle.X - 300 * Across.X,
                                          Middle.Y - 300 * Across.Y, Middle.Z, 600 * Across.X, 600 * Across.Y, 0.0f,
                                          5.0f);
    };
    EXPECT_NE(Through().Name.View(), "a shut map door") << "the open doorway lets the sweep through";

    // Shut again (once the toggle's cooldown has passed), the leaf stops it.
    const float Opened = World->TimeSeconds;
    ASSERT_TRUE(StepUntil(400, [&] { return World->TimeSeconds > Opened + 1.0f; }));
    Interact(Path);
    ASSERT_TRUE(StepUntil(400, [&] {
        const auto& Shut = Watched.Seen(Wall, "bDoorOpen");
        return !Shut.empty() && Shut.back().Value.Int == 0;
    })) << "the client never saw the door shut";
    EXPECT_FALSE(Open.Contains(Leaf.Key));
    const FSweepHit Stopped = Through();
    EXPECT_EQ(Stopped.Name.View(), "a shut map door");
    EXPECT_EQ(Stopped.Actor, nullptr);
    EXPECT_LT(Stopped.Time, 0.5f);
    EXPECT_EQ(Client->Unreadable, 0);
}

// One placed door wall of each class the map places with a shut leaf: a
// placement whose name no other row has, whose level lists it, and whose
// doorway nothing but its own leaf blocks on the way through.
struct FClassDoor
{
    std::string Class;
    const ZorvMapDoors::FPlaced* Leaf = nullptr;
    std::string Level;
    FVector Start;
    FVector Across;
};

std::string Folded(std::string_view Text)
{
    std::string Out(Text);
    for (char& C : Out) C = char(std::tolower(static_cast<unsigned char>(C)));
    return Out;
}

std::vector<FClassDoor> DoorOfEveryPlacedClass(UWorld& World, float Radius)
{
    std::set<std::string> Shaped;
    for (const ZorvMapDoors::FDoorShape& Shape : ZorvMapDoors::Shapes()) Shaped.insert(Folded(Shape.Class));
    const ZorvDoorPlacements::FTable& Table = ZorvDoorPlacements::Table();
    std::map<std::string_view, int> RowsOf;
    for (const ZorvDoorPlacements::FWallRow& Row : Table.Rows) ++RowsOf[Row.Name];
    std::map<std::string, std::string> LevelOf;
    for (const std::string_view Key : ZorvMapWalls::KeyList())
        LevelOf.try_emplace(std::string(Key.substr(Key.find('.') + 1)), std::string(Key.substr(0, Key.find('.'))));

    // The placed leaves stand in row order, one for each row of a shaped class.
    const std::span<const ZorvMapDoors::FPlaced> Placed = ZorvMapDoors::PlacedLeaves().All();
    std::map<std::string, FClassDoor> Found;
    std::set<std::string> Placing;
    size_t Next = 0;
    for (size_t I = 0; I < Table.Rows.size(); ++I)
    {
        const std::string Class = Folded(Table.Classes[I]);
        if (!Shaped.contains(Class)) continue;
        Placing.insert(Class);
        const ZorvMapDoors::FPlaced& Leaf = Placed[Next++];
        EXPECT_EQ(Leaf.Name, Table.Rows[I].Name) << "the leaves stand in row order";
        if (Found.contains(Class) || RowsOf[Leaf.Name] != 1) continue;
        const auto Level = LevelOf.find(std::string(Leaf.Name));
        if (Level == LevelOf.end()) continue;
        const FVector Middle{(Leaf.Min.X + Leaf.Max.X) / 2, (Leaf.Min.Y + Leaf.Max.Y) / 2, (Leaf.Min.Z + Leaf.Max.Z) / 2};
        const FVector Across = Leaf.Transform.Rotation.Rotate(FVector{0.0f, 1.0f, 0.0f});
        const FVector Start{Middle.X - 150 * Across.X, Middle.Y - 150 * Across.Y, Middle.Z};
        const FSweepHit First = FPhysicsWorld::SweepSphere(&World, nullptr, true, Start.X, Start.Y, Start.Z,
                                                           600 * Across.X, 600 * Across.Y, 0.0f, Radius);
        if (First.Name.View() != "a shut map door") continue;
        Found[Class] = {std::string(Table.Classes[I]), &Leaf, Level->second, Start, Across};
    }
    EXPECT_EQ(Next, Placed.size());
    EXPECT_EQ(Found.size(), Placing.size()) << "a class placed with a leaf has no door to try";
    std::vector<FClassDoor> Doors;
    for (auto& [Class, Door] : Found) Doors.push_back(std::move(Door));
    return Doors;
}

// A server-flown projectile through the doorway of a door of every class the
// map places: the shut leaf turns it back, and once the client has opened the
// door through its interaction it flies through.
TEST_F(MapDoorsOverUdp, EveryPlacedDoorClassTurnsAFlownProjectileBackShutAndLetsItThroughOpen)
{
    APawn& Pawn = *Controller->Pawn;
    const FWeaponStats* Launcher = ZorvWeaponStats::For("WID_Launcher_Vorel_Grenade");
    ASSERT_NE(Launcher, nullptr);
    ASSERT_TRUE(Launcher->ProjectileClass.has_value());
    const float Radius = ZorvProjectileSystem::CollisionRadius(*World);
    const std::vector<FClassDoor> Doors = DoorOfEveryPlacedClass(*World, Radius);
    ASSERT_GE(Doors.size(), 77u);
    ZorvMapDoors::FOpenDoors& Open = World->GetSubsystem<ZorvMapDoors::FOpenDoors>();

    // Where the projectile is, along the doorway's axis from the leaf, after
    // a fifth of a second at 3,000 units a second without gravity.
    const auto Fly = [&](const FClassDoor& Door) -> std::optional<float> {
        const FVector Velocity{3000.0f * Door.Across.X, 3000.0f * Door.Across.Y, 0.0f};
        AZorvProjectileBase* Shot = ZorvProjectileSystem::LaunchWeaponGrenade(
            Pawn, "WID_Launcher_Vorel_Grenade", *Launcher->ProjectileClass, Door.Start, Velocity,
            [](AZorvProjectileBase& Grenade) {
                Grenade.GravityScaleOverride = 0.0f;
                Grenade.BouncinessOverride = 0.5f;
                Grenade.FuseAfterFirstBounce = -1.0f;
            },
            60.0f);
        if (Shot == nullptr) return std::nullopt;
        const float Launched = World->TimeSeconds;
        if (!StepUntil(400, [&] { return World->TimeSeconds >= Launched + 0.2f; })) return std::nullopt;
        const FVector& At = Shot->FlightPosition;
        const float Along = (At.X - Door.Start.X) * Door.Across.X + (At.Y - Door.Start.Y) * Door.Across.Y - 150.0f;
        Shot->Destroy();
        return Along;
    };

    for (const FClassDoor& Door : Doors)
    {
        SCOPED_TRACE(Door.Class + " " + std::string(Door.Leaf->Name));
        const ZorvMapDoors::FPlaced& Leaf = *Door.Leaf;
        // The player stands beside the doorway, out of the projectile's way.
        const FVector Beside = Leaf.Transform.Rotation.Rotate(FVector{260.0f, 0.0f, 0.0f});
        Pawn.SetActorLocation(FVector{Leaf.Location.X + Beside.X, Leaf.Location.Y + Beside.Y, Leaf.Location.Z});
        ASSERT_FALSE(Open.Contains(Leaf.Key));
        const std::optional<float> Shut = Fly(Door);
        ASSERT_TRUE(Shut.has_value());
        EXPECT_LT(*Shut, 0.0f) << "the shut leaf turns the projectile back";

        ToggleInLevel(Door.Level, std::string(Leaf.Name));
        ASSERT_TRUE(StepUntil(100, [&] { return Open.Contains(Leaf.Key); })) << "the client's toggle opens the door";
        const std::optional<float> Through = Fly(Door);
        ASSERT_TRUE(Through.has_value());
        EXPECT_GT(*Through, 300.0f) << "the open doorway lets it through";
    }
    EXPECT_EQ(Client->Unreadable, 0);
}

} // namespace
