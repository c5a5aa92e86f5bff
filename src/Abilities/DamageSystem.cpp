#include "Abilities/DamageSystem.h"

#include "Abilities/ZorvHealthSet.h"

#include <algorithm>

namespace vorel
{

float ZorvDamageSystem::ApplyDamage(APlayerState* Victim, EDeathCause Cause, APlayerState*, float Amount)
{
    if (!(Amount > 0.0f)) return 0.0f;
    UZorvHealthSet* Health = UZorvHealthSet::Of(Victim);
    if (Health == nullptr || Health->Health <= 0.0f) return 0.0f;
    float Left = Amount;
    if (static_cast<uint8_t>(Cause) > static_cast<uint8_t>(EDeathCause::FallDamage))
    {
        const float FromShield = std::min(Health->Shield, Left);
        Health->Shield -= FromShield;
        Left -= FromShield;
    }
    const float FromHealth = std::min(Health->Health, Left);
    Health->Health -= FromHealth;
    return Amount - Left + FromHealth;
}

} // namespace vorel
