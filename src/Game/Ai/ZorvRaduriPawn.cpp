#include "Game/Ai/ZorvRaduriPawn.h"

#include <cmath>

namespace vorel
{

AZorvRaduriPawn::AZorvRaduriPawn() : Profile(FRaduriProfile::Fiend), Health(50.0f), MaxHealth(50.0f)
{
    NetCullDistanceSquared = FiendNetCullDistanceSquared;
    ReplicatedMovementMode = MoveWalking;
}

int32_t AZorvRaduriPawn::ReplicatedHealth() const { return int32_t(std::ceil(Health > 0.0f ? Health : 0.0f)); }

int32_t AZorvRaduriPawn::ReplicatedMaxHealth() const { return int32_t(std::ceil(MaxHealth)); }

} // namespace vorel
