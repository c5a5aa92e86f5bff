#pragma once

namespace vorel
{

class AGameModeBase;
class UWorld;
struct FUrl;

// The host's handle on a match: it makes the game mode. No state of its own.
class UGameInstance
{
public:
    virtual ~UGameInstance() = default;

    // Spawns the game mode (always spawn, transient); the URL is not consulted.
    // Null when the spawn gave nothing; a spawn error propagates.
    virtual AGameModeBase* CreateGameModeForURL(const FUrl& Url, UWorld& World);
};

} // namespace vorel
