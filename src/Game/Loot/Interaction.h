#pragma once

#include "Rpc/RpcParamRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

class ABuildingWall;
class APawn;
class APlayerController;
class UNetDriver;
class UObject;
class UWorld;

// One interact command on its way to what it names: the player, the match
// and the command's arguments (the target, the interact component, the
// interact type and the optional object data). The interaction steps of the
// target's gameplay record (World/GameplayRecord.h) take it from here.
struct FInteraction
{
    APlayerController& Controller;
    UWorld& World;
    UNetDriver& Driver;
    APawn* Pawn;
    float Now;
    FRpcObjectOrPathRef ReceivingActor;
    UObject* InteractComponent;
    std::optional<uint8_t> InteractType;
    UObject* OptionalObjectData;

    // The interact type as its log lines print it ("0" when absent).
    std::string TypeText() const;
    // An object argument described for a log line.
    std::string Described(const UObject* Object) const;
    std::string PawnLocationText() const;
};

namespace Interaction
{
// Opens or shuts the door of a wall for the interacting player, and says so.
void ToggleDoor(FInteraction& Act, ABuildingWall& Wall, std::string_view DoorName, std::string_view Named);
} // namespace Interaction

} // namespace vorel
