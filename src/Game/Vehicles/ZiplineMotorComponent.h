#pragma once

#include "Core/Object.h"
#include "Core/Rotator.h"

namespace vorel
{

// The motor of a zipline harness; the client is sent only how it is turned.
class UZiplineMotorComponent : public UObject
{
    VOREL_CLASS(UZiplineMotorComponent)

    FRotator RelativeRotation;
};

} // namespace vorel
