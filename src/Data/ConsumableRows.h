#pragma once

#include <cstddef>
#include <string_view>

namespace vorel
{

// One consumable of the catalogue by short name: the held tool's class, the
// item definition, the fire ability, the thrown projectile and the alternate
// ability (null: none), and whether the fire and alternate abilities are
// granted with a replicated instance.
struct FConsumableRow
{
    const char* ShortName;
    const char* ToolClass;
    const char* ItemPath;
    const char* FireAbility;
    const char* ProjectileTemplate;
    const char* AlternateAbility;
    bool ReplicatedAbilityInstance;
    bool ReplicatedAlternateAbilityInstance;
};

// Compiled in from the generated ConsumableRows.cpp, in ordinal order of the
// short names; only ZorvConsumables reads them.
extern const FConsumableRow GConsumableRows[];
extern const size_t GConsumableRowCount;

} // namespace vorel
