#include "Abilities/ZorvAttributeSet.h"

#include "Abilities/AttributeSetSettings.h"
#include "Core/ErederIzuravi.h"

#include <algorithm>

namespace vorel
{

void UZorvMovementSet::ApplyOptions(UZorvMovementSet& Set, const RErederIzuravi& Options)
{
    namespace Keys = AttributeSetSettings;
    Set.WalkSpeed = Options[Keys::WalkSpeed];
    Set.RunSpeed = Options[Keys::RunSpeed];
    Set.SprintSpeed = Options[Keys::SprintSpeed];
    Set.CrouchedRunSpeed = Options[Keys::CrouchedRunSpeed];
    Set.CrouchedSprintSpeed = Options[Keys::CrouchedSprintSpeed];
    Set.BackwardSpeedMultiplier = Options[Keys::BackwardSpeedMultiplier];
    Set.JumpHeight = Options[Keys::JumpHeight];
    Set.SpeedMultiplier = Options[Keys::SpeedMultiplier];
}

void UZorvPlayerAttrSet::ApplyOptions(UZorvPlayerAttrSet& Set, const RErederIzuravi& Options)
{
    namespace Keys = AttributeSetSettings;
    Set.Stamina = Options[Keys::Stamina];
    Set.StaminaRegenRate = Options[Keys::StaminaRegenRate];
    Set.StaminaRegenDelay = Options[Keys::StaminaRegenDelay];
    Set.MaxStamina = Options[Keys::MaxStamina];
}

void UZorvAdvancedMovementSet::Restore(UZorvAdvancedMovementSet& Set)
{
    Set.GroundFriction = 8.0f;
    Set.BrakingDecelerationWalking = 1000.0f;
    Set.BrakingDecelerationFalling = 0.0f;
    Set.MaxAcceleration = 1000.0f;
    Set.BrakingFrictionFactor = 2.0f;
}

void UZorvJumpBoostSet::Set(UZorvJumpBoostSet& Set, std::string_view Name, float Value)
{
    const auto Found = std::find(AttributeNames.begin(), AttributeNames.end(), Name);
    if (Found == AttributeNames.end()) return;
    Set.Values[size_t(Found - AttributeNames.begin())] = Value;
}

float UZorvJumpBoostSet::Get(const UZorvJumpBoostSet& Set, std::string_view Name)
{
    const auto Found = std::find(AttributeNames.begin(), AttributeNames.end(), Name);
    return Found == AttributeNames.end() ? 0.0f : Set.Values[size_t(Found - AttributeNames.begin())];
}

} // namespace vorel
