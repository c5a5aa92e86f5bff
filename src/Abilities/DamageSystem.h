#pragma once

#include <cstdint>

namespace vorel
{

class APlayerState;

// Why a player took damage or died.
enum class EDeathCause : uint8_t
{
    OutsideSafeZone = 0,
    FallDamage = 1,
    Unspecified = 48,
};

// The damage rules. What the world needs of them today: applying an amount
// to a player's health set.
class ZorvDamageSystem
{
public:
    // Nothing for amounts not above 0, for a victim without a health set and
    // for a dead one; causes after FallDamage take the shield first. Returns
    // the damage dealt.
    static float ApplyDamage(APlayerState* Victim, EDeathCause Cause, APlayerState* Instigator, float Amount);
};

} // namespace vorel
