#pragma once

#include "Core/WeakObjectPtr.h"
#include "World/Actor.h"

namespace vorel
{

class APawn;
class UZiplineMotorComponent;

// The harness hung on a zipline rider: who rides it, whether the ride has
// smashed anything yet (set on its first smash), and its motor, turned along
// the line, when it has one.
class AZiplineHarness : public AActor
{
    VOREL_CLASS(AZiplineHarness)

    UZiplineMotorComponent* Motor = nullptr;
    TWeakObjectPtr<APawn> AttachedPlayer;
    bool HasHitAnotherPlayer = false;
};

} // namespace vorel
