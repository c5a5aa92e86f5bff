#pragma once

#include <cstddef>

namespace vorel
{

// One consumable's explosion damage: to pawns, and to builds and props.
struct FProjectileStatsRow
{
    const char* Name;
    float PlayerDamage;
    float EnvironmentDamage;
};

// Compiled in from the generated ProjectileStatsRows.cpp; only
// ZorvProjectileStats reads them.
extern const FProjectileStatsRow GProjectileStatsRows[];
extern const size_t GProjectileStatsRowCount;

} // namespace vorel
