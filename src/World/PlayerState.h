#pragma once

#include "Core/WeakObjectPtr.h"
#include "Net/UniqueNetIdRepl.h"
#include "World/Info.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace vorel
{

class APawn;
class AZorvTeamPrivateInfo;
class UZorvAbilitySystemComponent;
class UZorvAdvancedMovementSet;
class UZorvHealthSet;
class UZorvMovementSet;
class UZorvPlayerAttrSet;

// What every client knows of one player. Always relevant.
class APlayerState : public AInfo
{
    VOREL_CLASS(APlayerState)

    static constexpr size_t CharacterPartCount = 6;

    APlayerState();

    // The pawn of the controller that owns this player state, else null.
    APawn* GetOwningPawn() const;
    // The ability component and its attribute sets go with the player state.
    void Destroyed() override;

    std::string PlayerNamePrivate = "Player";
    // A new random GUID as 32 upper-case hexadecimal digits: drawn from the
    // process when made, and again from the match's random source when the
    // game mode logs the player in (so that a seeded match replays).
    std::string HeroId;
    struct FCharacterData
    {
        // Part assets (process-wide; never freed); empty when made.
        std::array<UObject*, CharacterPartCount> Parts{};
        // Bit i set: part i is sent.
        uint8_t WasPartReplicatedFlags = 0;
    } CharacterData;
    // The hero definition asset (process-wide).
    UObject* HeroType = nullptr;
    FUniqueNetIdRepl UniqueId;
    // Also replicated as WorldPlayerId.
    int32_t PlayerID = 0;
    uint8_t TeamIndex = 3;
    uint8_t SquadId = 0;
    bool bInAircraft = false;
    bool bHasFinishedLoading = false;
    bool bHasStartedPlaying = false;
    // Set once by an elimination, cleared by a respawn.
    bool bEliminated = false;
    // World time of the last damage attempt that reached the player.
    float LastDamagedAt = -std::numeric_limits<float>::infinity();
    struct FDeathInfo
    {
        TWeakObjectPtr<AActor> FinisherOrDowner;
        float Distance = 0.0f;
        uint8_t DeathCause = 48;
        bool bDBNO = false;
        bool bInitialized = false;
    } DeathInfo;

    // Scores and the final place the player state's declarations read.
    int32_t TeamKillScore = 0;
    int32_t Place = 0;
    int32_t KillScore = 0;
    bool bThankedBusDriver = false;
    // Set by the login; owned by the world like the player state.
    UZorvAbilitySystemComponent* AbilitySystemComponent = nullptr;
    // Sets of that component the player state refers to.
    UZorvMovementSet* MovementSet = nullptr;
    UZorvAdvancedMovementSet* AdvancedMovementSet = nullptr;
    UZorvPlayerAttrSet* StaminaSet = nullptr;
    UZorvHealthSet* HealthSet = nullptr;
    TWeakObjectPtr<AZorvTeamPrivateInfo> PlayerTeamPrivate;
};

} // namespace vorel
