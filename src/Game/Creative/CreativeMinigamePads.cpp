// Player spawn pads: where a plot game's players stand when it begins and
// where they come back after an elimination.

#include "Core/Class.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Net/IpNetDriver.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace vorel
{

namespace
{

constexpr float PadPadSide = 256.0f;
constexpr float PadPadRise = 130.0f;

bool PadEndsWithCaseFold(std::string_view Text, std::string_view Suffix)
{
    return Text.size() >= Suffix.size() && FCaseFoldEqual{}(Text.substr(Text.size() - Suffix.size()), Suffix);
}

} // namespace

std::vector<ABuildingActor*> ZorvCreativeMinigame::PadsOn(UWorld& World, int32_t Plot)
{
    std::vector<ABuildingActor*> Pads;
    if (!World.NetDriver) return Pads;
    World.NetDriver->GetNetworkObjects().ForEach([&](AActor& Actor) {
        if (Actor.bActorIsBeingDestroyed) return;
        auto* Building = dynamic_cast<ABuildingActor*>(&Actor);
        if (Building == nullptr || Building->bDestroyed) return;
        if (Actor.Class == nullptr || !Actor.Class->ClassPath || !PadEndsWithCaseFold(*Actor.Class->ClassPath, PadSuffix))
            return;
        if (!Actor.bHasLocation || !ZorvCreative::PlotContains(Plot, Actor.Location)) return;
        Pads.push_back(Building);
    });
    std::vector<std::pair<std::string, ABuildingActor*>> Named;
    Named.reserve(Pads.size());
    for (ABuildingActor* Pad : Pads) Named.emplace_back(Pad->Name.ToString(), Pad);
    std::stable_sort(Named.begin(), Named.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    for (size_t Index = 0; Index < Named.size(); ++Index) Pads[Index] = Named[Index].second;
    return Pads;
}

std::optional<FVector> ZorvCreativeMinigame::StandOn(const ABuildingActor& Pad)
{
    if (!Pad.bHasLocation) return std::nullopt;
    const float Yaw = Pad.Rotation.Yaw * 3.1415927f / 180.0f;
    return FVector{Pad.Location.X - std::sin(Yaw) * PadPadSide, Pad.Location.Y + std::cos(Yaw) * PadPadSide,
                   Pad.Location.Z + PadPadRise};
}

std::optional<FVector> ZorvCreativeMinigame::RespawnSpot(UWorld& World, int32_t Plot, APlayerController& Controller)
{
    const FGame* Game = GameOfPlot(World, Plot);
    const AZorvMinigame* Minigame = Game != nullptr ? Game->Minigame.Get() : nullptr;
    if (Minigame == nullptr || (Minigame->CurrentState != Warmup && Minigame->CurrentState != InProgress))
        return std::nullopt;
    const std::vector<ABuildingActor*> Pads = PadsOn(World, Plot);
    if (Pads.empty()) return std::nullopt;
    FState& State = World.GetSubsystem<FState>();
    // The controller's identity: the same for its life (its handle).
    const uint32_t Hash = uint32_t(std::hash<TWeakObjectPtr<APlayerController>>{}(&Controller));
    const uint32_t Index = (Hash + State.RespawnRotation) % uint32_t(Pads.size());
    ++State.RespawnRotation;
    return StandOn(*Pads[Index]);
}

void ZorvCreativeMinigame::ToSpawnPads(UWorld& World, FGame& Game)
{
    const std::vector<ABuildingActor*> Pads = PadsOn(World, Game.PlotIndex);
    if (Pads.empty())
    {
        Log::Format("ZorvCreativeMinigame: plot {} has no player spawn pads - players start where they stand.",
                    Game.PlotIndex + 1);
        return;
    }
    ZorvCreative::FState& Creative = World.GetSubsystem<ZorvCreative::FState>();
    size_t Number = 0;
    for (const FPlaying& Player : PlayersOf(World, Game))
    {
        const ABuildingActor& Pad = *Pads[Number++ % Pads.size()];
        const std::optional<FVector> Point = StandOn(Pad);
        if (!Point) continue;
        Creative.TeleportedAt[TWeakObjectPtr<APawn>(Player.Pawn)] = World.TimeSeconds;
        ZorvCreative::Teleport(World, *Player.Pawn, *Point, false);
        Log::Format("ZorvCreativeMinigame: {} starts on {}.", Player.Pawn->Name.ToString(), Pad.Name.ToString());
    }
}

} // namespace vorel
