#pragma once

// A listening match world for the mech tests: mechs stood on open ground as
// a landed pod stands them, riders put where a test wants them, and the
// mech's two ticks run at a time the test names.

#include "VehicleTestWorld.h"

#include "Abilities/ZorvHealthSet.h"
#include "Game/Vehicles/BGAOstrichShieldBubble.h"
#include "Game/Vehicles/MechDrops.h"
#include "Game/Vehicles/MechMeshComponent.h"
#include "Game/Vehicles/MechSystem.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "GameModes/GameState.h"
#include "GameModes/ZorvSpecialActorReplicationInfo.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorel::test
{

// Open flat ground of the test map (a town's base, nothing within reach).
inline constexpr FVector MechGround{36256.0f, -25600.0f, 1920.0f};

inline FVector Offset(const FVector& From, float Dx, float Dy, float Dz)
{
    return FVector{From.X + Dx, From.Y + Dy, From.Z + Dz};
}

class FMechWorld : public FVehicleWorld
{
protected:
    // A mech standing on the open ground (MECH_SPAWN_Z above the point).
    AZorvMechVehicle* Mech(const FVector& Where = MechGround, float Yaw = 0.0f)
    {
        AZorvMechVehicle* Made = ZorvMechDrops::SpawnAt(*World, Where, FRotator{0.0f, Yaw, 0.0f});
        EXPECT_NE(Made, nullptr);
        return Made;
    }

    // A player whose pawn stands at Where; its pawn.
    APawn* Rider(uint32_t Index, const FVector& Where)
    {
        APlayerController* Controller = AddPlayer(Index, Where);
        return Controller != nullptr ? Controller->Pawn.Get() : nullptr;
    }
    static APlayerController& ControllerOf(APawn& Pawn) { return *static_cast<APlayerController*>(Pawn.Controller.Get()); }

    // The mech's two ticks (drops, then the rides) at Now.
    void TickAt(float Now)
    {
        SetTime(Now);
        ZorvMechDrops::Tick(*World, Now);
        ZorvMechSystem::Tick(*World, Now);
    }
    // Ticks from the world's time up to To in steps of Step.
    void TickUntil(float To, float Step = 0.05f)
    {
        for (float Now = World->TimeSeconds + Step; Now <= To + 1e-4f; Now += Step) TickAt(Now);
    }

    ZorvMechDrops::FState& Drops() { return World->GetSubsystem<ZorvMechDrops::FState>(); }
    ZorvMechSystem::FState& Rides() { return World->GetSubsystem<ZorvMechSystem::FState>(); }

    AZorvSpecialActorReplicationInfo* IconHolder() const
    {
        return World->GameMode->GameState->SpecialActorData.Get();
    }
    std::vector<std::string> IconIds() const
    {
        std::vector<std::string> Ids;
        for (const FSpecialActorRepData& Item : IconHolder()->SpecialActorRepList.Items)
            if (Item.Identifier.starts_with("Mech_")) Ids.push_back(Item.Identifier);
        return Ids;
    }
    const FSpecialActorRepData* IconOf(const std::string& Id) const
    {
        for (const FSpecialActorRepData& Item : IconHolder()->SpecialActorRepList.Items)
            if (Item.Identifier == Id) return &Item;
        return nullptr;
    }

    static float HealthOf(const AZorvMechVehicle& Mech) { return Mech.HealthSet != nullptr ? Mech.HealthSet->Health : -1.0f; }
    static ABGAOstrichShieldBubble* ShieldOf(const AZorvMechVehicle& Mech) { return Mech.ShieldActor.Get(); }
};

} // namespace vorel::test
