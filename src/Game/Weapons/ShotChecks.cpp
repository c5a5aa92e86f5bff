#include "Game/Weapons/ShotChecks.h"

#include "Abilities/GameplayAbilityTargetData.h"
#include "Core/ExactClass.h"
#include "Core/Log.h"
#include "Core/MathUtil.h"
#include "Core/TransparentStringHash.h"
#include "Game/Ai/ZorvRaduriPawn.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Game/Weapons/WeaponSettings.h"
#include "Game/Weapons/WeaponStats.h"
#include "Net/NetConnection.h"
#include "Physics/HitResult.h"
#include "Physics/PhysicsWorld.h"
#include "Physics/VectorMath.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vorel
{

namespace
{

std::string WeaponNameOf(const AZorvWeapon& Weapon)
{
    return Weapon.WeaponData != nullptr ? Weapon.WeaponData->Name.ToString() : std::string();
}

// The weapon's abilities that fire it: every grant made with it but the
// reload's (a movement or building ability is no weapon's).
bool FiresHeldWeapon(const AZorvWeapon& Weapon, int32_t Handle)
{
    if (Handle == -1 || Handle == Weapon.ReloadAbilitySpecHandle) return false;
    return Handle == Weapon.PrimaryAbilitySpecHandle || Handle == Weapon.SecondaryAbilitySpecHandle ||
           std::find(Weapon.ExtraAbilityHandles.begin(), Weapon.ExtraAbilityHandles.end(), Handle) !=
               Weapon.ExtraAbilityHandles.end();
}

// A player's body, as opposed to the mech and the fiends (which are larger,
// or moved by the server itself).
bool IsPlayerPawn(const APawn& Pawn)
{
    return Pawn.PlayerState.IsValid() && !ExactClass::IsExactly<AZorvMechVehicle>(&Pawn) &&
           !ExactClass::IsExactly<AZorvRaduriPawn>(&Pawn);
}

float SegmentDistSquared(const FVector& Point, const FVector& A, const FVector& B)
{
    const float ABX = B.X - A.X, ABY = B.Y - A.Y, ABZ = B.Z - A.Z;
    const float APX = Point.X - A.X, APY = Point.Y - A.Y, APZ = Point.Z - A.Z;
    const float Length = ABX * ABX + ABY * ABY + ABZ * ABZ;
    const float T = Length > 0.0f ? std::clamp((APX * ABX + APY * ABY + APZ * ABZ) / Length, 0.0f, 1.0f) : 0.0f;
    const float DX = APX - ABX * T, DY = APY - ABY * T, DZ = APZ - ABZ * T;
    return DX * DX + DY * DY + DZ * DZ;
}

size_t HitsIn(const FGameplayAbilityTargetDataHandle& TargetData)
{
    return size_t(std::count_if(TargetData.Data.begin(), TargetData.Data.end(),
                                [](const FGameplayAbilityTargetData& Entry) { return Entry.HitResult.has_value(); }));
}

void CountRefused(const APlayerState& Shooter, size_t Hits)
{
    const auto* Controller = dynamic_cast<const APlayerController*>(Shooter.Owner.Get());
    if (Controller != nullptr && Controller->NetConnection != nullptr)
        Controller->NetConnection->RpcStats.HitsRefused += int64_t(Hits);
}

// Keeps the entries Keep allows, in a copy the caller goes on with.
template <typename FKeep>
void KeepOnly(const FGameplayAbilityTargetDataHandle*& TargetData,
              std::optional<FGameplayAbilityTargetDataHandle>& Checked, FKeep&& Keep)
{
    FGameplayAbilityTargetDataHandle Kept = *TargetData;
    Kept.Data.clear();
    size_t Index = 0;
    for (const FGameplayAbilityTargetData& Entry : TargetData->Data)
        if (Keep(Entry, Index++)) Kept.Data.push_back(Entry);
    Checked = std::move(Kept);
    TargetData = &*Checked;
}

} // namespace

int32_t ZorvShotChecks::PelletsPerShot(const AZorvWeapon& Weapon)
{
    const std::string Name = WeaponNameOf(Weapon);
    const FWeaponStats* Stats = ZorvWeaponStats::For(Name);
    if (Stats == nullptr) return SpreadPellets;
    const int32_t Shots = std::max(1, SaturatingToInt32(RoundHalfEven(Stats->ShotCount)));
    return ContainsCaseFold(Name, "Shotgun") ? SpreadPellets * Shots : Shots;
}

float ZorvShotChecks::ReportsPerSecond(const AZorvWeapon& Weapon)
{
    // The fastest of each kind, and half as much again: a report for every
    // shot, whatever the frame rate of the client that sends them.
    const std::string Name = WeaponNameOf(Weapon);
    if (ContainsCaseFold(Name, "Pickaxe") || ContainsCaseFold(Name, "Melee") || ContainsCaseFold(Name, "Sword"))
        return 4.0f;
    if (ContainsCaseFold(Name, "Shotgun") || ContainsCaseFold(Name, "Sniper")) return 4.0f;
    if (ContainsCaseFold(Name, "Pistol")) return 15.0f;
    if (ContainsCaseFold(Name, "Smg")) return 25.0f;
    return 20.0f;
}

bool ZorvShotChecks::TakeReport(AZorvWeapon& Weapon, float Now)
{
    const float Rate = ReportsPerSecond(Weapon);
    if (Weapon.ShotReportCreditTime == -std::numeric_limits<float>::infinity())
        Weapon.ShotReportCredit = ReportBurst;
    else
        Weapon.ShotReportCredit = std::min(
            ReportBurst, Weapon.ShotReportCredit + Rate * std::max(Now - Weapon.ShotReportCreditTime, 0.0f));
    Weapon.ShotReportCreditTime = Now;
    if (Weapon.ShotReportCredit < 1.0f) return false;
    Weapon.ShotReportCredit -= 1.0f;
    return true;
}

bool ZorvShotChecks::IsNearVictim(const APawn& Victim, const FVector& Point, float Now, float Rewind)
{
    if (!VectorMath::IsFinite(Point)) return false;
    constexpr float Reach = VictimReach * VictimReach;
    FVector Later = Victim.Location;
    if (FVector::DistSquared(Point, Later) <= Reach) return true;
    bool bNear = false;
    Victim.PlaceHistory.NewestFirst([&](const FPawnPlaceHistory::FSample& Sample) {
        if (SegmentDistSquared(Point, Later, Sample.Place) <= Reach)
        {
            bNear = true;
            return false;
        }
        Later = Sample.Place;
        // The path goes on to the first sample before the window.
        return Sample.Time >= Now - Rewind;
    });
    return bNear;
}

bool ZorvShotChecks::IsLineClear(UWorld& World, const FVector& From, const FVector& To)
{
    if (!VectorMath::IsFinite(From) || !VectorMath::IsFinite(To)) return false;
    const FVector Delta{To.X - From.X, To.Y - From.Y, To.Z - From.Z};
    const float Length = std::sqrt(Delta.X * Delta.X + Delta.Y * Delta.Y + Delta.Z * Delta.Z);
    if (Length <= ImpactMargin) return true;
    const float Scale = (Length - ImpactMargin) / Length;
    const FSweepHit Hit = FPhysicsWorld::SweepSphere(&World, nullptr, true, From.X, From.Y, From.Z, Delta.X * Scale,
                                                     Delta.Y * Scale, Delta.Z * Scale, 0.0f);
    // A start inside a shape tells nothing of what lies beyond it.
    return Hit.bStartPenetrating || !(Hit.Time <= 1.0f);
}

bool ZorvShotChecks::AdmitReport(AActor& Receiver, std::optional<int32_t> Handle,
                                 const FGameplayAbilityTargetDataHandle* TargetData, std::string_view Source,
                                 std::optional<FGameplayAbilityTargetDataHandle>& Checked)
{
    if (TargetData == nullptr || !ExactClass::IsExactly<APlayerState>(&Receiver)) return true;
    auto& Shooter = static_cast<APlayerState&>(Receiver);
    const size_t Hits = HitsIn(*TargetData);
    APawn* Pawn = Shooter.GetOwningPawn();
    AZorvWeapon* Weapon = Pawn != nullptr ? Pawn->CurrentWeapon.Get() : nullptr;
    if (Weapon == nullptr || !Handle || !FiresHeldWeapon(*Weapon, *Handle))
    {
        if (Hits == 0) return true;
        CountRefused(Shooter, Hits);
        Log::FormatFromPeer("ZorvShotChecks: {} on {} - handle {} fires no weapon {} holds, its {} hit(s) are not "
                            "applied",
                            Source, Shooter.Name.ToString(), Handle ? std::to_string(*Handle) : std::string("(none)"),
                            Pawn != nullptr ? Pawn->Name.ToString() : std::string("its pawn"), Hits);
        return false;
    }
    if (!TakeReport(*Weapon, Pawn->WorldTimeSeconds()))
    {
        if (Hits == 0) return true;
        CountRefused(Shooter, Hits);
        Log::FormatFromPeer("ZorvShotChecks: {} on {} - reports come faster than {} fires, its {} hit(s) are not "
                            "applied",
                            Source, Shooter.Name.ToString(), WeaponNameOf(*Weapon), Hits);
        return false;
    }
    const size_t Pellets = size_t(PelletsPerShot(*Weapon));
    if (Hits <= Pellets) return true;
    CountRefused(Shooter, Hits - Pellets);
    Log::FormatFromPeer("ZorvShotChecks: {} on {} - {} hits where one shot of {} makes {}, the rest are not applied",
                        Source, Shooter.Name.ToString(), Hits, WeaponNameOf(*Weapon), Pellets);
    size_t Seen = 0;
    KeepOnly(TargetData, Checked, [&](const FGameplayAbilityTargetData& Entry, size_t) {
        return !Entry.HitResult || ++Seen <= Pellets;
    });
    return true;
}

void ZorvShotChecks::AdmitHits(AActor& Receiver, const FGameplayAbilityTargetDataHandle*& TargetData,
                               std::string_view Source, std::optional<FGameplayAbilityTargetDataHandle>& Checked)
{
    if (TargetData == nullptr || !ExactClass::IsExactly<APlayerState>(&Receiver)) return;
    auto& Shooter = static_cast<APlayerState&>(Receiver);
    const APawn* Pawn = Shooter.GetOwningPawn();
    UWorld* World = Pawn != nullptr ? Pawn->GetWorld() : nullptr;
    if (World == nullptr) return;
    const float Now = World->TimeSeconds;
    const float Rewind = World->Options[WeaponSettings::HitRewindSeconds];

    // One verdict per entry; most reports keep every hit and are not copied.
    std::vector<bool> Refused;
    size_t RefusedCount = 0;
    for (size_t Index = 0; Index < TargetData->Data.size(); ++Index)
    {
        const std::optional<FHitResult>& Hit = TargetData->Data[Index].HitResult;
        if (!Hit) continue;
        auto* Struck = dynamic_cast<AActor*>(Hit->Actor);
        auto* Victim = dynamic_cast<APawn*>(Struck);
        auto* Build = dynamic_cast<ABuildingActor*>(Struck);
        if (Victim == nullptr && (Build == nullptr || !Build->bPlayerPlaced)) continue;
        std::string_view Why;
        if (Victim != nullptr && IsPlayerPawn(*Victim) && !IsNearVictim(*Victim, Hit->ImpactPoint, Now, Rewind))
            Why = "lies where the server never had its victim";
        else if (!IsLineClear(*World, Hit->TraceStart, Hit->ImpactPoint))
            Why = "was traced through a wall";
        if (Why.empty()) continue;
        if (Refused.empty()) Refused.resize(TargetData->Data.size());
        Refused[Index] = true;
        ++RefusedCount;
        Log::FormatFromPeer("ZorvShotChecks: {} on {} - a hit on {} at {} {}, not applied", Source,
                            Shooter.Name.ToString(), Struck->Name.ToString(), Hit->ImpactPoint.ToString(), Why);
    }
    if (RefusedCount == 0) return;
    CountRefused(Shooter, RefusedCount);
    KeepOnly(TargetData, Checked, [&](const FGameplayAbilityTargetData&, size_t Index) { return !Refused[Index]; });
}

} // namespace vorel
