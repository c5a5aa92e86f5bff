#pragma once

#include "GameModes/AircraftFlightInfo.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

class APlayerController;
class APlayerState;
class UWorld;

// The rules a match runs under, chosen once per world from MODE. The base
// rules change nothing: the game mode plans its own crossing and boards
// players as they are.
class FGameModeRules
{
public:
    // The world's rules, chosen on first use.
    struct FRulesSlot : FWorldSubsystem
    {
        std::unique_ptr<FGameModeRules> Rules;
        void Initialize() override;
    };

    virtual ~FGameModeRules() = default;
    virtual std::string_view Name() const { return "br"; }
    // The bus plan of these rules; none means the usual crossing.
    virtual std::optional<FAircraftFlightInfo> PlanAircraft(UWorld&, float) { return std::nullopt; }
    virtual void OnBoardedBus(UWorld&, APlayerController&, APlayerState*) {}

    static FGameModeRules& Of(UWorld& World);
    // The world runs rules other than the base ones.
    static bool IsLateGame(UWorld& World);
};

// A short end-game: the bus hovers over a chosen storm circle and every
// boarding player gets a random loadout, materials, ammunition, full health
// and shields.
class FLateGameRules final : public FGameModeRules
{
public:
    // One item of a loadout or list: "Name" or "Name:Count".
    struct FItemSpec
    {
        std::optional<std::string> Path;
        std::string Name;
        int32_t Count = 1;

        bool operator==(const FItemSpec&) const = default;
    };

    std::string_view Name() const override { return "lategame"; }
    std::optional<FAircraftFlightInfo> PlanAircraft(UWorld& World, float Yaw) override;
    void OnBoardedBus(UWorld& World, APlayerController& Controller, APlayerState* PlayerState) override;

    static FItemSpec ParseSpec(std::string_view Text);
    static std::optional<std::string> ResolvePath(std::string_view Name);
};

} // namespace vorel
