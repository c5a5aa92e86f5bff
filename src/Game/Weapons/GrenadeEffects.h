#pragma once

#include "Core/Vector.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

enum class EGrenadeEffect : int32_t
{
    None = 0,
    Knockback = 1,
    Dance = 2,
    Chill = 3,
    Gas = 4,
    Smoke = 5,
    Sticky = 6,
};

// What one special grenade does besides (or instead of) exploding.
struct FGrenadeEffect
{
    std::string_view Item;
    EGrenadeEffect Kind = EGrenadeEffect::None;
    // 0: the default explosion radius.
    float Radius = 0.0f;
    float LaunchSpeed = 0.0f;
    float LaunchUpSpeed = 0.0f;
    float Duration = 0.0f;
    float TickInterval = 0.0f;
    float OnHitExplodeDelay = 0.0f;
    float SmashDistance = 0.0f;
    bool DealsDamage = false;
    bool KeepsFallDamage = true;

    bool operator==(const FGrenadeEffect&) const = default;
    std::string ToString() const;
};

// The fixed table of the seven special grenades, names ignoring case.
class ZorvGrenadeEffects
{
public:
    static constexpr std::string_view KnockGrenade = "Orvane_DriftOrb";
    static constexpr std::string_view ShockGrenade = "Orvane_ClapGrenade";
    static constexpr std::string_view DanceGrenade = "Orvane_BoomBox";
    static constexpr std::string_view IceGrenade = "Orvane_IceGrenade";
    static constexpr std::string_view GasGrenade = "Orvane_GasGrenade";
    static constexpr std::string_view SmokeGrenade = "Orvane_FogCan";
    static constexpr std::string_view StickyGrenade = "Orvane_StickyGrenade";

    static constexpr std::string_view DanceAbility =
        "/Game/Orvane/Items/Consumables/DanceGrenade/GA_DanceGrenade_Stun.Default__GA_DanceGrenade_Stun_C";
    static constexpr std::string_view DanceMontage =
        "/Game/Animation/Game/MainPlayer/Emotes/Emote_DG_Disco_M.Emote_DG_Disco_M";
    static constexpr std::string_view GasPulseEffect =
        "/Game/Orvane/Items/Consumables/GasGrenade/GE_GasGrenade_PulseDamage.Default__GE_GasGrenade_PulseDamage_C";

    static std::optional<FGrenadeEffect> For(std::optional<std::string_view> Name);
    // Away from the explosion at Speed, plus UpSpeed, never below 500 up.
    static FVector LaunchVelocityFor(const FVector& From, const FVector& To, float Speed, float UpSpeed);
};

} // namespace vorel
