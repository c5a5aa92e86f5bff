#pragma once

#include <string_view>

namespace vorel
{

// The consumables catalogue. What the pawn needs: which items' abilities need
// a replicated instance. No consumable is part of the server yet.
class ZorvConsumables
{
public:
    static bool NeedsReplicatedAbilityInstance(std::string_view CanonicalName);
    // The second set: items whose alternate ability needs an instance.
    static bool AlternateNeedsReplicatedAbilityInstance(std::string_view CanonicalName);
};

} // namespace vorel
