#pragma once

// A field of 200 armed traps among up to 100 pawns, for the trap tick's
// allocation test and benchmark: the pawns stand on a 1000-unit grid, each
// with a pad, bouncer, freeze, oil, speed or campfire trap whose box holds it,
// and a spike, zapper, dart or rail trap beside it whose box does not.

#include "Game/Building/Traps/TrapSystem.h"
#include "Game/Building/Traps/Traps.h"
#include "World/Pawn.h"
#include "World/World.h"

#include <string_view>
#include <vector>

namespace vorel::test
{

inline void PlaceTrapField(UWorld& World, const std::vector<APawn*>& Pawns, int32_t TrapCount = 200)
{
    constexpr std::string_view Holding[] = {"TID_Floor_Player_Launch_Pad_Orvane", "TID_Floor_Bouncer",
                                            "TID_Floor_Jump_Pad",       "TID_Floor_Freeze",
                                            "TID_Floor_Oil_Slick",      "TID_Floor_Speed_Adjuster",
                                            "TID_Floor_Campfire"};
    constexpr std::string_view Beside[] = {"TID_Floor_Spikes", "TID_Floor_Zapper", "TID_Floor_PoisonDarts",
                                           "TID_Floor_Damage_Rail"};
    for (int32_t Index = 0; Index < TrapCount; ++Index)
    {
        const size_t Slot = size_t(Index / 2) % 100;
        const float X = float(Slot % 10) * 1000.0f, Y = float(Slot / 10) * 1000.0f;
        if (Slot < Pawns.size() && Index < 200) Pawns[Slot]->SetActorLocation(FVector{X, Y, 0.0f});
        const bool bHolding = Index % 2 == 0;
        const std::string_view Item = bHolding ? Holding[size_t(Index / 2) % std::size(Holding)]
                                               : Beside[size_t(Index / 2) % std::size(Beside)];
        const FTrapBehaviour* Behaviour = ZorvTraps::BehaviourFor(ZorvTraps::ForPath(Item)->ActorClass);
        // A holding trap's box centre on the pawn; the other's 600 units off.
        const FVector At = bHolding ? FVector{X - Behaviour->Center.X, Y - Behaviour->Center.Y, -Behaviour->Center.Z}
                                    : FVector{X + 600.0f, Y - Behaviour->Center.Y, 0.0f};
        ABuildingTrap* Placed = nullptr;
        ZorvTrapSystem::PlaceLevelTrap(World, nullptr, ZorvTraps::ForPath(Item)->ActorClass, At, FRotator{}, nullptr,
                                       Placed);
    }
}

} // namespace vorel::test
