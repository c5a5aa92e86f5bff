#pragma once

#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace vorel
{

class APawn;
class APlayerController;
class APlayerState;
class UObject;
class UWorld;

// Ends a battle-royale match: when one player is left alive, that player
// wins, the match goes to its end phase and the winner's client is told.
class ZorvVictory
{
public:
    struct FVictoryState : FWorldSubsystem
    {
        TWeakObjectPtr<APlayerController> WinnerController;
        TWeakObjectPtr<APawn> WinnerPawn;
        // An item definition (process-wide asset).
        UObject* FinishingWeapon = nullptr;
        float SoloTimerStart = std::numeric_limits<float>::quiet_NaN();
        bool bDecided = false;
        uint8_t LastCause = 0;
        bool bNotified = false;
    };

    // A player has dropped out (eliminated, or left while alive).
    static void OnPlayerOut(UWorld& World, APlayerState* Eliminator, uint8_t Cause);
    // The controllers of client connections still in the match, in
    // connection order.
    static std::vector<APlayerController*> Alive(UWorld& World);
    static void Decide(UWorld& World, FVictoryState& State, APlayerController& Winner, APlayerState* Eliminator,
                       uint8_t Cause);
    // The solo countdown (VICTORY_SOLO) and the winner's notification,
    // retried until the client has the channels it needs.
    static void Tick(UWorld& World);
};

} // namespace vorel
