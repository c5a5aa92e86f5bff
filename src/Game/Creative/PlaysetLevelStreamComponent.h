#pragma once

#include "Core/Name.h"
#include "Core/Object.h"
#include "Core/Rotator.h"
#include "Core/Vector.h"

namespace vorel
{

// The playset level a creative plot streams in, as the client loads it.
class UPlaysetLevelStreamComponent : public UObject
{
    VOREL_CLASS(UPlaysetLevelStreamComponent)

    // Replicated as a sub-object of its actor.
    bool IsSupportedForNetworking() const override { return true; }

    FName PackageName;
    FName UniquePackageName;
    FVector Location;
    FRotator Rotation;
    bool bValid = false;
};

} // namespace vorel
