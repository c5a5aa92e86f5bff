// Players hurting fiends: weapon hits, swings and blasts, the stagger meter
// and its full-body hit reaction, death with its loot and the killer's
// shield, and the corpse's timers.
//
// The hits arrive from clients (a hit report, a swing, a thrown grenade), so
// the lines they print are peer lines: within the log's budget per source.

#include "Game/Ai/ZorvRaduri.h"

#include "Abilities/DamageSystem.h"
#include "Abilities/ZorvHealthSet.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Ai/AiSettings.h"
#include "Game/Ai/RaduriShared.h"
#include "Game/Ai/ZorvRaduriPawn.h"
#include "Game/Loot/FloorLoot.h"
#include "Game/Loot/LootTables.h"
#include "Physics/HitResult.h"
#include "World/Controller.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace vorel
{

namespace
{

constexpr float HitReactGrace = 1.5f;
constexpr float DissolveDelay = 0.8f;
constexpr float FiendLootSpread = 50.0f;

std::string NameOf(const UObject* Object) { return Object != nullptr ? Object->Name.ToString() : "nobody"; }

} // namespace

std::string ZorvRaduri::LootText(const std::vector<ZorvLootTables::FLootDrop>& Drops)
{
    if (Drops.empty()) return "no loot";
    std::string Text;
    for (const ZorvLootTables::FLootDrop& Drop : Drops)
    {
        if (!Text.empty()) Text += ", ";
        const size_t Dot = Drop.ItemPath.find_last_of('.');
        Text += std::to_string(Drop.Count) + "x" +
                (Dot == std::string::npos ? Drop.ItemPath : Drop.ItemPath.substr(Dot + 1));
    }
    return Text;
}

void ZorvRaduri::TakeHit(AZorvRaduriPawn& Fiend, APlayerState* Instigator, const FHitResult& Hit, bool bCritical,
                         bool bMelee, float Damage, float Impact)
{
    UWorld* World = Fiend.GetWorld();
    if (Fiend.bDead || World == nullptr || !(Damage > 0.0f)) return;
    if (bMelee) Damage *= World->Options[AiSettings::RaduriMeleeVulnerability];
    Fiend.Health -= std::min(Damage, Fiend.Health);
    if (APawn* Attacker = RaduriShared::AttackerPawnOf(Instigator))
        ZorvDamageSystem::SendHitCue(Attacker, Hit.ImpactPoint, Hit.ImpactNormal, nullptr, &Fiend, Fiend.Health <= 0.0f,
                                     bCritical, false, Damage, false, std::nullopt);
    if (Log::WantsPeerLine())
        Log::LineFromPeer(fmt::format("ZorvRaduri: {} took {}{}{} from {} - {}/{}", Fiend.Name.ToString(),
                                      FormatFixed(Damage, 0), bMelee ? " (melee)" : "", bCritical ? " (crit)" : "",
                                      NameOf(Instigator), FormatFixed(Fiend.Health, 0),
                                      FormatFixed(Fiend.MaxHealth, 0)));
    // The stagger is the weapon's impact, not its damage, and melee does
    // not scale it.
    if (Fiend.Health <= 0.0f)
        Die(*World, Fiend, Instigator, false);
    else
        HitReact(*World, Fiend, Impact);
}

void ZorvRaduri::TakeExplosion(AZorvRaduriPawn& Fiend, APlayerState* Instigator, float Damage)
{
    UWorld* World = Fiend.GetWorld();
    if (Fiend.bDead || World == nullptr || !(Damage > 0.0f)) return;
    Damage *= World->Options[AiSettings::RaduriExplosiveVulnerability];
    Fiend.Health -= std::min(Damage, Fiend.Health);
    if (APawn* Attacker = RaduriShared::AttackerPawnOf(Instigator))
        ZorvDamageSystem::SendHitCue(Attacker, Fiend.Location, FVector{0.0f, 0.0f, 1.0f}, nullptr, &Fiend,
                                     Fiend.Health <= 0.0f, false, false, Damage, false, false);
    if (Log::WantsPeerLine())
        Log::LineFromPeer(fmt::format("ZorvRaduri: {} caught in a blast for {} - {}/{}", Fiend.Name.ToString(),
                                      FormatFixed(Damage, 0), FormatFixed(Fiend.Health, 0),
                                      FormatFixed(Fiend.MaxHealth, 0)));
    if (Fiend.Health <= 0.0f)
        Die(*World, Fiend, Instigator, false);
    else
        HitReact(*World, Fiend, Damage);
}

void ZorvRaduri::HitReact(UWorld& World, AZorvRaduriPawn& Fiend, float Impact)
{
    if (!World.Options[AiSettings::RaduriHitReact] || Fiend.bDead || !(Impact > 0.0f)) return;
    const FRaduriProfile& Profile = Fiend.Profile;
    const float Now = World.TimeSeconds;
    if (std::isnan(Fiend.ControlResistance)) Fiend.ControlResistance = Profile.MaxControlResistance;
    if (Now > Fiend.LastHitAt + HitReactGrace)
        Fiend.ControlResistance =
            std::min(Profile.MaxControlResistance,
                     Fiend.ControlResistance + Profile.ControlRegenRate * (Now - (Fiend.LastHitAt + HitReactGrace)));
    Fiend.LastHitAt = Now;
    // A kind without chain stun takes no impact while it reels.
    if (!std::isnan(Fiend.HitReactEndAt) && !Profile.ChainStun) return;
    Fiend.ControlResistance -= Impact;
    if (Fiend.ControlResistance > 0.0f) return;
    Fiend.ControlResistance = Profile.MaxControlResistance;
    Fiend.SwingEndAt = Unscheduled;
    Fiend.SwingHitAt = Unscheduled;
    Fiend.ThrowEndAt = Unscheduled;
    Fiend.ThrowReleaseAt = Unscheduled;
    Fiend.AnimState = RaduriAnimState::HitReact;
    Fiend.HitReactEndAt = Now + Profile.FullBodyHitLength;
}

void ZorvRaduri::EndHitReact(AZorvRaduriPawn& Fiend, float Now)
{
    if (std::isnan(Fiend.HitReactEndAt) || Now < Fiend.HitReactEndAt) return;
    Fiend.HitReactEndAt = Unscheduled;
    Fiend.AnimState = RaduriAnimState::Idle;
    Fiend.NextSwingAt = std::max(Fiend.NextSwingAt, Now + 0.2f);
}

void ZorvRaduri::Die(UWorld& World, AZorvRaduriPawn& Fiend, APlayerState* Killer, bool bQuiet)
{
    const float Now = World.TimeSeconds;
    Fiend.bDead = true;
    Fiend.Health = 0.0f;
    Fiend.AnimState = RaduriAnimState::Dead;
    Fiend.SwingEndAt = Unscheduled;
    Fiend.SwingHitAt = Unscheduled;
    Fiend.HitReactEndAt = Unscheduled;
    Fiend.ThrowEndAt = Unscheduled;
    Fiend.ThrowReleaseAt = Unscheduled;
    Fiend.ReportedVelocity = FVector{};
    Fiend.LastMoveTime = Now;
    Fiend.RemoveAt = Now + World.Options[AiSettings::RaduriCorpseSeconds];
    if (World.Options[AiSettings::RaduriDissolve]) Fiend.DissolveAt = Now + DissolveDelay;
    if (bQuiet) return;

    FState& State = World.GetSubsystem<FState>();
    const std::vector<ZorvLootTables::FLootDrop> Drops = ZorvLootTables::Roll(FiendLootGroup, State.Random);
    const size_t Count = Drops.size();
    const float FeetZ = Fiend.Location.Z - Fiend.Profile.HalfHeight;
    for (size_t Index = 0; Index < Count; ++Index)
    {
        const float Angle = 2.0f * std::numbers::pi_v<float> * float(Index) / float(std::max<size_t>(Count, 1));
        const float Distance = Count < 2 ? 0.0f : FiendLootSpread;
        ZorvFloorLoot::SpawnAt(World, Drops[Index].ItemPath, Drops[Index].Count,
                               Fiend.Location.X + std::cos(Angle) * Distance,
                               Fiend.Location.Y + std::sin(Angle) * Distance, FeetZ);
    }

    const float Amount = Fiend.Profile.Kind == ERaduriKind::Brute
                             ? World.Options[AiSettings::RaduriBruteKillShield]
                             : World.Options[AiSettings::RaduriKillShield].value_or(Fiend.Profile.KillShield);
    float Given = 0.0f;
    if (Amount > 0.0f && Killer != nullptr && !Killer->bEliminated)
        if (UZorvHealthSet* Health = UZorvHealthSet::Of(Killer))
        {
            const float Cap = Health->MaxShield > 0.0f ? Health->MaxShield : 100.0f;
            Given = std::min(Amount, std::max(Cap - Health->Shield, 0.0f));
            UZorvHealthSet::Set(*Health, UZorvHealthSet::EAttribute::Shield, Health->Shield + Given);
            if (Given > 0.0f) ZorvDamageSystem::SendHealCues(Killer, false, true);
        }

    if (!Log::WantsPeerLine()) return;
    const std::string By =
        Killer != nullptr ? fmt::format(" ({}, +{} shield)", Killer->Name.ToString(), FormatFixed(Given, 0)) : "";
    Log::LineFromPeer(fmt::format("ZorvRaduri: {} is down{} - {}", Fiend.Name.ToString(), By, LootText(Drops)));
}

} // namespace vorel
