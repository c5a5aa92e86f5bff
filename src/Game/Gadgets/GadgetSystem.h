#pragma once

// stand-in: subsystem 17 (special items and powers)

#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

class UObject;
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
    // The item-definition path of a gadget by short name; none yet.
    static std::optional<std::string> ItemPathFor(std::string_view) { return std::nullopt; }
};

} // namespace vorel
