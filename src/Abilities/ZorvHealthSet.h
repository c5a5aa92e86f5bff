#pragma once

#include "Abilities/ZorvAttributeSet.h"

namespace vorel
{

class APlayerState;

// Health and shield: Shield is the current shield points, MaxShield its
// capacity (clients know the four as "Health", "MaxHealth", "CurrentShield"
// and "Shield"). All 0 until the owner sets them (a player's at login).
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
    // Stores the value unless the attribute already holds an equal one (a
    // NaN never does); a stored change of a player's set (its outer exactly
    // an APlayerState) forces a net update of that player state.
    static void Set(UZorvHealthSet& HealthSet, EAttribute Attribute, float Value);

    float Health = 0.0f;
    float MaxHealth = 0.0f;
    float Shield = 0.0f;
    float MaxShield = 0.0f;
};

// A building piece's set: only Health and MaxHealth are used.
class UZorvBuildingActorSet : public UZorvHealthSet
{
    VOREL_CLASS(UZorvBuildingActorSet)
};

} // namespace vorel
