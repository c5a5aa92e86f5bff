#pragma once

#include "Core/Object.h"

namespace vorel
{

class APlayerState;

// A player's health and shield.
class UZorvHealthSet : public UObject
{
    VOREL_CLASS(UZorvHealthSet)

    // The health set among the player state's attribute sets, or null.
    static UZorvHealthSet* Of(const APlayerState* PlayerState);

    float Health = 100.0f;
    float MaxHealth = 100.0f;
    float Shield = 0.0f;
    float MaxShield = 100.0f;
};

} // namespace vorel
