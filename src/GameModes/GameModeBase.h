#pragma once

#include "World/Info.h"

#include <string>

namespace vorel
{

class AGameState;

// The rules of a match. The world makes it through its game instance and
// initialises it once the actors are in play; the set-up, the login and the
// phase tick are the game mode's own.
class AGameModeBase : public AInfo
{
    VOREL_CLASS(AGameModeBase)

    // Called once by UWorld::InitializeActorsForPlay with the URL's map and
    // its options text; Error receives what went wrong (nobody reads it).
    virtual void InitGame(const std::string& MapName, const std::string& OptionsText, std::string& Error);
    // A cleaned-up connection's player leaves.
    virtual void Logout(UObject& PlayerController);

    AGameState* GameState = nullptr;
};

} // namespace vorel
