#pragma once

// stand-in: subsystem 14 (vehicles, mech and ziplines)

#include "Core/WeakObjectPtr.h"
#include "World/Actor.h"

namespace vorel
{

class APawn;
class UZiplineMotorComponent;

// The harness a player rides a zipline with: who is attached, and whether
// it has struck another player on the way.
class AZiplineHarness : public AActor
{
    VOREL_CLASS(AZiplineHarness)

    UZiplineMotorComponent* Motor = nullptr;
    TWeakObjectPtr<APawn> AttachedPlayer;
    bool HasHitAnotherPlayer = false;
};

} // namespace vorel
