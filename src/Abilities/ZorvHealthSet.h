#pragma once

// stand-in: subsystem 10 (abilities, health and damage)

#include "Abilities/ZorvAttributeSet.h"

namespace vorel
{

class APlayerState;

// A player's health and shield.
class UZorvHealthSet : public UZorvAttributeSet
{
    VOREL_CLASS(UZorvHealthSet)

    enum class EAttribute
    {
        Health,
        MaxHealth,
        Shield,
        MaxShield,
    };

    // The health set among the player state's attribute sets, or null.
    static UZorvHealthSet* Of(const APlayerState* PlayerState);
    // Sets one attribute; a change of a set that belongs to a player state
    // forces a net update of it.
    static void Set(UZorvHealthSet& HealthSet, EAttribute Attribute, float Value);

    float Health = 100.0f;
    float MaxHealth = 100.0f;
    float Shield = 0.0f;
    float MaxShield = 100.0f;
};

// A building actor's health; it uses Health and MaxHealth of the health set.
class UZorvBuildingActorSet : public UZorvHealthSet
{
    VOREL_CLASS(UZorvBuildingActorSet)
};

} // namespace vorel
