#include "World/JumpDiagnostics.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/Log.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"
#include "World/WorldSettings.h"

#include <fmt/format.h>

#include <array>
#include <cctype>

namespace vorel
{

namespace
{

constexpr std::array<std::string_view, 8> JumpFlagNames{"JumpPressed", "WantsToCrouch", "Reserved_1", "Reserved_2",
                                                        "Custom_0",    "Custom_1",      "Custom_2",   "Custom_3"};

const char* JumpBool(bool bValue) { return bValue ? "True" : "False"; }

bool JumpNamesJump(std::string_view Name)
{
    for (size_t Index = 0; Index + 4 <= Name.size(); ++Index)
    {
        const auto Lower = [&](size_t At) { return std::tolower(static_cast<unsigned char>(Name[Index + At])); };
        if (Lower(0) == 'j' && Lower(1) == 'u' && Lower(2) == 'm' && Lower(3) == 'p') return true;
    }
    return false;
}

} // namespace

std::string JumpDiagnostics::DescribeFlags(uint32_t Flags)
{
    const uint32_t Low = Flags & 0xffu;
    if (Low == 0) return "none have EVER arrived - the moves carry no input at all";
    std::string Text;
    for (size_t Bit = 0; Bit < JumpFlagNames.size(); ++Bit)
    {
        if ((Low & (1u << Bit)) == 0) continue;
        if (!Text.empty()) Text += '|';
        Text += JumpFlagNames[Bit];
    }
    return Text;
}

void JumpDiagnostics::Tick(UWorld& World, float Now)
{
    FJumpDiagnosticsState& State = World.GetSubsystem<FJumpDiagnosticsState>();
    if (State.bDone || Now < State.NextReportTime || !World.Options[WorldSettings::JumpDiagnostics]) return;
    State.NextReportTime = Now + World.Options[WorldSettings::JumpDiagnosticsInterval];
    if (!World.NetDriver) return;

    const AGameState* GameState = World.GameMode != nullptr ? World.GameMode->GameState : nullptr;
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        APlayerController* Controller = Connection != nullptr ? Connection->PlayerController.Get() : nullptr;
        APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
        if (Pawn == nullptr) continue;
        if ((Pawn->LastMoveFlags & 1u) != 0)
        {
            State.bDone = true;
            return;
        }
        // The report is only text: a silenced log skips building it.
        if (Log::IsSilenced()) continue;
        const APlayerState* PlayerState = Controller->PlayerState.Get();
        const UZorvAbilitySystemComponent* Component = PlayerState != nullptr ? PlayerState->AbilitySystemComponent : nullptr;
        bool bJumpGranted = false;
        std::string Abilities;
        if (Component != nullptr)
        {
            for (size_t Index = 0; Index < Component->ActivatableAbilities.Items.size(); ++Index)
            {
                const UObject* Ability = Component->ActivatableAbilities.Items[Index].Ability;
                const std::string Name = Ability != nullptr ? Ability->Name.ToString() : std::string("?");
                if (Ability != nullptr && JumpNamesJump(Name)) bJumpGranted = true;
                if (Index != 0) Abilities += ", ";
                Abilities += fmt::format("{}:{}", Index, Name);
            }
        }
        else
        {
            Abilities = "(no ability system component)";
        }
        Log::Line(fmt::format(
            "JumpDiagnostics: no client has pressed JUMP yet ({:.0f}s). jumpAbility={}, bMarkedAlive={}{}, bIsDying={}, "
            "bInAircraft={}, bIsSkydiving={}, bIsParachuteOpen={}, bIsSkydivingFromBus={}, possessed={}, "
            "moveFlags=0x{:02X} ({}), movementMode={}, phase={}, matchState={}, abilities=[{}]",
            Now, bJumpGranted ? "granted" : "MISSING - this is the cause", JumpBool(Controller->bMarkedAlive),
            Controller->bMarkedAlive ? "" : " <- DEAD, jump and building are gated client-side", JumpBool(Pawn->bIsDying),
            PlayerState != nullptr ? JumpBool(PlayerState->bInAircraft) : "-", JumpBool(Pawn->bIsSkydiving),
            JumpBool(Pawn->bIsParachuteOpen), JumpBool(Pawn->bIsSkydivingFromBus),
            Pawn->Controller.Get() == Controller ? "yes" : "NO - controller/pawn disagree", Pawn->LastMoveFlags,
            DescribeFlags(Pawn->LastMoveFlags),
            Pawn->bMovementModeLogged ? std::to_string(Pawn->LastLoggedMovementMode) : std::string("(never reported)"),
            GameState != nullptr ? GamePhaseName(GameState->GamePhase) : std::string("(no GameState)"),
            GameState != nullptr ? GameState->MatchState.ToString() : std::string("-"), Abilities));
    }
}

} // namespace vorel
