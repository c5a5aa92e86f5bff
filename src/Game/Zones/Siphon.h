#pragma once

#include <array>
#include <string_view>

namespace vorel
{

class APlayerState;
class UWorld;

// The elimination siphon: the eliminator gets health, and what does not fit
// goes into shield; the eliminated player's pawn drops a stack of each
// building material where it fell. On under rules other than the base ones
// unless SIPHON says otherwise.
class ZorvSiphon
{
public:
    static constexpr std::array<std::string_view, 3> Materials{
        "/Game/Items/ResourcePickups/WoodItemData.WoodItemData",
        "/Game/Items/ResourcePickups/StoneItemData.StoneItemData",
        "/Game/Items/ResourcePickups/MetalItemData.MetalItemData",
    };
    // The shield room counted for a player whose MaxShield is not above 0.
    static constexpr float FallbackMaxShield = 100.0f;

    // Whether the siphon runs in the world now.
    static bool Enabled(UWorld& World);
    static void OnElimination(UWorld& World, APlayerState& Victim, APlayerState* Eliminator);
};

} // namespace vorel
