// The gauntlet: what it makes of the wielder and gives back, the charge
// jump's release and leap, and the beam, dash, smash and onlooker priming
// it simulates.

#include "Game/Gadgets/GadgetTestWorld.h"

#include "Abilities/GameplayAbilityInstance.h"
#include "Abilities/ZorvAttributeSet.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/PlayerBuilding.h"
#include "Game/Gadgets/InfinityGauntlet.h"
#include "Game/Items/ZorvWeapon.h"
#include "Physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

using namespace vorel;
using namespace vorel::test;

namespace
{

using G = ZorvInfinityGauntlet;
using EAttribute = UZorvHealthSet::EAttribute;

constexpr std::string_view Folder = "/Game/Orvane/Items/Gameplay/BackPacks/VadovidPack/";
constexpr std::string_view WoodWall = "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_Solid.PBWA_W1_Solid_C";
// High above the map, where nothing of the baked world is in the way.
constexpr float Sky = 30000.0f;

std::string GauntletAbility(std::string_view Name)
{
    return std::string(Folder) + std::string(Name) + ".Default__" + std::string(Name) + "_C";
}

// Player 0 wields the gauntlet at t = 1, standing at (0, 0, Sky) and looking
// along +X; the others stand where a test puts them.
struct FGauntlet : FGadgetTestWorld
{
    explicit FGauntlet(int32_t Players = 1, std::initializer_list<FSettingPair> Settings = {})
        : FGadgetTestWorld(Settings, Players)
    {
        for (int32_t Index = 0; Index < Players; ++Index)
        {
            UZorvHealthSet& Health = *State(size_t(Index)).HealthSet;
            UZorvHealthSet::Set(Health, EAttribute::MaxHealth, 1000.0f);
            UZorvHealthSet::Set(Health, EAttribute::Health, 1000.0f);
            UZorvHealthSet::Set(Health, EAttribute::Shield, 0.0f);
            Pawn(size_t(Index)).SetActorLocation(FVector{float(Index) * 5000.0f, 40000.0f, Sky});
        }
        Pawn().SetActorLocation(FVector{0.0f, 0.0f, Sky});
        Pawn().LastClientMovementMode = APawn::MoveWalking;
        Controller().CameraRotation = FRotator{};
        Give(GauntletItem);
        At(1.0f);
        EXPECT_NE(Applied(), nullptr);
    }
    G::FState& Power() const { return *Applied()->GauntletState; }
    const FGameplayAbilitySpec& Spec(std::string_view Name) const { return *Grant(GauntletAbility(Name)); }
    void Event(std::string_view Ability, float Now, std::optional<std::string_view> Tag = std::nullopt, int16_t Key = 60)
    {
        World->TimeSeconds = Now;
        const FPredictionKey Predicted = ClientKey(Key);
        ZorvGadgetSystem::OnAbilityEvent(State(), Spec(Ability), Tag, &Predicted);
    }
    UGameplayAbilityInstance& JumpInstance() const
    {
        return *dynamic_cast<UGameplayAbilityInstance*>(Spec("GA_VadovidPack_Jump_NotMoving").Instances.at(0));
    }
    bool Release(float Now, uint32_t Field = 1)
    {
        World->TimeSeconds = Now;
        return G::OnAbilityRpc(JumpInstance(), Field);
    }
    float HealthOf(size_t Index) const { return State(Index).HealthSet->Health; }
    void Place(size_t Index, const FVector& At) { Pawn(Index).SetActorLocation(At); }
    // Runs the gadget tick every 10 ms through (From, To].
    void Run(float From, float To)
    {
        for (float Now = From + 0.01f; Now <= To + 1e-4f; Now += 0.01f) At(Now);
    }
};

TEST(InfinityGauntlet, TheWielderGrowsAndGetsItAllBack)
{
    FGadgetTestWorld Match;
    APlayerState& Player = Match.State();
    UZorvHealthSet::Set(*Player.HealthSet, EAttribute::Health, 80.0f);
    const auto Parts = Player.CharacterData.Parts;
    Match.Give(GauntletItem);
    Match.At(1.0f);
    ASSERT_NE(Match.Applied(), nullptr);
    G::FState& Power = *Match.Applied()->GauntletState;
    const UZorvMovementSet& Movement = *Player.MovementSet;
    EXPECT_EQ(Movement.WalkSpeed, 200.0f);
    EXPECT_EQ(Movement.RunSpeed, 209.0f);
    EXPECT_EQ(Movement.SprintSpeed, 725.0f);
    EXPECT_EQ(Movement.CrouchedRunSpeed, 363.0f);
    EXPECT_EQ(Movement.CrouchedSprintSpeed, 525.0f);
    EXPECT_EQ(Player.HealthSet->Health, 700.0f);
    EXPECT_EQ(Player.HealthSet->Shield, 300.0f);
    EXPECT_EQ(Match.Pawn().CapsuleHalfHeightOrvane, 105.0f);
    EXPECT_EQ(Match.Pawn().MeshHeightAdjustOrvane, -105.0f);
    EXPECT_EQ(Power.Handles.size(), 8u);
    EXPECT_EQ(Power.Effects.size(), 6u);
    EXPECT_EQ(Power.JumpHandle, Match.Grant(GauntletAbility("GA_VadovidPack_Jump_NotMoving"))->Handle);
    EXPECT_EQ(Power.PunchHandle, Match.Grant(GauntletAbility("GA_VadovidPack_Punch"))->Handle);
    EXPECT_EQ(Power.DashOrSmashHandle, Match.Grant(GauntletAbility("GA_VadovidPack_DashOrSmash"))->Handle);
    EXPECT_EQ(Match.Grant(GauntletAbility("GA_VadovidPack_Jump_NotMoving"))->Instances.size(), 1u);
    EXPECT_TRUE(Match.Grant(GauntletAbility("GA_VadovidPack_Punch"))->Instances.empty());
    ASSERT_NE(Match.Pawn().CurrentWeapon.Get(), nullptr);
    EXPECT_EQ(Match.Pawn().CurrentWeapon->WeaponData,
              UAssetRegistry::GetOrCreate("/Game/Orvane/Items/Gameplay/BackPacks/VadovidPack/D_VadovidPack.D_VadovidPack"));

    UZorvHealthSet::Set(*Player.HealthSet, EAttribute::Health, 650.0f);
    Match.Take(GauntletItem);
    Match.At(2.0f);
    EXPECT_EQ(Movement.WalkSpeed, 200.0f);
    EXPECT_EQ(Movement.RunSpeed, 410.0f);
    EXPECT_EQ(Player.HealthSet->MaxHealth, 100.0f);
    EXPECT_EQ(Player.HealthSet->Health, 100.0f);
    EXPECT_EQ(Player.CharacterData.Parts, Parts);
    EXPECT_EQ(Match.Pawn().CapsuleHalfHeightOrvane, 0.0f);

    FGadgetTestWorld Dying;
    Dying.Give(GauntletItem);
    Dying.At(1.0f);
    Dying.State().bEliminated = true;
    Dying.At(2.0f);
    EXPECT_EQ(Dying.Applied(), nullptr);
    EXPECT_EQ(Dying.State().HealthSet->MaxHealth, 700.0f) << "a dead wielder keeps the pools";
}

TEST(InfinityGauntlet, AReleasedChargeLeapsAtTheEarliestTimeWithItsSpeedAndPitch)
{
    const struct
    {
        float ReleaseAfter;
        float Running;
        float LeapAt;
        float Speed;
        float Pitch;
    } Cases[] = {
        {0.3f, 0.0f, 10.8f, (0.8f / 3.0f * 0.5f + 1.25f) * 1750.0f, 90.0f},
        {3.5f, 0.0f, 13.5f, 4500.0f, 90.0f},
        {1.0f, 250.0f, 11.0f, (1.0f / 3.0f * 0.5f + 1.25f) * 1750.0f, 70.0f},
    };
    for (const auto& Case : Cases)
    {
        FGauntlet Gauntlet;
        Gauntlet.Pawn().EstimatedVelocity = FVector{Case.Running, 0.0f, 0.0f};
        Gauntlet.Event("GA_VadovidPack_Jump_NotMoving", 10.0f, "Event.Jump.Pressed");
        EXPECT_FALSE(Gauntlet.Pawn().RepAnimMontageInfo.IsStopped) << "the charge montage plays";
        FLogCapture Log;
        EXPECT_TRUE(Gauntlet.Release(10.0f + Case.ReleaseAfter));
        EXPECT_FLOAT_EQ(Gauntlet.Power().LeapAt, Case.LeapAt);
        Gauntlet.At(Case.LeapAt - 0.01f);
        EXPECT_FALSE(Gauntlet.Pawn().bMovementModeCorrectionPending);
        Gauntlet.At(Case.LeapAt);
        ASSERT_TRUE(Gauntlet.Pawn().bMovementModeCorrectionPending) << Case.ReleaseAfter;
        EXPECT_EQ(Gauntlet.Pawn().CorrectionMovementMode, APawn::MoveFalling);
        const FVector Launch = *Gauntlet.Pawn().CorrectionVelocity;
        const float Horizontal = std::hypot(Launch.X - Case.Running, Launch.Y);
        EXPECT_NEAR(std::hypot(Horizontal, Launch.Z), Case.Speed, 0.5f);
        EXPECT_NEAR(std::atan2(Launch.Z, Horizontal) * 180.0f / G::Pi, Case.Pitch, 0.01f);
        EXPECT_TRUE(Log.Contains(fmt::format("s charge - speed {:.0f}, pitch {:.0f}", Case.Speed, Case.Pitch)))
            << Log.Text();
        EXPECT_TRUE(Gauntlet.Pawn().RepAnimMontageInfo.IsStopped) << "the charge montage stops";
        EXPECT_TRUE(Gauntlet.Power().TrailsEffect);
        EXPECT_TRUE(std::isnan(Gauntlet.Power().ChargeStartedAt));
    }
    EXPECT_NEAR((0.8f / 3.0f * 0.5f + 1.25f) * 1750.0f, 2420.8f, 0.1f);
}

TEST(InfinityGauntlet, OnlyTheChargeReleaseOnTheJumpInstanceCounts)
{
    FGauntlet Gauntlet;
    EXPECT_TRUE(Gauntlet.Release(5.0f)) << "handled while not charging, without effect";
    EXPECT_TRUE(std::isnan(Gauntlet.Power().LeapAt));
    Gauntlet.Event("GA_VadovidPack_Jump_NotMoving", 10.0f, "Event.Jump.Pressed");
    EXPECT_TRUE(Gauntlet.Release(10.5f, 0)) << "field 0 is handled and ignored";
    EXPECT_TRUE(std::isnan(Gauntlet.Power().LeapAt));
    EXPECT_TRUE(Gauntlet.Release(10.5f));
    EXPECT_TRUE(Gauntlet.Release(10.9f));
    EXPECT_FLOAT_EQ(Gauntlet.Power().LeapAt, 10.8f) << "a second release changes nothing";

    // Another ability's instance, and a player without the gauntlet, are not the gauntlet's.
    UObject* Dash = Gauntlet.Spec("GA_VadovidPack_DashOrSmash").Instances.at(0);
    EXPECT_FALSE(G::OnAbilityRpc(*Dash, 1));
    UGameplayAbilityInstance& Jump = Gauntlet.JumpInstance();
    Gauntlet.Take(GauntletItem);
    Gauntlet.At(11.0f);
    EXPECT_FALSE(G::OnAbilityRpc(Jump, 1));

    // A charge of 0.75 s or less leaps nowhere, but the client's ability is still ended.
    FGauntlet Short;
    Short.Event("GA_VadovidPack_Jump_NotMoving", 10.0f, "Event.Jump.Pressed");
    Short.Power().LeapAt = 10.7f;
    Short.At(10.7f);
    EXPECT_FALSE(Short.Pawn().bMovementModeCorrectionPending);
    EXPECT_TRUE(std::isnan(Short.Power().ChargeStartedAt));
}

TEST(InfinityGauntlet, TheBeamFiresFromThreeTenthsAndAReleaseEndsItAfterATenth)
{
    FGauntlet Gauntlet(2);
    Gauntlet.Place(1, FVector{1500.0f, 60.0f, Sky + 170.0f});
    Gauntlet.Event("GA_VadovidPack_Punch", 10.0f, std::nullopt, 61);
    ASSERT_TRUE(Gauntlet.Power().LockInPlaceEffect);
    EXPECT_EQ(Gauntlet.Effect(*Gauntlet.Power().LockInPlaceEffect)->Spec.Magnitudes, std::vector<float>(7, 0.0f));
    EXPECT_EQ(Gauntlet.Effect(*Gauntlet.Power().LockInPlaceEffect)->PredictionKey.Current, 61);
    G::OnWeaponReleased(*Gauntlet.Pawn().CurrentWeapon);
    EXPECT_FLOAT_EQ(Gauntlet.Power().BeamEndsAt, 10.4f);
    Gauntlet.At(10.29f);
    EXPECT_EQ(Gauntlet.HealthOf(1), 1000.0f);
    Gauntlet.At(10.3f);
    EXPECT_EQ(Gauntlet.HealthOf(1), 950.0f) << "50 a hit";
    EXPECT_TRUE(Gauntlet.Power().BeamLoopEffect);
    Gauntlet.At(10.35f);
    Gauntlet.At(10.4f);
    Gauntlet.At(10.41f);
    EXPECT_TRUE(std::isnan(Gauntlet.Power().BeamStartsAt));
    EXPECT_FALSE(Gauntlet.Power().BeamLoopEffect);
    EXPECT_FALSE(Gauntlet.Power().LockInPlaceEffect);
    const float Hit = Gauntlet.HealthOf(1);
    EXPECT_TRUE(Hit == 950.0f || Hit == 900.0f) << "one or two hit ticks, not " << Hit;
    Gauntlet.At(10.5f);
    EXPECT_EQ(Gauntlet.HealthOf(1), Hit);

    // Without a release the beam lasts three seconds, a hit every tenth.
    FGauntlet Long(2);
    UZorvHealthSet::Set(*Long.State(1).HealthSet, EAttribute::MaxHealth, 5000.0f);
    UZorvHealthSet::Set(*Long.State(1).HealthSet, EAttribute::Health, 5000.0f);
    Long.Place(1, FVector{1500.0f, 60.0f, Sky + 170.0f});
    Long.Event("GA_VadovidPack_Punch", 10.0f);
    Long.Run(10.0f, 13.25f);
    EXPECT_FALSE(std::isnan(Long.Power().BeamStartsAt)) << "still firing";
    Long.Run(13.25f, 14.0f);
    EXPECT_TRUE(std::isnan(Long.Power().BeamStartsAt));
    const int Hits = int((5000.0f - Long.HealthOf(1)) / 50.0f);
    EXPECT_GE(Hits, 27) << "a hit about every tenth";
    EXPECT_LE(Hits, 30);
}

TEST(InfinityGauntlet, TheBeamHitsTheNearerTargetPlayerOrWall)
{
    const struct
    {
        float VictimX;
        float WallX;
        bool bPlayerHit;
    } Cases[] = {{1000.0f, 2500.0f, true}, {3500.0f, 2500.0f, false}};
    for (const auto& Case : Cases)
    {
        FGauntlet Gauntlet(3);
        Gauntlet.Place(1, FVector{Case.VictimX, 55.0f, Sky + 170.0f});
        Gauntlet.Place(2, FVector{Case.VictimX + 800.0f, 50.0f, Sky + 170.0f});
        ABuildingActor* Wall = nullptr;
        for (const float Yaw : {0.0f, 90.0f})
        {
            Wall = ZorvPlayerBuilding::PlacePlayerBuilding(*Gauntlet.World,
                                                           *ZorvPlayerBuilding::KnownBuildingClassFor(WoodWall),
                                                           FVector{Case.WallX, 0.0f, Sky}, false, Yaw);
            ASSERT_NE(Wall, nullptr);
            const FSweepHit Hit = FPhysicsWorld::SweepSphere(Gauntlet.World.get(), nullptr, false, 0.0f, 105.0f,
                                                             Sky + 180.0f, 7000.0f, -105.0f, -20.0f, 35.0f);
            if (Hit.Actor == Wall) break;
            Wall->Destroy();
            Wall = nullptr;
        }
        ASSERT_NE(Wall, nullptr) << "a wall across the beam";
        const int32_t WallHealth = Wall->Health;
        Gauntlet.Event("GA_VadovidPack_Punch", 10.0f);
        Gauntlet.At(10.3f);
        EXPECT_EQ(Gauntlet.HealthOf(1), Case.bPlayerHit ? 950.0f : 1000.0f) << Case.VictimX;
        EXPECT_EQ(Gauntlet.HealthOf(2), 1000.0f) << "only the first along the beam";
        EXPECT_EQ(Wall->Health, Case.bPlayerHit ? WallHealth : WallHealth - 50) << Case.VictimX;
    }
}

TEST(InfinityGauntlet, TheDashHitsEachActorOnceInItsBox)
{
    FGauntlet Gauntlet(3);
    Gauntlet.Place(1, FVector{400.0f, 100.0f, Sky});
    Gauntlet.Place(2, FVector{400.0f, 400.0f, Sky}); // beyond 225 + 40 sideways
    Gauntlet.Event("GA_VadovidPack_DashOrSmash", 10.0f);
    EXPECT_FLOAT_EQ(Gauntlet.Power().DashStartsAt, 10.2f);
    Gauntlet.At(10.19f);
    EXPECT_EQ(Gauntlet.HealthOf(1), 1000.0f);
    Gauntlet.Run(10.19f, 10.7f);
    EXPECT_EQ(Gauntlet.HealthOf(1), 800.0f) << "once, for 200";
    EXPECT_EQ(Gauntlet.HealthOf(2), 1000.0f);
    ASSERT_TRUE(Gauntlet.Pawn(1).bMovementModeCorrectionPending);
    EXPECT_EQ(*Gauntlet.Pawn(1).CorrectionVelocity, (FVector{500.0f, 0.0f, 500.0f}));
    EXPECT_TRUE(std::isnan(Gauntlet.Power().DashStartsAt)) << "over after its 0.4 s";

    const struct
    {
        FVector Point;
        bool bPawn;
        bool bInside;
    } Boxes[] = {
        {{640.0f, 0.0f, 0.0f}, true, true},   {{641.0f, 0.0f, 0.0f}, true, false},
        {{700.0f, 0.0f, 0.0f}, false, true},  {{0.0f, 265.0f, 165.0f}, true, true},
        {{0.0f, 0.0f, 166.0f}, true, false},  {{0.0f, 325.0f, 225.0f}, false, true},
    };
    for (const auto& Box : Boxes)
        EXPECT_EQ(G::InBox(Box.Point, FVector{}, FVector{600.0f, 225.0f, 75.0f}, Box.bPawn), Box.bInside)
            << Box.Point.ToString();
}

TEST(InfinityGauntlet, ASmashInTheAirPoundsTheGroundOnlyAfterAFifthOfASecond)
{
    FGauntlet Gauntlet(3);
    Gauntlet.Place(1, FVector{300.0f, 0.0f, Sky});
    Gauntlet.Place(2, FVector{500.0f, 0.0f, Sky});
    Gauntlet.Pawn().LastClientMovementMode = APawn::MoveFalling;
    FLogCapture Log;
    Gauntlet.Event("GA_VadovidPack_DashOrSmash", 10.0f);
    EXPECT_TRUE(Gauntlet.Power().Smashing);
    EXPECT_TRUE(std::isnan(Gauntlet.Power().DashStartsAt)) << "a smash, not a dash";
    Gauntlet.Pawn().LastClientMovementMode = APawn::MoveWalking;
    Gauntlet.At(10.1f);
    EXPECT_TRUE(Gauntlet.Power().Smashing) << "landed too soon to pound";
    Gauntlet.At(10.2f);
    EXPECT_TRUE(Gauntlet.Power().Smashing);
    Gauntlet.At(10.25f);
    EXPECT_FALSE(Gauntlet.Power().Smashing);
    EXPECT_EQ(Gauntlet.HealthOf(1), 800.0f);
    EXPECT_EQ(*Gauntlet.Pawn(1).CorrectionVelocity, (FVector{0.0f, 0.0f, 500.0f}));
    EXPECT_EQ(Gauntlet.HealthOf(2), 1000.0f) << "500 away is beyond the pound";
    EXPECT_TRUE(Log.Contains(" ground-pounds at (0.00, 0.00, 30000.00) (0 map prop(s) hit)")) << Log.Text();

    FGauntlet Giving;
    Giving.Pawn().LastClientMovementMode = APawn::MoveFalling;
    Giving.Event("GA_VadovidPack_DashOrSmash", 10.0f);
    Giving.At(17.9f);
    EXPECT_TRUE(Giving.Power().Smashing);
    Giving.At(18.0f);
    EXPECT_FALSE(Giving.Power().Smashing) << "given up after 8 s";
}

TEST(InfinityGauntlet, OnlookersArePrimedOnceEachAndOnlyWhileTheSwitchIsOn)
{
    FGauntlet Gauntlet(3, {{"GAUNTLET_PRIME_ONLOOKERS", "0"}});
    const auto& Connections = Gauntlet.World->NetDriver->GetClientConnections();
    ASSERT_EQ(Connections.size(), 3u);
    Gauntlet.World->OpenActorChannelFor(*Connections[1], Gauntlet.Pawn());
    Gauntlet.At(2.0f);
    EXPECT_TRUE(Gauntlet.Power().Primed.empty());
    Gauntlet.World->Options = RErederIzuravi({});
    FLogCapture Log;
    Gauntlet.At(3.0f);
    Gauntlet.At(4.0f);
    ASSERT_EQ(Gauntlet.Power().Primed.size(), 1u) << "only a connection that has the pawn";
    EXPECT_EQ(Gauntlet.Power().Primed[0].Get(), &Gauntlet.Controller(1));
    EXPECT_EQ(Log.CountOf("the passive to load (vaulted cues for onlookers)"), 1u);
    Gauntlet.World->OpenActorChannelFor(*Connections[2], Gauntlet.Pawn());
    Gauntlet.World->OpenActorChannelFor(*Connections[0], Gauntlet.Pawn());
    Gauntlet.At(5.0f);
    EXPECT_EQ(Gauntlet.Power().Primed.size(), 2u) << "never the wielder's own connection";
}

} // namespace
