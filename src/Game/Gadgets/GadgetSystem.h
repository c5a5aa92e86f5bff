#pragma once

namespace vorel
{

class UObject;

// The special items. What the pawn needs: the weapon definition that a
// gadget item equips as. No gadget is part of the server yet, so no item has
// one.
class ZorvGadgetSystem
{
public:
    static UObject* WeaponDefinitionFor(const UObject* ItemDefinition);
};

} // namespace vorel
