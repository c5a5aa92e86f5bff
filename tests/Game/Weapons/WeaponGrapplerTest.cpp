// Grappling hooks and exploding arrows on one world without a net driver: the
// hook's range, its bite and miss, the charge a bite spends, the rope lock
// and its release, the glider grapnel's take-off watch, and the arrow that
// sticks and goes off.

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/ObjectGlobals.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Vehicles/VehicleShots.h"
#include "Game/Vehicles/VehicleSystem.h"
#include "Game/Weapons/WeaponProjectiles.h"
#include "Game/Weapons/WeaponStats.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "Physics/HitResult.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include "TestKit/WorldTestKit.h"
#include "ThrownItemTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace vorel;
using namespace vorel::test;

namespace
{

using P = ZorvWeaponProjectiles;

constexpr std::string_view PlainHookPath = "/Game/Orvane/Projectiles/B_Prj_Hook_Orvane.B_Prj_Hook_Orvane_C";
constexpr std::string_view GrapnelPath = "/Game/Orvane/Projectiles/B_Prj_BadgerGrape_Orvane.B_Prj_BadgerGrape_Orvane_C";
constexpr std::string_view ArrowPath =
    "/Game/Orvane/Projectiles/B_Prj_Arrow_ExplodeOnImpact_Orvane.B_Prj_Arrow_ExplodeOnImpact_Orvane_C";
constexpr std::string_view CapePath = "/Game/Orvane/Items/Cosmetics/Gliders/"
                                      "Glider_ID_176_BlackMondayCape_GrapplerAsset."
                                      "Glider_ID_176_BlackMondayCape_GrapplerAsset";
constexpr std::string_view RopeActivePath =
    "/Game/Orvane/Items/Weapons/Abilities/HookGun/GE_Orvane_RopeActive.Default__GE_Orvane_RopeActive_C";

const P::FProfile& PlainHook() { return *P::ProfileFor("B_Prj_Hook_Orvane_C"); }
const P::FProfile& Grapnel() { return *P::ProfileFor("B_Prj_BadgerGrape_Orvane_C"); }

std::string GrapplerWeaponPath(std::string_view Name)
{
    return "/Game/Orvane/Items/Weapons/" + std::string(Name) + "." + std::string(Name);
}

// One setting when Value is given, none when not.
std::vector<FSettingPair> SettingIf(const char* Key, const char* Value)
{
    if (Value == nullptr) return {};
    return {{Key, Value}};
}

FHitResult WallHit(const FVector& From, const FVector& At)
{
    FHitResult Hit;
    Hit.bBlockingHit = true;
    Hit.TraceStart = From;
    Hit.TraceEnd = At;
    Hit.Location = At;
    Hit.ImpactPoint = At;
    return Hit;
}

struct FGrappleRig
{
    std::unique_ptr<UWorld> World;
    APlayerController* Controller = nullptr;
    APlayerState* State = nullptr;
    APawn* Pawn = nullptr;
    AZorvInventory* Inventory = nullptr;

    explicit FGrappleRig(const std::vector<FSettingPair>& Settings = {}) : World(MakeWorldForTest())
    {
        World->Options = RErederIzuravi(RErederIzuravi::FMap(Settings.begin(), Settings.end()));
        Controller = World->SpawnActor<APlayerController>(GUClassArray::StaticClass<APlayerController>());
        State = World->SpawnActor<APlayerState>(GUClassArray::StaticClass<APlayerState>());
        State->AbilitySystemComponent = UObjectGlobals::NewObject<UZorvAbilitySystemComponent>(
            State, GUClassArray::StaticClass<UZorvAbilitySystemComponent>());
        Controller->PlayerState = State;
        State->Owner = Controller;
        Inventory = World->SpawnActor<AZorvInventory>(GUClassArray::StaticClass<AZorvInventory>());
        Controller->WorldInventory = Inventory;
        Pawn = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
        Controller->Possess(Pawn);
        World->TimeSeconds = 10.0f;
    }

    // One world tick and, as a match's phase tick runs it, the vehicle
    // system's, which flies the visible shots (this world has no game mode).
    void Tick()
    {
        World->Tick(0.01f);
        ZorvVehicleSystem::Tick(*World, World->TimeSeconds);
    }

    // A grappler row of Count items, Charges loaded, held.
    AZorvWeapon& Equip(std::string_view Name, int32_t Charges, int32_t Count = 1)
    {
        FZorvItemEntry Entry;
        Entry.ItemDefinition = UAssetRegistry::GetOrCreate(GrapplerWeaponPath(Name));
        Entry.LoadedAmmo = Charges;
        Entry.Count = Count;
        Inventory->Inventory.Items.push_back(Entry);
        Pawn->EquipInventoryItem(Entry);
        AZorvWeapon* Weapon = Pawn->CurrentWeapon.Get();
        EXPECT_NE(Weapon, nullptr) << Name;
        return *Weapon;
    }

    const FZorvItemEntry* RowOf(const AZorvWeapon& Weapon) const
    {
        for (const FZorvItemEntry& Entry : Inventory->Inventory.Items)
            if (Entry.ItemGuid == Weapon.ItemEntryGuid) return &Entry;
        return nullptr;
    }

    AZorvProjectileBase& SpawnProjectile(std::string_view ClassPath, const FVector& Where)
    {
        auto* Projectile = World->SpawnActor<AZorvProjectileBase>(
            GUClassArray::StaticClassForPath<AZorvProjectileBase>(ClassPath));
        Projectile->SetActorLocation(Where);
        Projectile->FlightPosition = Where;
        return *Projectile;
    }

    FWeaponProjectileState& Projectiles() { return P::StateOf(*World); }

    // The passes of the projectile tick at world time Now.
    void At(float Now)
    {
        World->TimeSeconds = Now;
        P::Tick(*World);
    }

    size_t RopeEffects() const
    {
        const UObject* RopeActive = UAssetRegistry::GetOrCreate(RopeActivePath);
        return size_t(std::count_if(State->AbilitySystemComponent->ActiveGameplayEffects.Items.begin(),
                                    State->AbilitySystemComponent->ActiveGameplayEffects.Items.end(),
                                    [&](const FActiveGameplayEffect& Effect) { return Effect.Spec.Def == RopeActive; }));
    }

    // When the actor is due to go, if it is on the destroy list.
    std::optional<float> DestroyTimeOf(const AActor& Actor)
    {
        for (const auto& [Listed, At] : ZorvVehicleShots::StateOf(*World).Expiring)
            if (Listed.Get() == &Actor) return At;
        return std::nullopt;
    }
};

TEST(WeaponGrappler, AHookShotBeyondItsRangeIsCutToTheRangeAndMisses)
{
    struct FCase
    {
        const char* Name;
        const P::FProfile* Profile;
        float Distance;
        float Flown;
        bool bBlocking;
    };
    const FVector From{100.0f, 200.0f, 300.0f};
    // Along (3, 4, 0) / 5, so the cut point is exact.
    for (const FCase& Case : {FCase{"plain within", &PlainHook(), 2500.0f, 2500.0f, true},
                              FCase{"plain at its range", &PlainHook(), 3000.0f, 3000.0f, true},
                              FCase{"plain beyond", &PlainHook(), 5000.0f, 3000.0f, false},
                              FCase{"grapnel within", &Grapnel(), 7000.0f, 7000.0f, true},
                              FCase{"grapnel beyond", &Grapnel(), 10000.0f, 7500.0f, false}})
    {
        const FVector Target{From.X + Case.Distance * 0.6f, From.Y + Case.Distance * 0.8f, From.Z};
        FVector To = Target;
        FHitResult Hit = WallHit(From, Target);
        Hit.Time = 0.5f;
        Hit.ActorName = "Wall";
        P::ClampHookRange(*Case.Profile, From, To, Hit);
        EXPECT_NEAR(std::sqrt(P::Dist2(From, To)), Case.Flown, 0.01f) << Case.Name;
        EXPECT_EQ(Hit.bBlockingHit, Case.bBlocking) << Case.Name;
        if (Case.bBlocking)
        {
            EXPECT_EQ(To, Target) << Case.Name;
            EXPECT_EQ(Hit.ActorName, "Wall") << Case.Name << ": the reported hit stays";
            continue;
        }
        FHitResult Expected;
        Expected.TraceStart = From;
        Expected.TraceEnd = To;
        Expected.Location = To;
        Expected.ImpactPoint = To;
        EXPECT_EQ(Hit, Expected) << Case.Name << ": a fresh record with nothing else of the report";
    }
}

TEST(WeaponGrappler, AHookBitesOnlyAtABlockingHitWithTravelOn)
{
    struct FCase
    {
        const char* Travel;
        bool bBlocking;
        bool bBites;
    };
    for (const FCase& Case : {FCase{nullptr, true, true}, FCase{"0", true, false}, FCase{"off", true, true},
                              FCase{"1", false, false}})
    {
        FGrappleRig Rig(SettingIf("GRAPPLER_TRAVEL", Case.Travel));
        AZorvWeapon& Weapon = Rig.Equip("WID_Hook_Gun_Vorel", 3);
        const FVector From{0.0f, 0.0f, 100.0f};
        const FVector At{3000.0f, 0.0f, 100.0f};
        P::ApplyRopeLock(*Rig.World, *Rig.Pawn, 1.75f);
        AZorvProjectileBase& Hook = Rig.SpawnProjectile(PlainHookPath, At);
        FHitResult Hit = WallHit(From, At);
        Hit.bBlockingHit = Case.bBlocking;
        Rig.World->TimeSeconds = 10.6f;

        FLogCapture Capture;
        EXPECT_TRUE(P::HookArrived(*Rig.World, Rig.Pawn, &Weapon, Hook, Hit, PlainHook()));
        const std::string Pawn = Rig.Pawn->Name.ToString();
        const std::string Label = std::string("travel ") + (Case.Travel ? Case.Travel : "unset") +
                                  (Case.bBlocking ? ", blocking" : ", not blocking");
        ASSERT_EQ(Rig.Projectiles().RopeLocks.size(), 1u) << Label;
        const float EndsAt = Rig.Projectiles().RopeLocks[0].EndsAt;
        if (Case.bBites)
        {
            EXPECT_EQ(Weapon.AmmoCount, 2) << Label;
            EXPECT_EQ(Rig.RowOf(Weapon)->LoadedAmmo, 2) << Label;
            EXPECT_TRUE(Capture.Contains("ZorvWeaponProjectiles: " + Pawn +
                                         "'s grappler hook bit at (3000.00, 0.00, 100.00) - Travel sent on 0 "
                                         "channel(s)."))
                << Capture.Text();
            EXPECT_TRUE(Capture.Contains("ZorvWeaponProjectiles: grappler charge spent - 2 left."));
            // A plain hook holds half a second, and its user as long.
            EXPECT_FLOAT_EQ(Rig.DestroyTimeOf(Hook).value_or(-1.0f), 11.1f) << Label;
            EXPECT_FLOAT_EQ(EndsAt, 11.1f) << Label;
        }
        else
        {
            EXPECT_EQ(Weapon.AmmoCount, 3) << Label << ": a miss spends nothing";
            EXPECT_TRUE(Capture.Contains("ZorvWeaponProjectiles: " + Pawn + "'s grappler hook hit nothing."))
                << Capture.Text();
            EXPECT_FALSE(Capture.Contains("Travel sent")) << Label;
            EXPECT_FLOAT_EQ(Rig.DestroyTimeOf(Hook).value_or(-1.0f), 10.6f) << Label;
            // 3000 units back at 5000 u/s.
            EXPECT_FLOAT_EQ(EndsAt, 11.2f) << Label;
        }
        EXPECT_TRUE(Rig.Projectiles().GrapnelLaunches.empty()) << Label;
    }
}

TEST(WeaponGrappler, AMissedHookFreesItsUserWhenItWouldBeBack)
{
    struct FCase
    {
        const char* Scale;
        float EndsAt;
    };
    // Shot at 10 with a 3 s lock, missed at 10.6, 3000 units out at 5000 u/s.
    for (const FCase& Case : {FCase{nullptr, 11.2f}, FCase{"2", 11.8f}, FCase{"abc", 11.2f}, FCase{" 0.5 ", 10.9f},
                              FCase{"-1", 10.6f}, FCase{"10", 13.0f}})
    {
        FGrappleRig Rig(SettingIf("GRAPPLER_RETRACT_SCALE", Case.Scale));
        AZorvWeapon& Weapon = Rig.Equip("WID_Hook_Gun_Vorel", 3);
        P::ApplyRopeLock(*Rig.World, *Rig.Pawn, 3.0f);
        const FVector From{0.0f, 0.0f, 100.0f};
        FHitResult Hit = WallHit(From, FVector{0.0f, 3000.0f, 100.0f});
        Hit.bBlockingHit = false;
        Rig.World->TimeSeconds = 10.6f;
        AZorvProjectileBase& Hook = Rig.SpawnProjectile(PlainHookPath, Hit.TraceEnd);
        P::HookArrived(*Rig.World, Rig.Pawn, &Weapon, Hook, Hit, PlainHook());
        ASSERT_EQ(Rig.Projectiles().RopeLocks.size(), 1u);
        // Never later than the lock's own end.
        EXPECT_NEAR(Rig.Projectiles().RopeLocks[0].EndsAt, Case.EndsAt, 1e-5f)
            << (Case.Scale ? Case.Scale : "unset");
    }
}

TEST(WeaponGrappler, AGrapnelShotWhileALockRunsIsIgnoredAndAPlainShotIsNot)
{
    FGrappleRig Rig;
    Rig.Equip("WID_Badger_Grape_Vorel", 3);
    const FVector From{0.0f, 0.0f, 100.0f};
    const FVector To{0.0f, 2000.0f, 100.0f};
    P::ApplyRopeLock(*Rig.World, *Rig.Pawn, 5.0f);
    const size_t Shots = ZorvVehicleShots::StateOf(*Rig.World).Shots.size();
    {
        FLogCapture Capture;
        P::LaunchHook(*Rig.World, *Rig.Pawn, GrapnelPath, Grapnel(), From, To, WallHit(From, To));
        EXPECT_TRUE(Capture.Contains("ZorvWeaponProjectiles: " + Rig.Pawn->Name.ToString() +
                                     " fired the grapnel with a hook still out - ignored."))
            << Capture.Text();
    }
    EXPECT_EQ(Rig.Projectiles().RopeLocks.size(), 1u);
    EXPECT_EQ(Rig.RopeEffects(), 1u);
    EXPECT_EQ(ZorvVehicleShots::StateOf(*Rig.World).Shots.size(), Shots) << "nothing flies";

    // Once the lock has ended, the grapnel fires again with a lock of 5 s.
    Rig.At(15.0f);
    EXPECT_TRUE(Rig.Projectiles().RopeLocks.empty());
    EXPECT_EQ(Rig.RopeEffects(), 0u);
    P::LaunchHook(*Rig.World, *Rig.Pawn, GrapnelPath, Grapnel(), From, To, WallHit(From, To));
    ASSERT_EQ(Rig.Projectiles().RopeLocks.size(), 1u);
    EXPECT_FLOAT_EQ(Rig.Projectiles().RopeLocks[0].EndsAt, 20.0f);

    // A plain grappler is never refused: each shot adds its own 1.75 s lock.
    P::LaunchHook(*Rig.World, *Rig.Pawn, PlainHookPath, PlainHook(), From, To, WallHit(From, To));
    P::LaunchHook(*Rig.World, *Rig.Pawn, PlainHookPath, PlainHook(), From, To, WallHit(From, To));
    ASSERT_EQ(Rig.Projectiles().RopeLocks.size(), 3u);
    EXPECT_FLOAT_EQ(Rig.Projectiles().RopeLocks[2].EndsAt, 16.75f);
    EXPECT_EQ(Rig.RopeEffects(), 3u);

    // A hook that cannot fly (a shot under a unit) leaves its lock to run out.
    const size_t Flying = ZorvVehicleShots::StateOf(*Rig.World).Shots.size();
    P::LaunchHook(*Rig.World, *Rig.Pawn, PlainHookPath, PlainHook(), From, From, WallHit(From, From));
    EXPECT_EQ(ZorvVehicleShots::StateOf(*Rig.World).Shots.size(), Flying);
    ASSERT_EQ(Rig.Projectiles().RopeLocks.size(), 4u);
    EXPECT_FLOAT_EQ(Rig.Projectiles().RopeLocks[3].EndsAt, 16.75f);
}

TEST(WeaponGrappler, ARopeLockIsATimedEffectThatEndsOnTimeAndIsOnlyEverShortened)
{
    {
        FGrappleRig Rig;
        P::ApplyRopeLock(*Rig.World, *Rig.Pawn, 1.75f);
        ASSERT_EQ(Rig.RopeEffects(), 1u);
        const FActiveGameplayEffect& Effect = Rig.State->AbilitySystemComponent->ActiveGameplayEffects.Items.back();
        EXPECT_FLOAT_EQ(Effect.Spec.Duration, 1.75f);
        EXPECT_FLOAT_EQ(Effect.StartTime, 10.0f);
        EXPECT_EQ(Effect.Spec.Magnitudes, std::vector<float>{0.0f});
        EXPECT_EQ(Rig.Projectiles().RopeLocks[0].Effect, Effect.ReplicationId);
        EXPECT_TRUE(P::HasRopeLock(*Rig.World, *Rig.Pawn));

        // Longer is no release; shorter is, and a negative delay is now.
        P::ReleaseRopeLock(*Rig.World, *Rig.Pawn, 5.0f);
        EXPECT_FLOAT_EQ(Rig.Projectiles().RopeLocks[0].EndsAt, 11.75f);
        P::ReleaseRopeLock(*Rig.World, *Rig.Pawn, 0.5f);
        EXPECT_FLOAT_EQ(Rig.Projectiles().RopeLocks[0].EndsAt, 10.5f);
        Rig.At(10.4f);
        EXPECT_EQ(Rig.RopeEffects(), 1u);
        P::ReleaseRopeLock(*Rig.World, *Rig.Pawn, -3.0f);
        EXPECT_FALSE(P::HasRopeLock(*Rig.World, *Rig.Pawn)) << "ends now: not still running";
        Rig.At(10.4f);
        EXPECT_TRUE(Rig.Projectiles().RopeLocks.empty());
        EXPECT_EQ(Rig.RopeEffects(), 0u) << "the effect goes with the lock";
    }
    {
        FGrappleRig Rig(std::vector<FSettingPair>{{"GRAPPLER_ROPE_LOCK", "0"}});
        P::ApplyRopeLock(*Rig.World, *Rig.Pawn, 1.75f);
        EXPECT_TRUE(Rig.Projectiles().RopeLocks.empty());
        EXPECT_EQ(Rig.RopeEffects(), 0u);
        EXPECT_FALSE(P::HasRopeLock(*Rig.World, *Rig.Pawn));
    }
    {
        // A pawn without a player state is never locked.
        FGrappleRig Rig;
        APawn* Other = Rig.World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
        P::ApplyRopeLock(*Rig.World, *Other, 1.75f);
        EXPECT_TRUE(Rig.Projectiles().RopeLocks.empty());
        EXPECT_FALSE(P::HasRopeLock(*Rig.World, *Other));
    }
}

TEST(WeaponGrappler, ABiteSpendsOneChargeAndTheLastOneTakesOneGrapplerFromTheRow)
{
    struct FCase
    {
        const char* Name;
        int32_t Charges;
        int32_t Count;
        bool bSwitched;
        int32_t AmmoAfter;
        // -1: the row is gone.
        int32_t CountAfter;
        const char* Line;
    };
    for (const FCase& Case : {
             FCase{"held, charges left", 2, 1, false, 1, 1, "grappler charge spent - 1 left."},
             FCase{"held, last charge", 1, 1, false, 0, -1, "grappler charge spent - 0 left."},
             FCase{"held, last charge of a stack", 1, 3, false, 0, 2, "grappler charge spent - 0 left."},
             FCase{"switched, last charge", 1, 1, true, 0, -1,
                   "last grappler charge spent after a switch - row removed."},
             FCase{"switched, last charge of a stack", 1, 3, true, 0, 2,
                   "last grappler charge spent after a switch - 2 left in the row."},
             FCase{"switched, charges left", 2, 3, true, 1, 3, "grappler charge spent - 1 left."},
             FCase{"no charge", 0, 1, false, 0, 1, nullptr},
         })
    {
        FGrappleRig Rig;
        AZorvWeapon& Weapon = Rig.Equip("WID_Hook_Gun_Vorel", Case.Charges, Case.Count);
        const TWeakObjectPtr<AZorvWeapon> Held(&Weapon);
        const FGuid Row = Weapon.ItemEntryGuid;
        if (Case.bSwitched)
        {
            // Put away while its hook flew: another weapon is held, the
            // grappler's actor still stands.
            auto* Other = Rig.World->SpawnActor<AZorvWeapon>(GUClassArray::StaticClass<AZorvWeapon>());
            Rig.Pawn->CurrentWeapon = Other;
        }
        const int32_t KeyBefore = Rig.Inventory->Inventory.ArrayReplicationKey;
        FLogCapture Capture;
        P::SpendHookCharge(*Rig.Pawn, &Weapon);
        if (Held.IsValid())
        {
            EXPECT_EQ(Weapon.AmmoCount, Case.AmmoAfter) << Case.Name;
        }
        const auto Found = std::find_if(Rig.Inventory->Inventory.Items.begin(), Rig.Inventory->Inventory.Items.end(),
                                        [&](const FZorvItemEntry& Entry) { return Entry.ItemGuid == Row; });
        if (Case.CountAfter < 0)
        {
            EXPECT_EQ(Found, Rig.Inventory->Inventory.Items.end()) << Case.Name;
            EXPECT_NE(Rig.Inventory->Inventory.ArrayReplicationKey, KeyBefore) << Case.Name << ": array marked";
        }
        else
        {
            ASSERT_NE(Found, Rig.Inventory->Inventory.Items.end()) << Case.Name;
            EXPECT_EQ(Found->Count, Case.CountAfter) << Case.Name;
            EXPECT_EQ(Found->LoadedAmmo, Case.AmmoAfter) << Case.Name;
        }
        if (Case.Line != nullptr)
            EXPECT_TRUE(Capture.Contains(std::string("ZorvWeaponProjectiles: ") + Case.Line)) << Capture.Text();
        else
            EXPECT_FALSE(Capture.Contains("charge spent")) << Capture.Text();
        // The last one used up while held leaves the hands empty.
        if (!Case.bSwitched && Case.CountAfter < 0)
        {
            EXPECT_EQ(Rig.Pawn->CurrentWeapon.Get(), nullptr) << Case.Name;
        }
    }
}

TEST(WeaponGrappler, NoChargeIsSpentWithoutAPlayersInventory)
{
    {
        FGrappleRig Rig;
        AZorvWeapon& Weapon = Rig.Equip("WID_Hook_Gun_Vorel", 2);
        Rig.Controller->WorldInventory = nullptr;
        P::SpendHookCharge(*Rig.Pawn, &Weapon);
        EXPECT_EQ(Weapon.AmmoCount, 2);
    }
    {
        FGrappleRig Rig;
        AZorvWeapon& Weapon = Rig.Equip("WID_Hook_Gun_Vorel", 2);
        Rig.Pawn->PlayerState = nullptr;
        P::SpendHookCharge(*Rig.Pawn, &Weapon);
        EXPECT_EQ(Weapon.AmmoCount, 2);
    }
    {
        // A weapon without an inventory row still loses its charge.
        FGrappleRig Rig;
        AZorvWeapon& Weapon = Rig.Equip("WID_Hook_Gun_Vorel", 2);
        Rig.Inventory->Inventory.Items.clear();
        FLogCapture Capture;
        P::SpendHookCharge(*Rig.Pawn, &Weapon);
        EXPECT_EQ(Weapon.AmmoCount, 1);
        EXPECT_FALSE(Capture.Contains("charge spent"));
    }
    FGrappleRig Rig;
    P::SpendHookCharge(*Rig.Pawn, nullptr);
}

TEST(WeaponGrappler, GrapplersSpendTheirAmmunitionOnArrivalWhateverTheCase)
{
    struct FCase
    {
        const char* Definition;
        bool bOnArrival;
    };
    for (const FCase& Case : {FCase{"WID_Hook_Gun_Vorel", true}, FCase{"wId_HoOk_GuN_x", true},
                              FCase{"WID_BADGER_GRAPE_Vorel", true}, FCase{"wid_badger_grapez", true},
                              FCase{"WID_Hook_Grappler_T01", false}, FCase{"WID_Assault_Vorel_Common", false},
                              FCase{nullptr, false}})
    {
        AZorvWeapon Weapon;
        if (Case.Definition != nullptr) Weapon.WeaponData = UAssetRegistry::GetOrCreate(GrapplerWeaponPath(Case.Definition));
        EXPECT_EQ(P::SpendsAmmoOnArrival(Weapon), Case.bOnArrival) << (Case.Definition ? Case.Definition : "none");
    }
}

TEST(WeaponGrappler, AGrapnelBiteOpensTheCapeAndKeepsItsHookForItsLifespan)
{
    struct FCase
    {
        const char* Lifespan;
        const char* Cape;
        float Kept;
        bool bTracked;
        bool bCape;
    };
    for (const FCase& Case : {FCase{nullptr, nullptr, 3.0f, true, true}, FCase{"1.5", nullptr, 1.5f, false, true},
                              FCase{"6", "0", 6.0f, true, false}, FCase{"soon", "no", 3.0f, true, true},
                              FCase{"2.9995", nullptr, 2.9995f, true, true}})
    {
        std::vector<FSettingPair> Settings = SettingIf("GRAPNEL_HOOK_LIFESPAN", Case.Lifespan);
        if (Case.Cape) Settings.push_back({"GRAPNEL_CAPE", Case.Cape});
        FGrappleRig Rig(Settings);
        const std::string Label = std::string("lifespan ") + (Case.Lifespan ? Case.Lifespan : "unset") + ", cape " +
                                  (Case.Cape ? Case.Cape : "unset");
        AZorvWeapon& Weapon = Rig.Equip("WID_Badger_Grape_Vorel", 2);
        P::ApplyRopeLock(*Rig.World, *Rig.Pawn, 5.0f);
        const FVector From{0.0f, 0.0f, 100.0f};
        const FVector At{0.0f, 5000.0f, 900.0f};
        AZorvProjectileBase& Hook = Rig.SpawnProjectile(GrapnelPath, At);
        Rig.World->TimeSeconds = 10.7f;
        EXPECT_TRUE(P::HookArrived(*Rig.World, Rig.Pawn, &Weapon, Hook, WallHit(From, At), Grapnel()));

        EXPECT_EQ(Weapon.AmmoCount, 1) << Label;
        EXPECT_NEAR(Rig.DestroyTimeOf(Hook).value_or(-1.0f), 10.7f + Case.Kept, 1e-5f) << Label;
        EXPECT_EQ(Rig.Projectiles().GrapnelHooks.size(), Case.bTracked ? 1u : 0u) << Label;
        ASSERT_EQ(Rig.Projectiles().GrapnelLaunches.size(), 1u) << Label;
        EXPECT_EQ(Rig.Projectiles().GrapnelLaunches[0].Pawn.Get(), Rig.Pawn);
        EXPECT_FLOAT_EQ(Rig.Projectiles().GrapnelLaunches[0].BitAt, 10.7f);
        // The grapnel's lock waits for the take-off.
        EXPECT_FLOAT_EQ(Rig.Projectiles().RopeLocks[0].EndsAt, 15.0f) << Label;
        const bool bCapeOn = !Rig.Pawn->GliderOverrideStack.empty() &&
                             Rig.Pawn->GliderOverrideStack.back() == UAssetRegistry::GetOrCreate(CapePath);
        EXPECT_EQ(bCapeOn, Case.bCape) << Label;
    }
}

TEST(WeaponGrappler, TheGrapnelLockEndsAfterTakeOffTheCapeOrFourSeconds)
{
    struct FCase
    {
        const char* Name;
        FVector Velocity;
        bool bCape;
        bool bDestroyed;
        float CheckedAt;
        // Whether the watch ends at CheckedAt, and when the lock ends then.
        bool bEnds;
        float LockEndsAt;
        const char* Line;
    };
    for (const FCase& Case : {
             FCase{"standing", {}, false, false, 13.9f, false, 15.0f, nullptr},
             FCase{"standing four seconds", {}, false, false, 14.0f, true, 14.0f, nullptr},
             FCase{"climbing at once", {0.0f, 0.0f, 1500.0f}, false, false, 10.04f, false, 15.0f, nullptr},
             FCase{"climbing", {0.0f, 0.0f, 1300.0f}, false, false, 10.1f, true, 10.35f,
                   "took off 0.10s after the bite (velocity (0.00, 0.00, 1300.00)) - grapnel lock released."},
             FCase{"swinging across", {840.0f, -1120.0f, 0.0f}, false, false, 11.0f, true, 11.25f,
                   "took off 1.00s after the bite (velocity (840.00, -1120.00, 0.00)) - grapnel lock released."},
             FCase{"just too slow", {1399.0f, 0.0f, 1299.0f}, false, false, 11.0f, false, 15.0f, nullptr},
             FCase{"cape open", {}, true, false, 10.02f, true, 10.27f,
                   "took off 0.02s after the bite (cape open) - grapnel lock released."},
             FCase{"pawn going", {}, false, true, 11.0f, true, 11.0f, nullptr},
         })
    {
        FGrappleRig Rig;
        P::ApplyRopeLock(*Rig.World, *Rig.Pawn, 5.0f);
        Rig.Projectiles().GrapnelLaunches.push_back(FGrapnelLaunch{Rig.Pawn, 10.0f});
        Rig.Pawn->EstimatedVelocity = Case.Velocity;
        Rig.Pawn->bIsParachuteOpen = Case.bCape;
        if (Case.bDestroyed) Rig.Pawn->bActorIsBeingDestroyed = true;
        FLogCapture Capture;
        Rig.At(Case.CheckedAt);
        EXPECT_EQ(Rig.Projectiles().GrapnelLaunches.empty(), Case.bEnds) << Case.Name;
        ASSERT_EQ(Rig.Projectiles().RopeLocks.size(), 1u) << Case.Name;
        EXPECT_NEAR(Rig.Projectiles().RopeLocks[0].EndsAt, Case.LockEndsAt, 1e-5f) << Case.Name;
        if (Case.Line != nullptr)
            EXPECT_TRUE(Capture.Contains("ZorvWeaponProjectiles: " + Rig.Pawn->Name.ToString() + " " + Case.Line))
                << Capture.Text();
        else
            EXPECT_FALSE(Capture.Contains("took off")) << Case.Name;
        Rig.Pawn->bActorIsBeingDestroyed = false;
    }
}

TEST(WeaponGrappler, AGrapnelHookGoesShortlyAfterTheCapeOpens)
{
    FGrappleRig Rig;
    AZorvProjectileBase& Hook = Rig.SpawnProjectile(GrapnelPath, FVector{0.0f, 100.0f, 0.0f});
    AZorvProjectileBase& Gone = Rig.SpawnProjectile(GrapnelPath, FVector{0.0f, 200.0f, 0.0f});
    Rig.Projectiles().GrapnelHooks.push_back(FGrapnelHook{&Hook, Rig.Pawn});
    Rig.Projectiles().GrapnelHooks.push_back(FGrapnelHook{&Gone, Rig.Pawn});
    Gone.bActorIsBeingDestroyed = true;
    Rig.At(10.5f);
    ASSERT_EQ(Rig.Projectiles().GrapnelHooks.size(), 1u) << "a hook being destroyed is dropped";
    EXPECT_EQ(Rig.DestroyTimeOf(Hook), std::nullopt) << "kept while the cape is shut";
    Gone.bActorIsBeingDestroyed = false;
    Rig.Pawn->bIsParachuteOpen = true;
    Rig.At(11.0f);
    EXPECT_TRUE(Rig.Projectiles().GrapnelHooks.empty());
    EXPECT_NEAR(Rig.DestroyTimeOf(Hook).value_or(-1.0f), 11.1f, 1e-5f);
}

TEST(WeaponGrappler, AnArrowInAPawnGoesOffAtOnceAndOneInAWallAMomentLater)
{
    struct FCase
    {
        const char* Name;
        bool bPawn;
        bool bBlocking;
        float Fuse;
    };
    const FWeaponStats& Bow = *ZorvWeaponStats::For("WID_Special_Vorel_Bow");
    ASSERT_EQ(Bow.ProjectileClass, std::optional<std::string>(ArrowPath));
    for (const FCase& Case : {FCase{"pawn", true, true, 0.0f}, FCase{"wall", false, true, 1.2f},
                              FCase{"open air", false, false, 1.2f}})
    {
        FGrappleRig Rig;
        APawn* Victim = Rig.World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
        const FVector From{0.0f, 0.0f, 100.0f};
        const FVector To{100.0f, 0.0f, 0.0f};
        FHitResult Hit = WallHit(From, FVector{98.0f, 0.0f, 2.0f});
        Hit.bBlockingHit = Case.bBlocking;
        if (Case.bPawn) Hit.Actor = Victim;
        AZorvProjectileBase& Arrow = Rig.SpawnProjectile(ArrowPath, To);
        ASSERT_TRUE(Arrow.IsExplodingArrow());
        EXPECT_TRUE(P::StuckArrowArrived(*Rig.World, Rig.Pawn, Bow, From, To, Arrow, Hit));
        // Pointing back up the flight: 45 degrees up, toward -X.
        EXPECT_NEAR(Arrow.HitRotation.Pitch, 45.0f, 1e-4f) << Case.Name;
        EXPECT_NEAR(Arrow.HitRotation.Yaw, 180.0f, 1e-4f) << Case.Name;
        EXPECT_EQ(Arrow.HitRotation.Roll, 0.0f);
        ASSERT_EQ(Rig.Projectiles().StuckArrows.size(), 1u) << Case.Name;
        const FVector Expected = Case.bBlocking ? Hit.Location : To;
        EXPECT_EQ(Rig.Projectiles().StuckArrows[0].Location, Expected) << Case.Name;
        EXPECT_FALSE(Arrow.bHasExploded);

        const int32_t SetBefore = Arrow.ReplicatedPropertySetVersion;
        if (Case.Fuse > 0.0f)
        {
            Rig.At(10.0f + Case.Fuse - 0.01f);
            EXPECT_FALSE(Arrow.bHasExploded) << Case.Name;
        }
        FLogCapture Capture;
        Rig.At(10.0f + Case.Fuse);
        EXPECT_TRUE(Arrow.bHasExploded) << Case.Name;
        EXPECT_TRUE(Arrow.bIsBeingKilled);
        EXPECT_EQ(Arrow.HitPlayer, Case.bPawn) << Case.Name;
        EXPECT_EQ(Arrow.HitLocation, std::optional<FVector>(Expected)) << Case.Name;
        EXPECT_NE(Arrow.ReplicatedPropertySetVersion, SetBefore) << "HitLocation came to be";
        EXPECT_TRUE(Rig.Projectiles().StuckArrows.empty());
        EXPECT_NEAR(Rig.DestroyTimeOf(Arrow).value_or(-1.0f), 11.0f + Case.Fuse, 1e-5f) << Case.Name;
        EXPECT_TRUE(Capture.Contains("ZorvWeaponProjectiles: explosive arrow " + Arrow.Name.ToString() +
                                     " went off at " + Expected.ToString() + " (radius 150, 44/88)."))
            << Capture.Text();
    }
}

TEST(WeaponGrappler, ExplodingArrowsFlyAtTheBowSpeedSetting)
{
    struct FCase
    {
        const char* Speed;
        float Flight;
    };
    const FWeaponStats& Bow = *ZorvWeaponStats::For("WID_Special_Vorel_Bow");
    const P::FProfile& Arrow = *P::ProfileFor("B_Prj_Arrow_ExplodeOnImpact_Orvane_C");
    for (const FCase& Case : {FCase{nullptr, 0.1f}, FCase{"abc", 0.1f}, FCase{"12500", 0.2f}, FCase{" 5e3 ", 0.5f}})
    {
        FGrappleRig Rig(SettingIf("EXPLOSIVE_BOW_SPEED", Case.Speed));
        const FVector From{0.0f, 0.0f, 100.0f};
        const FVector To{2500.0f, 0.0f, 100.0f};
        P::LaunchStickyArrow(*Rig.World, *Rig.Pawn, ArrowPath, Arrow, Bow, From, To, WallHit(From, To));
        ASSERT_EQ(ZorvVehicleShots::StateOf(*Rig.World).Shots.size(), 1u) << (Case.Speed ? Case.Speed : "unset");
        const ZorvVehicleShots::FShot& Shot = ZorvVehicleShots::StateOf(*Rig.World).Shots[0];
        EXPECT_NEAR(Shot.ArrivesAt - Shot.StartedAt, Case.Flight, 1e-4f) << (Case.Speed ? Case.Speed : "unset");
        EXPECT_GT(Shot.Gravity, 0.0f) << "the arrow drops";
    }
}

TEST(WeaponGrappler, AHookShotOutOfRangeFliesItsRangeAndComesBackEmpty)
{
    FGrappleRig Rig;
    AZorvWeapon& Weapon = Rig.Equip("WID_Hook_Gun_Vorel", 3);
    const FWeaponStats& Stats = *ZorvWeaponStats::For("WID_Hook_Gun_Vorel");
    ASSERT_EQ(Stats.ProjectileClass, std::optional<std::string>(PlainHookPath));
    const FVector From{100.0f, 0.0f, 100.0f};
    const FHitResult Wall = WallHit(From, FVector{5100.0f, 0.0f, 100.0f});
    FLogCapture Capture;
    P::Launch(*Rig.World, *Rig.Pawn, *Rig.State, "WID_Hook_Gun_Vorel", PlainHookPath, PlainHook(), Stats, Wall);
    EXPECT_TRUE(Capture.Contains("fired WID_Hook_Gun_Vorel - Hook B_Prj_Hook_Orvane_C at 5000 uu/s from (100.00, "
                                 "0.00, 100.00) toward (3100.00, 0.00, 100.00)."))
        << Capture.Text();
    ASSERT_EQ(ZorvVehicleShots::StateOf(*Rig.World).Shots.size(), 1u);
    const ZorvVehicleShots::FShot& Shot = ZorvVehicleShots::StateOf(*Rig.World).Shots[0];
    EXPECT_EQ(Shot.To, (FVector{3100.0f, 0.0f, 100.0f}));
    EXPECT_FALSE(Shot.Hit.bBlockingHit);
    EXPECT_NEAR(Shot.ArrivesAt - Shot.StartedAt, 0.6f, 1e-5f);
    AZorvProjectileBase* Hook = Shot.Projectile.Get();
    ASSERT_NE(Hook, nullptr);
    EXPECT_EQ(Hook->Owner.Get(), &Weapon) << "the hook belongs to the weapon it left";
    ASSERT_EQ(Rig.Projectiles().RopeLocks.size(), 1u);
    EXPECT_FLOAT_EQ(Rig.Projectiles().RopeLocks[0].EndsAt, 11.75f);

    const TWeakObjectPtr<AZorvProjectileBase> WeakHook(Hook);
    float ArrivedAt = 0.0f;
    for (int Tick = 0; Tick < 100 && ArrivedAt == 0.0f; ++Tick)
    {
        Rig.Tick();
        if (Capture.Contains("'s grappler hook hit nothing.")) ArrivedAt = Rig.World->TimeSeconds;
    }
    ASSERT_GT(ArrivedAt, 0.0f) << Capture.Text();
    EXPECT_NEAR(ArrivedAt, 10.6f, 0.011f);
    EXPECT_EQ(Weapon.AmmoCount, 3) << "a miss spends nothing";
    EXPECT_FALSE(Capture.Contains("Travel sent"));
    EXPECT_NEAR(Rig.Projectiles().RopeLocks[0].EndsAt, ArrivedAt + 0.6f, 1e-4f);
    Rig.Tick();
    EXPECT_FALSE(WeakHook.IsValid()) << "a missed hook goes at once";
}

TEST(WeaponGrappler, AnExplodingArrowFliesSticksInTheWallAndGoesOff)
{
    FGrappleRig Rig;
    const FWeaponStats& Bow = *ZorvWeaponStats::For("WID_Special_Vorel_Bow");
    const FVector From{0.0f, 0.0f, 100.0f};
    const FHitResult Wall = WallHit(From, FVector{0.0f, 2500.0f, 100.0f});
    P::Launch(*Rig.World, *Rig.Pawn, *Rig.State, "WID_Special_Vorel_Bow", ArrowPath,
              *P::ProfileFor("B_Prj_Arrow_ExplodeOnImpact_Orvane_C"), Bow, Wall);
    ASSERT_EQ(ZorvVehicleShots::StateOf(*Rig.World).Shots.size(), 1u);
    AZorvProjectileBase* Arrow = ZorvVehicleShots::StateOf(*Rig.World).Shots[0].Projectile.Get();
    ASSERT_NE(Arrow, nullptr);
    const TWeakObjectPtr<AZorvProjectileBase> WeakArrow(Arrow);
    while (Rig.Projectiles().StuckArrows.empty() && Rig.World->TimeSeconds < 11.0f) Rig.Tick();
    ASSERT_EQ(Rig.Projectiles().StuckArrows.size(), 1u);
    // 2500 units at 25000 u/s.
    EXPECT_NEAR(Rig.World->TimeSeconds, 10.1f, 0.011f);
    const float StuckAt = Rig.World->TimeSeconds;
    EXPECT_EQ(Arrow->Location, Wall.Location) << "placed where it struck";
    EXPECT_FALSE(Arrow->bHasExploded) << "the flight leaves a stuck arrow alone";
    EXPECT_EQ(Rig.DestroyTimeOf(*Arrow), std::nullopt);
    EXPECT_NEAR(Arrow->HitRotation.Yaw, -90.0f, 1e-4f);

    while (!Arrow->bHasExploded && Rig.World->TimeSeconds < 13.0f) Rig.Tick();
    EXPECT_NEAR(Rig.World->TimeSeconds - StuckAt, 1.2f, 0.011f);
    EXPECT_FALSE(Arrow->HitPlayer);
    while (WeakArrow.IsValid() && Rig.World->TimeSeconds < 15.0f) Rig.Tick();
    EXPECT_NEAR(Rig.World->TimeSeconds - StuckAt, 2.2f, 0.03f) << "gone a second after it went off";
}

TEST(WeaponGrappler, AnArrowInAPlayerBlastsThatPlayerAndNobodyBeyondItsSmallRadius)
{
    FThrownItemTestWorld Players({}, 3);
    Players.Pawn(0).SetActorLocation(FVector{-2000.0f, 0.0f, 100.0f});
    Players.Pawn(1).SetActorLocation(FVector{0.0f, 0.0f, 100.0f});
    Players.Pawn(2).SetActorLocation(FVector{200.0f, 0.0f, 100.0f});
    for (size_t Index = 0; Index < 3; ++Index) Players.SetVitals(Index, 0.0f, 100.0f);
    UWorld& World = *Players.World;
    const FWeaponStats& Bow = *ZorvWeaponStats::For("WID_Special_Vorel_Bow");
    auto* Arrow = World.SpawnActor<AZorvProjectileBase>(GUClassArray::StaticClassForPath<AZorvProjectileBase>(ArrowPath));
    FHitResult Hit = WallHit(FVector{-2000.0f, 0.0f, 100.0f}, FVector{0.0f, 0.0f, 100.0f});
    Hit.Actor = &Players.Pawn(1);
    P::StuckArrowArrived(World, &Players.Pawn(0), Bow, Hit.TraceStart, Hit.Location, *Arrow, Hit);
    P::Tick(World);
    EXPECT_TRUE(Arrow->bHasExploded);
    EXPECT_TRUE(Arrow->HitPlayer);
    EXPECT_FLOAT_EQ(Players.Vitals(1), 100.0f - Bow.Damage[0]) << "the struck player takes the bow's damage";
    EXPECT_FLOAT_EQ(Players.Vitals(2), 100.0f) << "200 units away is outside the 150 of the blast";
    EXPECT_FLOAT_EQ(Players.Vitals(0), 100.0f);
}

TEST(WeaponGrappler, ABiteSendsTravelToEveryConnectionThatHasTheHookOpen)
{
    struct FCase
    {
        const char* Name;
        bool bBlocking;
        std::vector<size_t> Open;
        std::vector<size_t> Told;
    };
    const std::vector<FCase> Cases{
        {"a bite, the hook open on two of three", true, {0, 2}, {1, 0, 1}},
        {"a bite nobody has open", true, {}, {0, 0, 0}},
        {"a miss", false, {0, 1, 2}, {0, 0, 0}},
    };
    for (const FCase& Case : Cases)
    {
        FThrownItemTestWorld Players({}, 3);
        UWorld& World = *Players.World;
        FZorvItemEntry Entry;
        Entry.ItemDefinition = UAssetRegistry::GetOrCreate(GrapplerWeaponPath("WID_Hook_Gun_Vorel"));
        Entry.LoadedAmmo = 2;
        Players.Players[0]->WorldInventory->Inventory.Add(Entry);
        Players.Pawn(0).EquipInventoryItem(Entry);
        AZorvWeapon* Weapon = Players.Pawn(0).CurrentWeapon.Get();
        ASSERT_NE(Weapon, nullptr);
        auto* Hook =
            World.SpawnActor<AZorvProjectileBase>(GUClassArray::StaticClassForPath<AZorvProjectileBase>(PlainHookPath));
        for (size_t Index : Case.Open) Players.Channels.Open(Players.Connection(Index), Hook);
        FHitResult Hit = WallHit(FVector{0.0f, 0.0f, 100.0f}, FVector{0.0f, 1000.0f, 100.0f});
        Hit.bBlockingHit = Case.bBlocking;
        FLogCapture Capture;
        P::HookArrived(World, &Players.Pawn(0), Weapon, *Hook, Hit, PlainHook());
        for (size_t Index = 0; Index < 3; ++Index)
            EXPECT_EQ(Players.CountCalls(Index, "Travel"), Case.Told[Index]) << Case.Name << ", connection " << Index;
        if (Case.bBlocking)
        {
            EXPECT_TRUE(Capture.Contains("Travel sent on " + std::to_string(Case.Open.size()) + " channel(s)."))
                << Capture.Text();
            EXPECT_EQ(Weapon->AmmoCount, 1) << Case.Name;
        }
        else
        {
            EXPECT_EQ(Weapon->AmmoCount, 2) << Case.Name;
        }
    }
}

} // namespace
