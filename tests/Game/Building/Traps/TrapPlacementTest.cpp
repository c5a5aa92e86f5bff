// How traps enter a match: the trap tool's two placements, thrown traps,
// creative data, the duplicate test, abilities, arming and the zapper.

#include "Game/Building/Traps/TrapTestKit.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/Log.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Building/MapProps.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Building/Traps/ZapperTrap.h"
#include "Rpc/NativeRpcHandlers.h"

#include <cmath>
#include <optional>
#include <string>

using namespace vorel;
using namespace vorel::test;

namespace
{

class TrapPlacement : public TrapWorld
{
};

// A floor slot of the zapper's grid that the small map's baked props fill,
// with no baked floor on its pivot: the town's pieces sit half a cell off
// the players' grid, so a landed zapper never finds one there.
struct FMapFilledSlot
{
    FVector Cell;  // the cell centre at the slot's height
    FVector Pivot;
    float Yaw = 0.0f;
};

std::optional<FMapFilledSlot> MapFilledZapperSlot(UWorld& World)
{
    const ZorvMapStructures& Map = World.GetSubsystem<ZorvMapStructures>();
    for (const ZorvMapProps::FMapProp& Prop : ZorvMapProps::All())
        for (const float Yaw : {0.0f, 90.0f, 180.0f, 270.0f})
            for (int DX = -1; DX <= 1; ++DX)
                for (int DY = -1; DY <= 1; ++DY)
                {
                    const FVector Cell{(std::floor(Prop.Location.X / 512.0f) + float(DX)) * 512.0f,
                                       (std::floor(Prop.Location.Y / 512.0f) + float(DY)) * 512.0f,
                                       std::round(Prop.Location.Z / 384.0f) * 384.0f};
                    const FVector Pivot = ZorvZapperTrap::FloorPivot(Cell.X, Cell.Y, Cell.Z, Yaw);
                    const ZorvMapProps::FMapProp* Blocker = nullptr;
                    if (Map.SlotBlocked(Pivot, 1, Blocker, Yaw) && Blocker == nullptr)
                        return FMapFilledSlot{Cell, Pivot, Yaw};
                }
    return std::nullopt;
}

// A baked floor that stands in its own floor slot: the blocker a thrown
// trap goes on.
const ZorvMapProps::FMapProp* BakedFloorBlockingItsSlot(UWorld& World)
{
    const ZorvMapStructures& Map = World.GetSubsystem<ZorvMapStructures>();
    for (const ZorvMapProps::FMapProp& Prop : ZorvMapProps::All())
    {
        const ZorvMapProps::FMapProp* Blocker = nullptr;
        if (Prop.Kind == EMapPieceKind::Floor && Map.SlotBlocked(Prop.Location, 1, Blocker, Prop.Yaw) &&
            Blocker == &Prop)
            return &Prop;
    }
    return nullptr;
}

TEST_F(TrapPlacement, DuplicateSendIsIgnoredAndATurnedOneIsNot)
{
    Start();
    SetTime(10.0f);
    AZorvWeapon& Tool = Hold(0, "TID_Floor_Spikes");
    const FVector At{100.0f, 50000.0f, 0.0f};
    FLogCapture Capture;
    TS::SpawnDeco(Tool, At, FRotator{0.0f, 0.0f, 0.0f}, nullptr, A::ATTACH_Floor);
    ASSERT_EQ(State().Traps.size(), 1u);
    EXPECT_TRUE(Capture.Contains("ZorvTrapSystem: ServerSpawnDeco - " + StateOf(0).Name.ToString() +
                                 " placed Trap_Floor_Spikes_C (ATTACH_Floor) at (100.00, 50000.00, 0.00) rot 0/0/0 on "
                                 "nothing - behaves as Damage"));
    struct FCase
    {
        FVector Location;
        float Yaw;
        bool bDuplicate;
    };
    const FCase Cases[] = {
        {{100.0f, 50000.0f, 0.0f}, 0.0f, true},    // the same send again
        {{105.0f, 50004.0f, 0.0f}, 359.5f, true},  // 359.5 and 0 are half a degree apart, 6.4 units away
        {{106.0f, 50006.0f, 0.0f}, 0.0f, false},   // 8.5 units away
        {{100.0f, 50000.0f, 0.0f}, 90.0f, false},  // turned
    };
    size_t Expected = 1;
    for (const FCase& Case : Cases)
    {
        TS::SpawnDeco(Tool, Case.Location, FRotator{0.0f, Case.Yaw, 0.0f}, nullptr, A::ATTACH_Floor);
        Expected += Case.bDuplicate ? 0 : 1;
        EXPECT_EQ(State().Traps.size(), Expected) << Case.Location.ToString() << " yaw " << Case.Yaw;
    }
    EXPECT_EQ(Capture.CountOf("a trap already stands at"), 2u);
}

TEST_F(TrapPlacement, ContextTrapOnAWallPlacesTheWallVariantNamingTheContextItem)
{
    Start();
    AZorvWeapon& Tool = Hold(0, "TID_Context_Spikes");
    TS::SpawnDeco(Tool, FVector{0.0f, 50100.0f, 0.0f}, FRotator{}, nullptr, A::ATTACH_Wall);
    ASSERT_EQ(State().Traps.size(), 1u);
    const ABuildingTrap* Trap = State().Traps[0]->Actor.Get();
    ASSERT_NE(Trap, nullptr);
    EXPECT_EQ(*Trap->Class->ClassPath, ZorvTraps::ForPath("TID_Wall_Spikes")->ActorClass);
    EXPECT_EQ(Trap->TrapData, UAssetRegistry::GetOrCreate(ZorvTraps::ForPath("TID_Context_Spikes")->ItemPath));
    EXPECT_EQ(Trap->TrapKind, ETrapKind::Damage);
    EXPECT_EQ(Trap->TrapTeam, StateOf(0).TeamIndex);
    EXPECT_EQ(Trap->PlacerState.Get(), &StateOf(0));
    EXPECT_TRUE(Trap->bReplicates);
    EXPECT_EQ(Trap->Health, 200);
    EXPECT_EQ(Trap->MaxHealth, 200);

    // A context item without a ceiling variant places nothing on a ceiling.
    FLogCapture Capture;
    AZorvWeapon& Totem = Hold(0, "TID_Context_Totem");
    TS::SpawnDeco(Totem, FVector{0.0f, 50100.0f, 0.0f}, FRotator{}, nullptr, A::ATTACH_Ceiling);
    EXPECT_EQ(State().Traps.size(), 1u);
    EXPECT_TRUE(Capture.Contains("TID_Context_Totem has nothing to place on ATTACH_Ceiling, ignoring"));
}

TEST_F(TrapPlacement, BuildingUnderTheTrap)
{
    Start();
    BuildingStructuralSupportSystem& Support = World->GetSubsystem<BuildingStructuralSupportSystem>();
    const FVector Piece{512.0f, 50000.0f, 0.0f};
    const FVector Trap{512.0f, 50100.0f, 10.0f};
    {
        // Only a floor may go under it: a wall request builds a wood floor.
        FLogCapture Capture;
        AZorvWeapon& Tool = Hold(0, "TID_Context_Lantern");
        TS::CreateBuildingAndSpawnDeco(Tool, Piece, FRotator{0.0f, 90.0f, 0.0f}, Trap, FRotator{}, A::ATTACH_Wall);
        ABuildingActor* Floor = Support.FindAt(Piece, 1, 90.0f);
        ASSERT_NE(Floor, nullptr);
        EXPECT_EQ(*Floor->Class->ClassPath, TS::WoodFloorClass);
        ASSERT_EQ(State().Traps.size(), 1u);
        EXPECT_EQ(State().Traps[0]->Actor->AttachedTo.Get(), Floor);
        EXPECT_TRUE(Capture.Contains("ZorvTrapSystem: built a 1 (PBWA_W1_Floor_C) at (512.00, 50000.00, 0.00) yaw 90 "
                                     "for the trap to sit on"));

        // A second request there goes on the floor that stands.
        TS::CreateBuildingAndSpawnDeco(Tool, Piece, FRotator{0.0f, 90.0f, 0.0f}, FVector{512.0f, 50200.0f, 10.0f},
                                       FRotator{}, A::ATTACH_Floor);
        EXPECT_TRUE(Capture.Contains("ZorvTrapSystem: a 1 already stands at (512.00, 50000.00, 0.00) - placing on it"));
        ASSERT_EQ(State().Traps.size(), 2u);
        EXPECT_EQ(State().Traps[1]->Actor->AttachedTo.Get(), Floor);
    }
    struct FCase
    {
        const char* Item;
        A Attachment;
        const char* Line;
    };
    const FCase Refused[] = {
        // A wall item that may build a wall, asked for a floor.
        {"TID_Wall_Spikes", A::ATTACH_Floor, "TID_Wall_Spikes may not build a Floor under itself - ignoring"},
        // An item that builds nothing says so by its flag first.
        {"TID_Floor_Campfire", A::ATTACH_Floor, nullptr},
    };
    for (const FCase& Case : Refused)
    {
        const FTrapDef* Def = ZorvTraps::ForPath(Case.Item);
        if (Case.Line == nullptr && Def->AutoCreateAttachmentBuilding) continue;
        FLogCapture Capture;
        const size_t Before = State().Traps.size();
        AZorvWeapon& Tool = Hold(0, Case.Item);
        TS::CreateBuildingAndSpawnDeco(Tool, FVector{-512.0f, 50000.0f, 0.0f}, FRotator{}, FVector{-512.0f, 50050.0f, 0.0f},
                                       FRotator{}, Case.Attachment);
        EXPECT_EQ(State().Traps.size(), Before) << Case.Item;
        EXPECT_EQ(Support.FindAt(FVector{-512.0f, 50000.0f, 0.0f}, 1, 0.0f), nullptr);
        EXPECT_TRUE(Capture.Contains(Case.Line != nullptr
                                         ? std::string(Case.Line)
                                         : Def->ItemPath + " may not build under itself (bAutoCreateAttachmentBuilding "
                                                           "is false) - ignoring"))
            << Case.Item;
    }
}

TEST_F(TrapPlacement, ToolPlacementsBeyondReachAndPiecesAwayFromTheTrapAreRefused)
{
    Start();
    AZorvWeapon& Tool = Hold(0, "TID_Context_Spikes");
    const FVector Pawn = PawnOf(0).Location;
    BuildingStructuralSupportSystem& Support = World->GetSubsystem<BuildingStructuralSupportSystem>();
    struct FCase
    {
        FVector Building;
        FVector Trap;
        const char* Line;
    };
    const FCase Cases[] = {
        {{Pawn.X + 5000.0f, Pawn.Y, 0.0f}, {Pawn.X + 5000.0f, Pawn.Y + 100.0f, 0.0f}, "beyond reach of its pawn"},
        {{Pawn.X + 1500.0f, Pawn.Y, 0.0f}, {Pawn.X, Pawn.Y + 100.0f, 0.0f}, "more than one building cell from its trap"},
        {{Pawn.X, Pawn.Y + 2600.0f, 0.0f}, {Pawn.X, Pawn.Y + 100.0f, 0.0f}, "beyond reach of its pawn"},
    };
    for (const FCase& Case : Cases)
    {
        FLogCapture Capture;
        TS::CreateBuildingAndSpawnDeco(Tool, Case.Building, FRotator{}, Case.Trap, FRotator{}, A::ATTACH_Floor);
        EXPECT_TRUE(State().Traps.empty());
        EXPECT_EQ(Support.FindAt(Case.Building, 1, 0.0f), nullptr);
        EXPECT_TRUE(Capture.Contains(Case.Line)) << Case.Building.ToString();
    }
    FLogCapture Capture;
    TS::SpawnDeco(Tool, FVector{Pawn.X + 3000.0f, Pawn.Y, 0.0f}, FRotator{}, nullptr, A::ATTACH_Floor);
    EXPECT_TRUE(State().Traps.empty());
    EXPECT_TRUE(Capture.Contains("beyond reach of its pawn"));
    // What a real client sends: a piece in the next cell and the trap on it, close by.
    TS::CreateBuildingAndSpawnDeco(Tool, FVector{Pawn.X + 512.0f, Pawn.Y, 0.0f}, FRotator{},
                                   FVector{Pawn.X + 512.0f, Pawn.Y + 256.0f, 0.0f}, FRotator{}, A::ATTACH_Floor);
    EXPECT_EQ(State().Traps.size(), 1u);
}

TEST_F(TrapPlacement, ThrownTrapOnACeilingBuildsNothing)
{
    Start();
    SetTime(5.0f);
    TS::PlaceThrown(*World, PawnOf(0), ZorvTraps::ZapperContextItemPath(), A::ATTACH_Ceiling,
                    FVector{0.0f, 0.0f, 768.0f}, FVector{0.0f, 0.0f, 768.0f}, FRotator{}, 0.0f);
    ASSERT_EQ(State().Traps.size(), 1u);
    const ABuildingTrap* Trap = State().Traps[0]->Actor.Get();
    EXPECT_EQ(Trap->AttachedTo.Get(), nullptr);
    EXPECT_EQ(*Trap->Class->ClassPath, ZorvTraps::ForPath("TID_Ceiling_Zapper")->ActorClass);
    EXPECT_EQ(World->GetSubsystem<BuildingStructuralSupportSystem>().FindAt(FVector{0.0f, 0.0f, 768.0f}, 1, 0.0f),
              nullptr);

    // Unknown items are refused with their line.
    FLogCapture Capture;
    TS::PlaceThrown(*World, PawnOf(0), "/Game/X/Nothing.Nothing", A::ATTACH_Floor, FVector{}, FVector{}, FRotator{}, 0);
    EXPECT_TRUE(Capture.Contains("ZorvTrapSystem: thrown trap /Game/X/Nothing.Nothing is not in the trap table - ignoring"));
    EXPECT_EQ(State().Traps.size(), 1u);
}

TEST_F(TrapPlacement, LevelTrapsAbilitiesArmingAndNobody)
{
    for (const char* Abilities : {"", "0"})
    {
        SCOPED_TRACE(std::string("TRAP_ABILITIES=") + Abilities);
        Start(*Abilities ? std::vector<FSettingPair>{{"TRAP_ABILITIES", Abilities}} : std::vector<FSettingPair>{});
        SetTime(50.0f);
        FLogCapture Capture;
        ABuildingTrap* Lantern = Level("TID_Floor_Lantern", FVector{0.0f, 0.0f, 0.0f});
        ASSERT_NE(Lantern, nullptr);
        const TS::FTrapRuntime* Record = RecordOf(Lantern);
        ASSERT_NE(Record, nullptr);
        EXPECT_EQ(Record->Behaviour, nullptr);
        EXPECT_FLOAT_EQ(Record->ArmedAt, 50.1f);
        EXPECT_TRUE(Record->InCooldown);
        EXPECT_FLOAT_EQ(Record->CooldownEndsAt, 51.0f);
        EXPECT_TRUE(Record->CooldownEffect.has_value());
        EXPECT_EQ(Lantern->TrapTeam, 255);
        EXPECT_EQ(Lantern->TrapKind, ETrapKind::None);
        EXPECT_TRUE(Capture.Contains("ZorvTrapSystem: prefab - nobody placed Trap_Floor_Lantern_C (ATTACH_Floor) at "
                                     "(0.00, 0.00, 0.00) rot 0/0/0 on nothing - no behaviour modelled for it"));
        const size_t Granted = Lantern->AbilitySystem->ActivatableAbilities.Items.size();
        if (*Abilities)
        {
            EXPECT_EQ(Granted, 0u);
            EXPECT_FALSE(Capture.Contains("no ability known"));
        }
        else
        {
            // The lantern has no ability row: only the generic one.
            EXPECT_EQ(Granted, 1u);
            EXPECT_TRUE(Capture.Contains("no ability known for " + ZorvTraps::ForPath("TID_Floor_Lantern")->ActorClass));
            ABuildingTrap* Spikes = Level("TID_Floor_Spikes", FVector{1000.0f, 0.0f, 0.0f});
            EXPECT_EQ(Spikes->AbilitySystem->ActivatableAbilities.Items.size(), 2u);
        }
        // The cooldown ends on the tick that reaches it.
        TickAt(50.9f);
        EXPECT_TRUE(RecordOf(Lantern)->InCooldown);
        TickAt(51.0f);
        EXPECT_FALSE(RecordOf(Lantern)->InCooldown);
        EXPECT_FALSE(RecordOf(Lantern)->CooldownEffect.has_value());
    }
}

TEST_F(TrapPlacement, LevelTrapWallClassAndDuplicate)
{
    Start();
    FLogCapture Capture;
    const std::string WallClass = ZorvTraps::ForPath("TID_Wall_Spikes")->ActorClass;
    std::string Lower = WallClass;
    for (char& C : Lower) C = char(std::tolower(static_cast<unsigned char>(C)));
    ABuildingTrap* Placed = nullptr;
    EXPECT_TRUE(TS::PlaceLevelTrap(*World, &StateOf(0), Lower, FVector{}, FRotator{}, nullptr, Placed));
    ASSERT_NE(Placed, nullptr);
    EXPECT_TRUE(Capture.Contains("(ATTACH_Wall)"));
    ABuildingTrap* Again = Placed;
    EXPECT_TRUE(TS::PlaceLevelTrap(*World, &StateOf(0), WallClass, FVector{1.0f, 0.0f, 0.0f}, FRotator{}, nullptr, Again));
    EXPECT_EQ(Again, nullptr);
    EXPECT_FALSE(TS::PlaceLevelTrap(*World, &StateOf(0), "/Game/X/NoTrap.NoTrap_C", FVector{}, FRotator{}, nullptr, Again));
}

TEST_F(TrapPlacement, TagModeCooldowns)
{
    Start({{"TRAP_ARM_MODE", "tags"}});
    ABuildingTrap* Trap = Level("TID_Floor_Spikes", FVector{});
    TS::FTrapRuntime& Record = *RecordOf(Trap);
    UZorvAbilitySystemComponent& Component = *Trap->AbilitySystem;
    EXPECT_FALSE(Record.CooldownEffect.has_value());
    TS::BeginCooldown(*World, Record, TS::ArmCooldownEffect, 10.0f);
    EXPECT_EQ(std::count(Component.MinimalReplicationTags.begin(), Component.MinimalReplicationTags.end(),
                         std::string(TS::CooldownTag)),
              1);
    EXPECT_TRUE(Component.bUseMinimalReplicationTags);
    EXPECT_TRUE(Component.ActiveGameplayEffects.Items.empty());
    TS::EndCooldown(*World, Record);
    EXPECT_TRUE(Component.MinimalReplicationTags.empty());
    EXPECT_FALSE(Record.InCooldown);
    EXPECT_EQ(Record.CooldownEndsAt, 0.0f);
}

TEST(ZapperTrap, GridHelpers)
{
    struct FYaw
    {
        float In, Out;
    };
    for (const FYaw& C : {FYaw{44, 0}, {45, 0}, {135, 180}, {225, 180}, {315, 0}, {-100, 270}, {90, 90}})
    {
        AActor Actor;
        Actor.Rotation.Yaw = C.In;
        EXPECT_EQ(ZorvZapperTrap::CardinalYaw(Actor), C.Out) << C.In;
    }
    EXPECT_EQ(ZorvZapperTrap::FloorPivot(0, 0, 0, 0), (FVector{0, -256, 0}));
    EXPECT_EQ(ZorvZapperTrap::FloorPivot(0, 0, 0, 90), (FVector{256, 0, 0}));
    EXPECT_EQ(ZorvZapperTrap::FloorPivot(0, 0, 0, 180), (FVector{0, 256, 0}));
    EXPECT_EQ(ZorvZapperTrap::FloorPivot(0, 0, 0, 270), (FVector{-256, 0, 0}));
}

TEST_F(TrapPlacement, ZapperLandingSlots)
{
    struct FCase
    {
        FVector Point;
        FVector Normal;
        float ThrowerYaw;
        FVector Pivot;
        float Yaw;
        const char* Item;  // the variant placed
    };
    const FCase Cases[] = {
        {{100, -300, 50}, {0, 0, 1}, 44, {0, -768, 0}, 0, "TID_Floor_Zapper"},
        {{100, -300, 50}, {0, 0, 1}, 135, {0, -256, 0}, 180, "TID_Floor_Zapper"},
        {{700, 300, 390}, {0, 0, -1}, -100, {256, 512, 768}, 270, "TID_Ceiling_Zapper"},
        {{700, 300, 390}, {0, 1, 0}, 0, {512, 256, 384}, 0, "TID_Wall_Zapper"},
        {{700, 300, 390}, {-1, 0, 0}, 0, {768, 512, 384}, 90, "TID_Wall_Zapper"},
        {{100, -300, 50}, {0.866f, 0, 0.5f}, 44, {0, -768, 0}, 0, "TID_Floor_Zapper"},  // z exactly 0.5: a floor
        {{700, 300, 390}, {0.71414284f, 0, -0.7f}, 0, {768, 512, 384}, 90, "TID_Wall_Zapper"},  // -0.7: a wall
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Point.ToString() + " normal " + Case.Normal.ToString());
        Start();
        PawnOf(0).Rotation.Yaw = Case.ThrowerYaw;
        ZorvZapperTrap::Place(*World, Case.Point, Case.Normal, &PawnOf(0));
        ASSERT_EQ(State().Traps.size(), 1u);
        const ABuildingTrap* Trap = State().Traps[0]->Actor.Get();
        EXPECT_EQ(Trap->Location, Case.Pivot);
        EXPECT_EQ(Trap->Rotation.Yaw, Case.Yaw);
        EXPECT_EQ(*Trap->Class->ClassPath, ZorvTraps::ForPath(Case.Item)->ActorClass);
        // The zapper may build a floor or a wall under itself, never a ceiling.
        EXPECT_EQ(Trap->AttachedTo.IsValid(), std::string_view(Case.Item) != "TID_Ceiling_Zapper");
    }
    Start();
    FLogCapture Capture;
    ZorvZapperTrap::Place(*World, FVector{}, FVector{0, 0, 1}, nullptr);
    EXPECT_TRUE(State().Traps.empty());
    EXPECT_EQ(Capture.Text(), "");
    Start({{"ZAPPER", "0"}});
    ZorvZapperTrap::Place(*World, FVector{}, FVector{0, 0, 1}, &PawnOf(0));
    EXPECT_TRUE(State().Traps.empty());
}

TEST_F(TrapPlacement, ThrownTrapInASlotTheMapFills)
{
    // The map's answer is taken as it stands: the trap goes on no piece of
    // its own, with a line naming what took the slot; with the check off a
    // floor is built as on open ground.
    struct FCase
    {
        bool bWithBlocker;  // thrown onto a baked floor's own slot, else a zapper landing in the town
        const char* MapCheck;  // ZAPPER_MAP_CHECK, "" for unset
        bool bChecked;
    };
    const FCase Cases[] = {
        {true, "", true}, {false, "", true}, {true, "no", true}, {true, "0", false}, {false, "0", false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.bWithBlocker ? "blocker" : "no blocker") + ", ZAPPER_MAP_CHECK=" + Case.MapCheck);
        Start(*Case.MapCheck ? std::vector<FSettingPair>{{"ZAPPER_MAP_CHECK", Case.MapCheck}}
                             : std::vector<FSettingPair>{});
        FVector Pivot;
        float Yaw = 0.0f;
        std::string Ending = " - no piece made";
        FLogCapture Capture;
        if (Case.bWithBlocker)
        {
            const ZorvMapProps::FMapProp* Floor = BakedFloorBlockingItsSlot(*World);
            ASSERT_NE(Floor, nullptr) << "no baked floor blocks its own slot";
            Pivot = Floor->Location;
            Yaw = Floor->Yaw;
            Ending = " (" + Floor->Name + ") - the trap goes on it";
            TS::PlaceThrown(*World, PawnOf(0), ZorvTraps::ZapperContextItemPath(), A::ATTACH_Floor, Pivot, Pivot,
                            FRotator{0.0f, Yaw, 0.0f}, Yaw);
        }
        else
        {
            const std::optional<FMapFilledSlot> Slot = MapFilledZapperSlot(*World);
            ASSERT_TRUE(Slot.has_value()) << "the small map fills no floor slot of the zapper's grid";
            Pivot = Slot->Pivot;
            Yaw = Slot->Yaw;
            PawnOf(0).Rotation.Yaw = Yaw;
            ZorvZapperTrap::Place(*World, FVector{Slot->Cell.X + 100.0f, Slot->Cell.Y - 60.0f, Slot->Cell.Z + 20.0f},
                                  FVector{0, 0, 1}, &PawnOf(0));
        }
        ASSERT_EQ(State().Traps.size(), 1u) << Capture.Text();
        const ABuildingTrap* Trap = State().Traps[0]->Actor.Get();
        EXPECT_EQ(Trap->Location, Pivot);
        EXPECT_EQ(Trap->Rotation.Yaw, Yaw);
        EXPECT_EQ(*Trap->Class->ClassPath, ZorvTraps::ForPath("TID_Floor_Zapper")->ActorClass);
        const std::string Taken = "ZorvTrapSystem: thrown trap's 1 slot at " + Pivot.ToString() + " is taken by the map";
        EXPECT_EQ(Capture.Contains(Taken + Ending), Case.bChecked) << Capture.Text();
        EXPECT_EQ(Capture.Contains(Taken), Case.bChecked) << Capture.Text();
        const ABuildingActor* Built = World->GetSubsystem<BuildingStructuralSupportSystem>().FindAt(Pivot, 1, Yaw);
        EXPECT_EQ(Built != nullptr, !Case.bChecked) << "a piece is built only when the map is not asked";
        EXPECT_EQ(Trap->AttachedTo.Get(), Built);
    }
}

} // namespace
