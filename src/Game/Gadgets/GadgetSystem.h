#pragma once

// stand-in: subsystem 17 (special items and powers)

#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

class APlayerState;
class UObject;
struct FGameplayAbilitySpec;
struct FPredictionKey;
class UWorld;

// The special items. What the pawn needs: the weapon definition that a
// gadget item equips as. No gadget is part of the server yet, so no item has
// one.
class ZorvGadgetSystem
{
public:
    // Gadgets in use; none are part of the server yet.
    static void Tick(UWorld&, float) {}
    static UObject* WeaponDefinitionFor(const UObject* ItemDefinition);
    // Whether the player holds the sword or gauntlet power or is shrouded;
    // none of them is part of the server yet.
    static bool IsWieldingBlade(const APlayerState*) { return false; }
    // The item-definition path of a gadget by short name; none yet.
    static std::optional<std::string> ItemPathFor(std::string_view) { return std::nullopt; }
    // A worn gadget's share of ability activations and events; nobody wears one yet.
    static void OnAbilityActivated(APlayerState&, const FGameplayAbilitySpec&, const FPredictionKey&) {}
    static void OnAbilityEvent(APlayerState&, const FGameplayAbilitySpec&, std::optional<std::string_view>,
                               const FPredictionKey*) {}
};

} // namespace vorel
