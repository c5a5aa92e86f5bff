#pragma once

#include "Abilities/DamageSystem.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vorel
{

// The three fiend kinds; the member names are what log lines print.
enum class ERaduriKind : uint8_t
{
    Fiend = 0,
    Ranged = 1,
    Brute = 2,
};

std::string_view RaduriKindName(ERaduriKind Kind);

// What one fiend kind is: its pawn class, body, health, speed, melee timings,
// kill reward, stagger meter and the damage cause of its hits. Three of
// them, fixed.
struct FRaduriProfile
{
    ERaduriKind Kind = ERaduriKind::Fiend;
    std::string_view ClassPath;
    // The body's radius (the rift keep-out and the leash margin) and half
    // height: the pawn stands at its floor plus HalfHeight.
    float Radius = 0.0f;
    float HalfHeight = 0.0f;
    // Starting and maximum health.
    float Health = 0.0f;
    // Chase speed, units per second.
    float Speed = 0.0f;
    // One swing's damage, the hit's delay from the swing's start, the swing's
    // length and the pause after it, in seconds.
    float MeleeDamage = 0.0f;
    float SwingHitDelay = 0.0f;
    float SwingLength = 0.0f;
    float SwingCooldown = 0.0f;
    // Shield given to the killer.
    float KillShield = 0.0f;
    // Seconds a full-body hit reaction lasts.
    float FullBodyHitLength = 0.0f;
    // The stagger meter when full, and its refill per second.
    float MaxControlResistance = 0.0f;
    float ControlRegenRate = 0.0f;
    // Hits during a hit reaction still drain the meter.
    bool ChainStun = false;
    // The cause of every hit this kind deals.
    EDeathCause Cause = EDeathCause::BasicFiend;

    // Field by field, floats with NaN equal to NaN.
    bool operator==(const FRaduriProfile& Other) const;
    std::string ToString() const;

    static const FRaduriProfile Fiend;
    static const FRaduriProfile Ranged;
    static const FRaduriProfile Brute;
    static const FRaduriProfile& Of(ERaduriKind Kind);
};

} // namespace vorel
