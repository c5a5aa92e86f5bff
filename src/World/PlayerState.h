#pragma once

#include "Core/WeakObjectPtr.h"
#include "Net/UniqueNetIdRepl.h"
#include "World/Info.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace vorel
{

class APawn;
class AZorvTeamPrivateInfo;
class UZorvAbilitySystemComponent;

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
    // A new random GUID as 32 upper-case hexadecimal digits.
    std::string HeroId;
    struct FCharacterData
    {
        // Part assets (process-wide; never freed); empty when made.
        std::array<UObject*, CharacterPartCount> Parts{};
        uint8_t WasPartReplicatedFlags = 0;
    } CharacterData;
    uint8_t TeamIndex = 3;
    struct FDeathInfo
    {
        TWeakObjectPtr<AActor> FinisherOrDowner;
        float Distance = 0.0f;
        uint8_t DeathCause = 48;
        bool bDBNO = false;
        bool bInitialized = false;
    } DeathInfo;

    // Replicated state the player state's declarations read.
    std::optional<FUniqueNetIdRepl> UniqueId;
    // The hero asset (process-wide).
    UObject* HeroType = nullptr;
    int32_t PlayerId = 0;
    int32_t TeamKillScore = 0;
    int32_t Place = 0;
    int32_t KillScore = 0;
    uint8_t SquadId = 0;
    bool bHasFinishedLoading = false;
    bool bHasStartedPlaying = false;
    bool bInAircraft = false;
    bool bThankedBusDriver = false;
    // Set by the login; owned by the world like the player state.
    UZorvAbilitySystemComponent* AbilitySystemComponent = nullptr;
    TWeakObjectPtr<AZorvTeamPrivateInfo> PlayerTeamPrivate;
};

} // namespace vorel
