// The trap tick: boxes, arming and dispatch, launch pads, triggered traps,
// darts, poison, the campfire and vehicle spawners.

#include "Game/Building/Traps/TrapTestKit.h"

#include "Abilities/ZorvAttributeSet.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/Log.h"
#include "Core/PeerLog.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/ZorvVolume.h"
#include "Game/Vehicles/MechDrops.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "GameModes/ClientCalls.h"

#include <cmath>

using namespace vorel;
using namespace vorel::test;

namespace
{

class TrapTick : public TrapWorld
{
protected:
    float LifeOf(size_t Index)
    {
        const UZorvHealthSet* Set = StateOf(Index).HealthSet;
        return Set->Health + Set->Shield;
    }
    // A device option as a client's update stores it.
    void SetOption(AActor& Device, const char* Key, const char* Text)
    {
        const std::vector<ZorvCreativeOptions::FPair> Pairs{{Key, Text}};
        ZorvCreativeOptions::Set(*World, Device, Pairs);
    }
};

void ExpectNear(const FVector& Got, const FVector& Want, float Tolerance = 0.01f)
{
    EXPECT_NEAR(Got.X, Want.X, Tolerance);
    EXPECT_NEAR(Got.Y, Want.Y, Tolerance);
    EXPECT_NEAR(Got.Z, Want.Z, Tolerance);
}

TEST(TrapBoxes, SlackLimitsAxesAndSizes)
{
    AActor Trap;
    FTrapBehaviour Box;
    Box.Center = FVector{0, 256, 58};
    Box.Extent = FVector{200, 200, 30};
    using TS = ZorvTrapSystem;
    struct FCase
    {
        FVector Point;
        bool Overlaps, Near, Plain;
    };
    const FCase Cases[] = {
        {{240, 256, 58}, true, true, false},     // E.x + 40
        {{240.5f, 256, 58}, false, true, false}, // just beyond
        {{0, 256, 58 + 126}, true, true, false}, // E.z + 96 above
        {{0, 256, 58 - 127}, false, true, false},
        {{200, 456, 88}, true, true, true},       // the box's corner
        {{0, 256, 58 + 30 + 1146}, false, true, false},
        {{0, 256, 58 + 30 + 1147}, false, false, false},
        {{0, 256, 58 - 30 - 246}, false, true, false},
        {{0, 256, 58 - 30 - 247}, false, false, false},
        {{390, 256, 58}, false, true, false},
        {{391, 256, 58}, false, false, false},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(TS::Overlaps(Trap, Box, C.Point), C.Overlaps) << C.Point.ToString();
        EXPECT_EQ(TS::OverlapsNear(Trap, Box, C.Point), C.Near) << C.Point.ToString();
        EXPECT_EQ(TS::OverlapsBox(Trap, Box, C.Point), C.Plain) << C.Point.ToString();
    }
    // Turned by 90 degrees, the box's +Y side lies along world -X.
    Trap.Rotation.Yaw = 90.0f;
    EXPECT_TRUE(TS::Overlaps(Trap, Box, FVector{-256, 0, 58}));
    EXPECT_FALSE(TS::Overlaps(Trap, Box, FVector{256, 0, 58}));
    ExpectNear(TS::AxisOf(Trap, 0), FVector{0, 1, 0}, 1e-6f);
    ExpectNear(TS::AxisOf(Trap, 1), FVector{-1, 0, 0}, 1e-6f);
    ExpectNear(TS::AxisOf(Trap, 5), FVector{0, 0, 1}, 1e-6f);
    EXPECT_EQ(TS::WithSize(FVector{}, 7.0f), (FVector{0, 0, 7}));
    EXPECT_EQ(TS::ClampSize(FVector{0.00001f, 0, 0}, 0.0f), (FVector{0.00001f, 0, 0}));
    EXPECT_EQ(TS::ClampSize(FVector{3, 4, 0}, 10.0f), (FVector{3, 4, 0}));
    ExpectNear(TS::ClampSize(FVector{30, 40, 0}, 10.0f), FVector{6, 8, 0});
}

TEST(TrapPads, BounceVectorsAndClientLaunchTests)
{
    using TS = ZorvTrapSystem;
    ExpectNear(TS::FloorBounceVelocity(FVector{0, 0, -2000}, FVector{0, 0, 1}), FVector{0, 0, 1600});
    const FVector Slide = TS::FloorBounceVelocity(FVector{1000, 0, 0}, FVector{0, 0, 1});
    ExpectNear(Slide, FVector{800.0f * 1600.0f / 1700.0f, 0, 1500.0f * 1600.0f / 1700.0f});
    ExpectNear(TS::FloorBounceVelocity(FVector{0, 0, 2000}, FVector{0, 0, -1}), FVector{0, 0, -1600});
    AActor Pad;
    Pad.Rotation.Yaw = 90.0f;
    ExpectNear(TS::WallBounceVelocity(TS::AxisOf(Pad, 1)), FVector{-1600, 0, 800});

    using K = ETrapKind;
    struct FCase
    {
        K Kind;
        FVector V;
        bool bLaunched;
    };
    const FCase Cases[] = {{K::LaunchPad, {0, 0, 1501}, true},          {K::LaunchPad, {0, 0, 1500}, false},
                           {K::FloorBouncer, {0, 0, 1001}, true},       {K::CeilingBouncer, {0, 0, -1001}, true},
                           {K::CeilingBouncer, {0, 0, 1001}, false},    {K::JumpPad, {0, 0, 1201}, true},
                           {K::JumpPadDirectional, {1300, 0, 901}, true}, {K::JumpPadDirectional, {1100, 0, 901}, false},
                           {K::WallBouncer, {1201, 0, 0}, true},        {K::WallBouncer, {1200, 0, 0}, false}};
    for (const FCase& C : Cases) EXPECT_EQ(TS::LaunchedByClient(C.Kind, C.V), C.bLaunched) << C.V.ToString();
}

TEST_F(TrapTick, LaunchPadClientAndServerLaunches)
{
    for (const char* Mode : {"", "server", "0"})
    {
        SCOPED_TRACE(std::string("TRAP_SERVER_LAUNCH=") + Mode);
        Start(*Mode ? std::vector<FSettingPair>{{"TRAP_SERVER_LAUNCH", Mode}} : std::vector<FSettingPair>{});
        SetTime(10.0f);
        ABuildingTrap* Pad = Level("TID_Floor_Player_Launch_Pad_Orvane", FVector{});
        APawn& Pawn = PawnOf(0);
        Pawn.SetActorLocation(FVector{0, 256, 48});
        Pawn.EstimatedVelocity = FVector{10, 20, 0};
        FLogCapture Capture;
        TickAt(10.2f);
        if (std::string_view(Mode) == "server")
        {
            // Launched on the tick it stepped in.
            EXPECT_TRUE(Pawn.bMovementModeCorrectionPending);
            EXPECT_EQ(Pawn.CorrectionMovementMode, APawn::MoveFalling);
            EXPECT_EQ(Pawn.CorrectionVelocity, (FVector{10, 20, 4500}));
            EXPECT_TRUE(Pawn.bIsSkydivingFromLaunchPad);
            EXPECT_EQ(Pad->LaunchedPawn.Get(), &Pawn);
            EXPECT_FALSE(Capture.Contains("did not launch itself"));
            EXPECT_NEAR(Pawn.ShockwaveImmuneUntil, 18.2f, 1e-4f);
            continue;
        }
        EXPECT_FALSE(Pawn.bMovementModeCorrectionPending);
        // The client launches itself within the grace.
        Pawn.EstimatedVelocity = FVector{0, 0, 1600};
        TickAt(10.4f);
        EXPECT_FALSE(Pawn.bMovementModeCorrectionPending);
        EXPECT_TRUE(Capture.Contains("launched itself off " + Pad->Name.ToString() +
                                     " (client-side, stepped into the box, velocity 1600 up)"));
        EXPECT_NEAR(Pawn.ShockwaveImmuneUntil, 18.4f, 1e-4f);
        EXPECT_EQ(Pad->LaunchedPawn.Get(), &Pawn);

        // A pawn that leaves, comes back and stays still: after the grace the
        // server launches it, or with "0" leaves it.
        Pawn.SetActorLocation(FVector{0, 5000, 0});
        Pawn.EstimatedVelocity = FVector{};
        TickAt(13.0f);
        Pawn.SetActorLocation(FVector{0, 256, 48});
        TickAt(13.1f);
        TickAt(13.45f);
        if (*Mode)
        {
            EXPECT_FALSE(Pawn.bMovementModeCorrectionPending);
            EXPECT_TRUE(Capture.Contains("and TRAP_SERVER_LAUNCH=0 - leaving it."));
        }
        else
        {
            EXPECT_TRUE(Pawn.bMovementModeCorrectionPending);
            EXPECT_TRUE(Capture.Contains("within 0.30s - launching it from the server"));
        }
    }
}

// Every launch off a pad is the client's doing (it walks onto the pad), so
// its lines keep to the peers' budget however often a client repeats it.
TEST_F(TrapTick, PadLinesAClientRepeatsKeepToThePeerBudget)
{
    Start();
    SetTime(10.0f);
    Level("TID_Floor_Player_Launch_Pad_Orvane", FVector{});
    APawn& Pawn = PawnOf(0);
    FLogCapture Capture;
    const int64_t SuppressedBefore = FPeerLog::SuppressedTotal();
    constexpr int32_t Launches = 3 * FPeerLog::PerSourceLines;
    int32_t Launched = 0;
    for (int32_t Index = 0; Index < Launches; ++Index)
    {
        const float Now = 10.0f + 5.0f * float(Index);
        Pawn.SetActorLocation(FVector{0, 5000, 0});
        Pawn.EstimatedVelocity = FVector{};
        TickAt(Now);
        Pawn.SetActorLocation(FVector{0, 256, 48});
        Pawn.EstimatedVelocity = FVector{0, 0, 1600};
        Pawn.ShockwaveImmuneUntil = 0.0f;
        TickAt(Now + 0.1f);
        Launched += Pawn.ShockwaveImmuneUntil > 0.0f ? 1 : 0;
    }
    EXPECT_EQ(Launched, Launches) << "every launch was taken";
    const size_t Lines = Capture.CountOf("launched itself off");
    EXPECT_GE(Lines, 1u);
    EXPECT_LT(Lines, size_t(Launches));
    EXPECT_GT(FPeerLog::SuppressedTotal(), SuppressedBefore);
}

TEST_F(TrapTick, NearTheBoxAndBouncerLowGravity)
{
    Start();
    SetTime(1.0f);
    Level("TID_Floor_Bouncer", FVector{});
    APawn& Pawn = PawnOf(0);
    UZorvMovementSet& Movement = *StateOf(0).MovementSet;
    // Above the box, never seen in it, already flying up.
    Pawn.SetActorLocation(FVector{0, 256, 900});
    Pawn.EstimatedVelocity = FVector{0, 0, 1200};
    FLogCapture Capture;
    TickAt(2.0f);
    EXPECT_TRUE(Capture.Contains("(client-side, near the trap, never seen in its box, velocity 1200 up)"));
    EXPECT_EQ(Movement.GravityZScale, 0.4f);
    EXPECT_TRUE(Movement.bGravityZScaleChanged);
    Pawn.EstimatedVelocity = FVector{};

    // A second bounce a second later holds the low gravity until 2 s after it.
    TS::ApplyBounceLowGravity(*World, Pawn, 3.0f);
    TickAt(4.9f);
    EXPECT_EQ(Movement.GravityZScale, 0.4f);
    Pawn.SetActorLocation(FVector{0, 5000, 0});
    TickAt(5.0f);
    EXPECT_EQ(Movement.GravityZScale, 1.0f);
    EXPECT_TRUE(State().LowGravityUntil.empty());

    // A server bounce of a pawn falling onto the pad.
    Start({{"TRAP_SERVER_LAUNCH", "server"}});
    SetTime(1.0f);
    Level("TID_Floor_Bouncer", FVector{});
    PawnOf(0).SetActorLocation(FVector{0, 256, 61});
    PawnOf(0).EstimatedVelocity = FVector{0, 0, -500};
    TickAt(2.0f);
    ExpectNear(PawnOf(0).Velocity, FVector{0, 0, 1600});
    ExpectNear(*PawnOf(0).CorrectionVelocity, FVector{0, 0, 1600});
    EXPECT_EQ(StateOf(0).MovementSet->GravityZScale, 0.4f);
}

TEST_F(TrapTick, DamageTrapFiresReloadsAndSparesTeammates)
{
    for (const char* FriendlyFire : {"", "1"})
    {
        SCOPED_TRACE(std::string("TRAP_FRIENDLY_FIRE=") + FriendlyFire);
        Start(*FriendlyFire ? std::vector<FSettingPair>{{"TRAP_FRIENDLY_FIRE", FriendlyFire}}
                            : std::vector<FSettingPair>{},
              2);
        SetTime(100.0f);
        StateOf(1).TeamIndex = StateOf(0).TeamIndex;  // a teammate of the placer
        ABuildingTrap* Spikes = Level("TID_Floor_Spikes", FVector{}, 0.0f, &StateOf(0));
        PawnOf(1).SetActorLocation(FVector{0, 256, 58});
        const float Before = LifeOf(1);
        for (float Now = 100.0f; Now <= 102.0f; Now += 0.25f) TickAt(Now);
        const TS::FTrapRuntime& Record = *RecordOf(Spikes);
        if (*FriendlyFire)
        {
            EXPECT_LT(LifeOf(1), Before);
            EXPECT_TRUE(Record.Reloading);
            EXPECT_FLOAT_EQ(Record.ReadyAt, 106.5f);  // triggered at 101, shot at 101.5, reload 5
            EXPECT_TRUE(Record.InCooldown);
            EXPECT_FLOAT_EQ(Record.CooldownEndsAt, 106.5f);
        }
        else
        {
            EXPECT_EQ(LifeOf(1), Before);
            EXPECT_FALSE(Record.Triggered);
        }
    }
}

TEST_F(TrapTick, APawnThatLeavesBeforeTheShotIsNotHit)
{
    Start({}, 1);
    SetTime(100.0f);
    ABuildingTrap* Spikes = Level("TID_Floor_Spikes", FVector{});
    PawnOf(0).SetActorLocation(FVector{0, 256, 58});
    const float Before = LifeOf(0);
    TickAt(101.0f);
    EXPECT_TRUE(RecordOf(Spikes)->Triggered);
    PawnOf(0).SetActorLocation(FVector{0, 5000, 0});
    FLogCapture Capture;
    TickAt(101.5f);
    EXPECT_EQ(LifeOf(0), Before);
    EXPECT_TRUE(Capture.Contains(Spikes->Name.ToString() + " fired on nobody (they left in time)"));
    EXPECT_TRUE(RecordOf(Spikes)->Reloading);
    // Back in the box during the reload: nothing until it ends.
    PawnOf(0).SetActorLocation(FVector{0, 256, 58});
    TickAt(106.4f);
    EXPECT_FALSE(RecordOf(Spikes)->Triggered);
    TickAt(106.5f);
    EXPECT_TRUE(RecordOf(Spikes)->Triggered);
    EXPECT_FALSE(RecordOf(Spikes)->Reloading);
}

TEST_F(TrapTick, TrapsRunInReversePlacementOrderAndLoseTheirSurface)
{
    Start();
    SetTime(100.0f);
    ABuildingActor* Floor = PlacePiece(*World, PiecePath("W", 1, "Floor"), FVector{0, 0, 0});
    ABuildingTrap* First = Level("TID_Floor_Spikes", FVector{0, 0, 0}, 0.0f, nullptr, Floor);
    ABuildingTrap* Second = Level("TID_Floor_Spikes", FVector{0, 0, 0}, 90.0f, nullptr, Floor);
    PawnOf(0).SetActorLocation(FVector{-128, 128, 58});  // in both boxes
    TickAt(101.0f);
    FLogCapture Capture;
    TickAt(101.5f);
    const std::string Text = Capture.Text();
    const size_t A1 = Text.find(First->Name.ToString() + " hit");
    const size_t A2 = Text.find(Second->Name.ToString() + " hit");
    ASSERT_NE(A1, std::string::npos);
    ASSERT_NE(A2, std::string::npos);
    EXPECT_LT(A2, A1);

    Floor->bDestroyed = true;
    FLogCapture Lost;
    TickAt(102.0f);
    EXPECT_EQ(Lost.CountOf("lost the " + Floor->Name.ToString() + " it sat on - destroyed with it"), 2u);
    EXPECT_TRUE(First->bBypassInvulnerability);
    EXPECT_TRUE(First->bDestroyed);
    TickAt(102.5f);
    EXPECT_EQ(Lost.CountOf("lost the"), 2u);
}

TEST_F(TrapTick, ARecordGoesWithItsActorAndAnUndrivenVehicle)
{
    Start();
    SetTime(10.0f);
    ABuildingTrap* Spawner = Level("DID_Device_Floor_FerretSpawners", FVector{});
    TickAt(10.2f);
    TS::FTrapRuntime* Record = RecordOf(Spawner);
    ASSERT_NE(Record, nullptr);
    AActor* Vehicle = Record->Vehicle.Get();
    ASSERT_NE(Vehicle, nullptr);
    ExpectNear(Vehicle->Location, FVector{0, 255, 76});
    Spawner->Destroy();
    TickAt(10.3f);
    EXPECT_TRUE(State().Traps.empty());
    EXPECT_TRUE(Vehicle->bActorIsBeingDestroyed);

    // A driven one stays; an undriven mech is retired, not destroyed.
    ABuildingTrap* Second = Level("DID_Device_Floor_FerretSpawners", FVector{5000, 0, 0});
    ABuildingTrap* Mech = Level("DID_Device_Floor_MechSpawners", FVector{-5000, 0, 0});
    TickAt(10.5f);
    auto* Car = Cast<AZorvOrvaneVehicle>(RecordOf(Second)->Vehicle.Get());
    auto* Walker = Cast<AZorvMechVehicle>(RecordOf(Mech)->Vehicle.Get());
    ASSERT_NE(Car, nullptr);
    ASSERT_NE(Walker, nullptr);
    Car->Driver = &PawnOf(0);
    Second->Destroy();
    Mech->Destroy();
    TickAt(10.6f);
    EXPECT_FALSE(Car->bActorIsBeingDestroyed);
    EXPECT_FALSE(Walker->bActorIsBeingDestroyed);
    ASSERT_EQ(World->GetSubsystem<ZorvMechDrops::FState>().Wrecks.size(), 1u);
    EXPECT_EQ(World->GetSubsystem<ZorvMechDrops::FState>().Wrecks[0].first.Get(), Walker);
}

TEST_F(TrapTick, VehicleSpawnerOptions)
{
    struct FCase
    {
        std::vector<std::pair<const char*, const char*>> Options;
        const char* Check;
    };
    // Each case: ticks at 10.2 (first armed tick), the vehicle destroyed, ticks on.
    Start();
    SetTime(10.0f);
    ABuildingTrap* Device = Level("DID_Device_Floor_FerretSpawners", FVector{});
    TickAt(10.2f);
    AActor* First = RecordOf(Device)->Vehicle.Get();
    ASSERT_NE(First, nullptr);
    First->Destroy();
    TickAt(10.3f);  // schedules the respawn at 10.55
    EXPECT_FLOAT_EQ(RecordOf(Device)->RespawnAt, 10.55f);
    TickAt(10.5f);
    EXPECT_EQ(RecordOf(Device)->Vehicle.Get(), nullptr);
    TickAt(10.55f);
    AActor* Second = RecordOf(Device)->Vehicle.Get();
    ASSERT_NE(Second, nullptr);

    // Switched off: the vehicle goes, unless bDestroyOnDisable says no.
    for (const char* Keep : {"", "off"})
    {
        SCOPED_TRACE(std::string("bDestroyOnDisable=") + Keep);
        Start();
        SetTime(10.0f);
        // On plot 1, whose game the test moves between idle and warm-up.
        ABuildingTrap* Pregame = Level("DID_Device_Floor_FerretSpawners", ZorvCreative::Plots()[0].VolumeAt);
        auto* Volume = World->SpawnActor<AZorvVolume>(GUClassArray::StaticClass<AZorvVolume>());
        ZorvCreativeMinigame::EnsurePlot(*World, 0, *Volume);
        ZorvCreativeMinigame::FGame* Game = ZorvCreativeMinigame::GameOfPlot(*World, 0);
        ASSERT_NE(Game, nullptr);
        SetOption(*Pregame, "EnabledIndex", "Pregame");
        if (*Keep) SetOption(*Pregame, "bDestroyOnDisable", Keep);
        TickAt(10.2f);
        AActor* Car = RecordOf(Pregame)->Vehicle.Get();
        ASSERT_NE(Car, nullptr);
        ZorvCreativeMinigame::SetState(*World, *Game, ZorvCreativeMinigame::Warmup, 0.0f);
        FLogCapture Capture;
        TickAt(11.0f);
        EXPECT_TRUE(Capture.Contains(Pregame->Name.ToString() + " is disabled (EnabledIndex 1)."));
        EXPECT_EQ(Car->bActorIsBeingDestroyed, *Keep == 0);
        ZorvCreativeMinigame::SetState(*World, *Game, ZorvCreativeMinigame::Idle, 0.0f);
        TickAt(12.0f);
        // Back on with "Yes" (the default): an undriven vehicle is replaced at once.
        AActor* Back = RecordOf(Pregame)->Vehicle.Get();
        ASSERT_NE(Back, nullptr);
        EXPECT_NE(Back, Car);
    }

    // "Never" and "No": the first vehicle still comes; a destroyed one does not.
    Start();
    SetTime(10.0f);
    ABuildingTrap* Never = Level("DID_Device_Floor_FerretSpawners", FVector{});
    SetOption(*Never, "SpawnDelay", "never");
    TickAt(10.2f);
    ASSERT_NE(RecordOf(Never)->Vehicle.Get(), nullptr);
    RecordOf(Never)->Vehicle->Destroy();
    for (float Now = 10.3f; Now < 15.0f; Now += 0.5f) TickAt(Now);
    EXPECT_EQ(RecordOf(Never)->Vehicle.Get(), nullptr);

    ABuildingTrap* No = Level("DID_Device_Floor_FerretSpawners", FVector{3000, 0, 0});
    SetOption(*No, "RespawnOnEnable", "No");
    SetOption(*No, "SpawnDelay", "0.1");
    TickAt(15.2f);
    EXPECT_EQ(RecordOf(No)->Vehicle.Get(), nullptr);
    EXPECT_FLOAT_EQ(RecordOf(No)->RespawnAt, 15.45f);  // 0.1 behaves as 0.25
    TickAt(15.45f);
    EXPECT_NE(RecordOf(No)->Vehicle.Get(), nullptr);
}

TEST_F(TrapTick, DartLanesNearestFourAndBuilds)
{
    Start({}, 5);
    SetTime(0.0f);
    ABuildingTrap* Darts = Level("TID_Floor_PoisonDarts", FVector{});
    const TS::FFrame Frame = TS::FFrame::Of(*Darts);
    const FDartVolley& Volley = ZorvTraps::FloorDarts();
    // The first muzzle stands at (-55, 72, 35) and fires straight up.
    EXPECT_TRUE(TS::DartLaneHit(Frame, Volley, FVector{-55 + 78, 72, 500}).Hit);
    EXPECT_FALSE(TS::DartLaneHit(Frame, Volley, FVector{-55 - 79, 72, 500}).Hit);
    const TS::FLaneHit Hit = TS::DartLaneHit(Frame, Volley, FVector{-55, 72, 535});
    EXPECT_TRUE(Hit.Hit);
    ExpectNear(Hit.Muzzle, FVector{-55, 72, 35});
    EXPECT_NEAR(Hit.Distance, 444.0f, 0.01f);  // to the pawn's feet 56 below its centre
    FDartVolley Empty;
    Empty.Direction = FVector{0, 0, 1};
    Empty.Range = 1536;
    EXPECT_FALSE(TS::DartLaneHit(Frame, Empty, FVector{-55, 72, 535}).Hit);
    EXPECT_EQ(TS::SegmentGap(FVector{0, 0, 0}, FVector{0, 0, 0}, FVector{3, 4, 0}, FVector{3, 4, 0}).Distance, 5.0f);
    EXPECT_EQ(TS::SegmentGap(FVector{0, 0, 0}, FVector{0, 0, 0}, FVector{3, 4, 0}, FVector{3, 4, 0}).S, 0.0f);

    // Five pawns in the first lane at heights 600, 300, 900, 300 and 1200.
    const float Heights[] = {600, 300, 900, 300, 1200};
    std::vector<APawn*> Inside;
    for (size_t I = 0; I < 5; ++I)
    {
        PawnOf(I).SetActorLocation(FVector{-55, 72, Heights[I]});
        Inside.push_back(&PawnOf(I));
    }
    std::vector<APawn*> Targets;
    TS::DartTargets(*World, *Darts, Frame, Volley, Inside, Targets);
    EXPECT_EQ(Targets, (std::vector<APawn*>{&PawnOf(1), &PawnOf(3), &PawnOf(0), &PawnOf(2)}));

    // A wall between the muzzle and a pawn blocks the darts; the piece the trap sits on does not.
    ABuildingActor* Floor = PlacePiece(*World, PiecePath("W", 1, "Floor"), FVector{-55, 72 - 256, 400}, 0.0f);
    TS::DartTargets(*World, *Darts, Frame, Volley, Inside, Targets);
    EXPECT_EQ(Targets, (std::vector<APawn*>{&PawnOf(1), &PawnOf(3)}));
    Darts->AttachedTo = Floor;
    TS::DartTargets(*World, *Darts, Frame, Volley, Inside, Targets);
    EXPECT_EQ(Targets.size(), 4u);
}

TEST_F(TrapTick, PoisonRestartsAndEndsWithDeath)
{
    Start({}, 2);
    SetTime(0.0f);
    // A trap keeps the tick from returning early once poison is gone.
    Level("TID_Floor_Lantern", FVector{0, -9000, 0});
    APlayerState& Victim = StateOf(1);
    TS::Poison(*World, Victim, &StateOf(0), 10.0f);
    EXPECT_TRUE(Victim.AbilitySystemComponent->HasGameplayCue(TS::PoisonCue));
    const float Start0 = LifeOf(1);
    TickAt(1.0f);
    TickAt(2.0f);
    EXPECT_EQ(LifeOf(1), Start0 - 20.0f);
    SetTime(3.0f);
    TS::Poison(*World, Victim, &StateOf(0), 10.0f);  // restarts: ticks at 4..10, cue off at 11
    ASSERT_EQ(State().Poisoned.size(), 1u);
    for (int T = 3; T <= 10; ++T) TickAt(float(T));
    EXPECT_EQ(LifeOf(1), Start0 - 90.0f);
    EXPECT_TRUE(Victim.AbilitySystemComponent->HasGameplayCue(TS::PoisonCue));
    TickAt(11.0f);
    EXPECT_TRUE(State().Poisoned.empty());
    EXPECT_FALSE(Victim.AbilitySystemComponent->HasGameplayCue(TS::PoisonCue));

    // Dead at 2.5: the 3 s check ends it without further damage.
    SetTime(20.0f);
    TS::Poison(*World, Victim, nullptr, 10.0f);
    TickAt(21.0f);
    TickAt(22.0f);
    const float Before = LifeOf(1);
    Victim.bEliminated = true;
    TickAt(23.0f);
    EXPECT_EQ(LifeOf(1), Before);
    EXPECT_TRUE(State().Poisoned.empty());
    EXPECT_FALSE(Victim.AbilitySystemComponent->HasGameplayCue(TS::PoisonCue));
}

TEST_F(TrapTick, CampfireHealsTwentyFiveTimesAndCatchesUp)
{
    for (const float Arm : {0.0f, 2.0f})
    {
        SCOPED_TRACE(Arm);
        Start();
        SetTime(100.0f);
        ABuildingTrap* Fire = Level("TID_Floor_Campfire", FVector{});
        EXPECT_TRUE(Fire->IsActive);
        TS::FTrapRuntime& Record = *RecordOf(Fire);
        if (Arm > 0.0f) Record.ArmedAt = 100.0f + Arm;
        PawnOf(0).SetActorLocation(FVector{0, 256, 192});
        std::vector<float> PulseTimes;
        // Four ticks a second: a pulse that came due while the fire was
        // not yet armed is caught up on the next tick.
        for (int Step = 0; Step <= 30 * 4; ++Step)
        {
            const float T = 100.0f + float(Step) * 0.25f;
            const int Before = Record.Pulses;
            TickAt(T);
            if (Record.Pulses != Before) PulseTimes.push_back(T);
            if (Record.Pulses - Before > 1) ADD_FAILURE() << "two pulses on one tick at " << T;
        }
        EXPECT_EQ(Record.Pulses, 25);
        EXPECT_FALSE(Fire->IsActive);
        ASSERT_EQ(PulseTimes.size(), 25u);
        EXPECT_EQ(PulseTimes.back(), 125.0f);
        EXPECT_EQ(PulseTimes[0], Arm > 0.0f ? 102.0f : 101.0f);
        EXPECT_EQ(PulseTimes[1], Arm > 0.0f ? 102.25f : 102.0f);
    }
}

TEST_F(TrapTick, RailSideAndSpeedBoostLevels)
{
    Start();
    SetTime(0.0f);
    ABuildingTrap* Rail = Level("TID_Floor_Damage_Rail", FVector{});
    const TS::FFrame RailFrame = TS::FFrame::Of(*Rail);
    const FTrapBehaviour& RailBox = *RecordOf(Rail)->Behaviour;
    PawnOf(0).SetActorLocation(FVector{0, RailBox.Center.Y, 53});
    std::vector<APawn*> Inside{&PawnOf(0)};
    TS::Fire(*World, State(), *Rail, RailFrame, RailBox, Inside);
    EXPECT_EQ(PawnOf(0).Velocity, (FVector{0, 800, 600}));
    PawnOf(0).SetActorLocation(FVector{0, RailBox.Center.Y - 1, 53});
    TS::Fire(*World, State(), *Rail, RailFrame, RailBox, Inside);
    EXPECT_EQ(PawnOf(0).Velocity, (FVector{0, -800, 600}));
    EXPECT_EQ(PawnOf(0).CorrectionMovementMode, APawn::MoveFalling);

    ABuildingTrap* Boost = Level("TID_Floor_SpeedBoost", FVector{5000, 0, 0});
    const FTrapBehaviour& BoostBox = *RecordOf(Boost)->Behaviour;
    struct FCase
    {
        const char* Option;
        float Along;
    };
    for (const FCase& C : {FCase{nullptr, 2000}, {"None", 0}, {"High", 3000}, {"7", 3000}, {"medium", 2000}, {"1.9", 1000}})
    {
        SCOPED_TRACE(C.Option ? C.Option : "unset");
        if (C.Option) SetOption(*Boost, "ImpulsePresetIndex", C.Option);
        PawnOf(0).Velocity = FVector{};
        PawnOf(0).CorrectionVelocity.reset();
        TS::Fire(*World, State(), *Boost, TS::FFrame::Of(*Boost), BoostBox, Inside);
        if (C.Along == 0.0f)
            EXPECT_FALSE(PawnOf(0).CorrectionVelocity.has_value());
        else
            ExpectNear(*PawnOf(0).CorrectionVelocity, FVector{0, -C.Along, 600});  // minus the right axis
    }
}

TEST_F(TrapTick, ReloadCueForms)
{
    for (const char* Form : {"added", "Added"})
    {
        SCOPED_TRACE(Form);
        Start({{"TRAP_RELOAD_CUE", Form}, {"TRAP_RELOAD_END_CUE", "1"}});
        SetTime(100.0f);
        ABuildingTrap* Spikes = Level("TID_Floor_Spikes", FVector{});
        FMatchChannels Channels;
        Channels.Open(*World->NetDriver->GetClientConnections()[0], Spikes);
        auto& Record = World->GetSubsystem<ZorvClientCalls::FRecord>();
        Record.bRecording = true;
        PawnOf(0).SetActorLocation(FVector{0, 256, 58});
        TickAt(101.0f);
        TickAt(101.5f);
        PawnOf(0).SetActorLocation(FVector{0, 5000, 0});
        TickAt(106.5f);
        std::vector<std::string> Rpcs;
        for (const auto& Call : Record.Calls)
            if (Call.Argument.Get() == Spikes->AbilitySystem) Rpcs.push_back(Call.Rpc);
        const std::string Reload = std::string_view(Form) == "added" ? "NetMulticast_InvokeGameplayCueAdded_WithParams"
                                                                     : "NetMulticast_InvokeGameplayCueExecuted_WithParams";
        EXPECT_EQ(Rpcs, (std::vector<std::string>{"NetMulticast_InvokeGameplayCueExecuted_WithParams", Reload, Reload}));
        Record.bRecording = false;
        Channels.Clear(*World);
    }
}

// Actors freed between two trap ticks (a pawn logging out, a trap deleted,
// a poisoned player leaving) are dead entries on the next one.
TEST_F(TrapTick, ActorsFreedBetweenTicksAreDeadEntries)
{
    Start({}, 2);
    SetTime(1.0f);
    ABuildingTrap* Pad = Level("TID_Floor_Bouncer", FVector{});
    Level("TID_Floor_Lantern", FVector{0, -9000, 0});
    APawn& Bounced = PawnOf(0);
    Bounced.SetActorLocation(FVector{0, 256, 900});
    Bounced.EstimatedVelocity = FVector{0, 0, 1200};
    TickAt(2.0f);
    UZorvMovementSet& Movement = *StateOf(0).MovementSet;
    ASSERT_EQ(State().LowGravityUntil.size(), 1u);
    EXPECT_EQ(Movement.GravityZScale, 0.4f);
    APlayerState& Victim = StateOf(1);
    TS::Poison(*World, Victim, &StateOf(0), 10.0f);
    ASSERT_EQ(State().Poisoned.size(), 1u);

    // The bounced pawn goes and its memory is released before the next tick:
    // its low gravity ends there and its player state's gravity is restored.
    Bounced.Destroy();
    World->ReleaseDestroyedActors();
    TickAt(2.5f);
    EXPECT_TRUE(State().LowGravityUntil.empty());
    EXPECT_EQ(Movement.GravityZScale, 1.0f);

    // The pad is deleted and released: its record goes.
    const size_t Before = State().Traps.size();
    Pad->Destroy();
    World->ReleaseDestroyedActors();
    TickAt(3.0f);
    EXPECT_EQ(State().Traps.size(), Before - 1);
    EXPECT_EQ(RecordOf(Pad), nullptr);

    // The poisoned player leaves: the poison entry goes without touching it.
    Players[1]->Pawn->Destroy();
    Victim.Destroy();
    World->ReleaseDestroyedActors();
    TickAt(4.0f);
    EXPECT_TRUE(State().Poisoned.empty());
}


} // namespace
