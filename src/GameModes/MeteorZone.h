#pragma once

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <unordered_set>

namespace vorel
{

class APawn;
class UWorld;

// The meteor crater's low gravity: inside a fixed sphere a player gets a
// fifth of normal gravity, a looping cue and protection from fall damage.
class ZorvMeteorZone
{
public:
    static constexpr FVector Centre{17820.0f, 7168.0f, 9216.0f};
    static constexpr float Radius = 5340.0f;
    static constexpr float LowGravityScale = 0.2f;
    static constexpr const char* LoopingCue = "GameplayCue.Orvane.ForagedItem.LowGravRock.Looping";

    struct FMeteorState : FWorldSubsystem
    {
        std::unordered_set<TWeakObjectPtr<APawn>> Inside;
    };

    static void Tick(UWorld& World);
    static void Enter(UWorld& World, APawn& Pawn);
    static void Leave(UWorld& World, APawn& Pawn);
};

} // namespace vorel
