#pragma once

#include "Core/Object.h"
#include "Core/Rotator.h"

namespace vorel
{

// The motor of a zipline harness; the client is sent only how it is turned.
class UZiplineMotorComponent : public UObject
{
    VOREL_CLASS(UZiplineMotorComponent)

    // Replicated as a sub-object of its actor.
    bool IsSupportedForNetworking() const override { return true; }

    FRotator RelativeRotation;
};

} // namespace vorel
