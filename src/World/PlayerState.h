#pragma once

#include "Core/WeakObjectPtr.h"
#include "World/Info.h"

#include <array>
#include <cstdint>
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
    } CharacterData;
    uint8_t TeamIndex = 3;
    struct FDeathInfo
    {
        uint8_t DeathCause = 48;
    } DeathInfo;
    // Set by the login; owned by the world like the player state.
    UZorvAbilitySystemComponent* AbilitySystemComponent = nullptr;
    TWeakObjectPtr<AZorvTeamPrivateInfo> PlayerTeamPrivate;
};

} // namespace vorel
