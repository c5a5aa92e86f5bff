#include "Game/Loot/EnvCampfires.h"

#include "Abilities/DamageSystem.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/Log.h"
#include "Core/ObjectPathName.h"
#include "Core/TransparentStringHash.h"
#include "Game/Loot/LootSettings.h"
#include "Game/Loot/ZorvEnvCampfire.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <cmath>
#include <limits>

namespace vorel
{

namespace
{

constexpr std::string_view CampfireFireCue = "GameplayCue.Orvane.EnvCampfire.Fire";
constexpr std::string_view CampfireDousedCue = "GameplayCue.Orvane.EnvCampfire.Doused";
constexpr float CampfireHealPerPulse = 2.0f;
constexpr float CampfirePulseInterval = 1.0f;
constexpr int32_t CampfirePulses = 25;
constexpr float CampfireDousedSeconds = 60.0f;
// The heal area: 256 each way across, from 96 below to 480 above the fire.
constexpr float CampfireHalfWidth = 256.0f;
constexpr float CampfireCentreLift = 192.0f;
constexpr float CampfireHalfHeight = 288.0f;

bool InCampfireHealArea(const FVector& Fire, const FVector& At)
{
    return std::fabs(At.X - Fire.X) <= CampfireHalfWidth && std::fabs(At.Y - Fire.Y) <= CampfireHalfWidth &&
           std::fabs(At.Z - (Fire.Z + CampfireCentreLift)) <= CampfireHalfHeight;
}

} // namespace

std::span<const FMapPlacement> ZorvEnvCampfires::CampfirePlacements()
{
    static const std::vector<FMapPlacement> Rows =
        MapPlacements::Load(PlacementsFile, PlacementCount, "ZorvEnvCampfires");
    return Rows;
}

bool ZorvEnvCampfires::IsCampfirePath(std::string_view Path)
{
    for (const std::string_view Marker : {"Orvane_Prop_Recreation_CampFire", "EnvCampFire", "ZOV_Orvane_Season7_B"})
        if (ContainsCaseFold(Path, Marker)) return true;
    return IsKnownPlacement(Path);
}

bool ZorvEnvCampfires::IsKnownPlacement(std::string_view Path)
{
    const size_t Dot = Path.rfind('.');
    if (Dot == std::string_view::npos) return false;
    const std::string_view Name = Path.substr(Dot + 1);
    for (const FMapPlacement& Row : CampfirePlacements())
        if (FCaseFoldEqual{}(Row.Actor, Name)) return true;
    return false;
}

std::optional<FVector> ZorvEnvCampfires::LocationFor(std::string_view Path, const FVector& Near)
{
    const std::string_view Name = ObjectNameOfPath(Path);
    std::optional<FVector> Best;
    float BestDistance = std::numeric_limits<float>::infinity();
    for (const FMapPlacement& Row : CampfirePlacements())
    {
        if (!FCaseFoldEqual{}(Row.Actor, Name)) continue;
        const float Distance = FVector::DistSquared(Row.Location, Near);
        if (!Best || Distance < BestDistance)
        {
            Best = Row.Location;
            BestDistance = Distance;
        }
    }
    return Best;
}

bool ZorvEnvCampfires::Light(UWorld& World, AZorvEnvCampfire& Campfire, std::string_view Path, APawn* Pawn)
{
    if (!World.Options[LootSettings::EnvCampfires]) return false;
    if (Campfire.LitRepBool == 1 || Campfire.BeenUsed) return false;
    if (Campfire.LitRepBool == -1)
    {
        const FVector Reference = Pawn != nullptr && Pawn->bHasLocation ? Pawn->Location : FVector{};
        Campfire.FireLocation = LocationFor(Path, Reference).value_or(Reference);
    }
    Campfire.InteractingPawn = Pawn;
    Campfire.LitRepBool = 1;
    if (UZorvAbilitySystemComponent* Abilities = Campfire.EnsureAbilitySystemComponent(true))
        UZorvAbilitySystemComponent::AddGameplayCue(*Abilities, CampfireFireCue);
    Campfire.HealCount = 0;
    Campfire.NextHealTime = World.TimeSeconds + CampfirePulseInterval;
    Campfire.FlushNetDormancy();
    World.GetSubsystem<FCampfireState>().LitCampfires.emplace_back(&Campfire);
    Log::FormatFromPeer("ZorvEnvCampfires: {} lit at {} - healing 2 every 1s, 25 times.", Campfire.Name.ToString(),
                        Campfire.FireLocation.ToString());
    return true;
}

void ZorvEnvCampfires::Tick(UWorld& World, float Now)
{
    FCampfireState& State = World.GetSubsystem<FCampfireState>();
    for (size_t Index = State.DousedCampfires.size(); Index-- > 0;)
    {
        AZorvEnvCampfire* Campfire = State.DousedCampfires[Index].Get();
        if (Campfire != nullptr && Now < Campfire->DousedUntil) continue;
        if (Campfire != nullptr)
        {
            if (Campfire->AbilitySystem != nullptr)
                UZorvAbilitySystemComponent::RemoveGameplayCue(*Campfire->AbilitySystem, CampfireDousedCue);
            Campfire->FlushNetDormancy();
        }
        State.DousedCampfires.erase(State.DousedCampfires.begin() + std::ptrdiff_t(Index));
    }
    for (size_t Index = State.LitCampfires.size(); Index-- > 0;)
    {
        AZorvEnvCampfire* Campfire = State.LitCampfires[Index].Get();
        if (Campfire == nullptr)
        {
            State.LitCampfires.erase(State.LitCampfires.begin() + std::ptrdiff_t(Index));
            continue;
        }
        if (Now < Campfire->NextHealTime) continue;
        Campfire->NextHealTime += CampfirePulseInterval;
        ++Campfire->HealCount;
        if (World.NetDriver)
            for (const UNetConnection* Connection : World.NetDriver->GetClientConnections())
            {
                const APlayerController* Controller = Connection->PlayerController.Get();
                const APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
                if (Pawn == nullptr || !Pawn->bHasLocation || !InCampfireHealArea(Campfire->FireLocation, Pawn->Location))
                    continue;
                ZorvDamageSystem::Heal(Pawn->PlayerState.Get(), CampfireHealPerPulse, 0.0f);
            }
        if (Campfire->HealCount < CampfirePulses) continue;
        Campfire->LitRepBool = 0;
        Campfire->BeenUsed = true;
        if (Campfire->AbilitySystem != nullptr)
        {
            UZorvAbilitySystemComponent::RemoveGameplayCue(*Campfire->AbilitySystem, CampfireFireCue);
            UZorvAbilitySystemComponent::AddGameplayCue(*Campfire->AbilitySystem, CampfireDousedCue);
            Campfire->DousedUntil = Now + CampfireDousedSeconds;
            State.DousedCampfires.emplace_back(Campfire);
        }
        Campfire->FlushNetDormancy();
        State.LitCampfires.erase(State.LitCampfires.begin() + std::ptrdiff_t(Index));
        Log::Format("ZorvEnvCampfires: {} burnt out.", Campfire->Name.ToString());
    }
}

} // namespace vorel
