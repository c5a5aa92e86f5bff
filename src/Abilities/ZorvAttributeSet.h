#pragma once

#include "Core/Object.h"

namespace vorel
{

class RErederIzuravi;

// The base of a player's attribute sets; the sets without attributes of
// their own the server touches are plain instances of it.
class UZorvAttributeSet : public UObject
{
    VOREL_CLASS(UZorvAttributeSet)
};

// The player's movement attributes.
class UZorvMovementSet : public UZorvAttributeSet
{
    VOREL_CLASS(UZorvMovementSet)

    // Fills the set from its settings; none of them is read yet, so the
    // defaults stand.
    static void ApplyOptions(UZorvMovementSet& Set, const RErederIzuravi& Settings);

    float GravityZScale = 1.0f;
};

// The player's stamina attributes.
class UZorvPlayerAttrSet : public UZorvAttributeSet
{
    VOREL_CLASS(UZorvPlayerAttrSet)

    // Fills the set from its settings; none of them is read yet.
    static void ApplyOptions(UZorvPlayerAttrSet& Set, const RErederIzuravi& Settings);
};

// The player's advanced movement attributes.
class UZorvAdvancedMovementSet : public UZorvAttributeSet
{
    VOREL_CLASS(UZorvAdvancedMovementSet)
};

} // namespace vorel
