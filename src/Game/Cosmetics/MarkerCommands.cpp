// The map pins of the player controller's marker component: one pin of each
// type per player, placed and taken down by the client.

#include "Core/Log.h"
#include "Game/Cosmetics/MarkerRpcTable.h"
#include "Rpc/ServerRpcRow.h"
#include "World/OrvaneMarkerComponent.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace vorel
{

namespace
{

void ServerAddMapMarker(APlayerController& Controller, const FZorvClientMarkerRequest* MarkerRequest)
{
    UOrvaneMarkerComponent* Markers = Controller.MarkerComponent;
    if (Markers == nullptr) return;
    const FZorvClientMarkerRequest* Request = MarkerRequest;
    if (Request == nullptr)
    {
        Log::FormatFromPeer("NativeRpcHandlers: ServerAddMapMarker from {} with no request (its presence bit was 0) - "
                            "nothing to place",
                            Controller.Name.ToString());
        return;
    }
    // One pin of each type per player.
    std::vector<int32_t> Replaced;
    for (auto It = Markers->Markers.begin(); It != Markers->Markers.end();)
        if (It->second.MarkerType == Request->MarkerType && It->first != Request->InstanceId)
        {
            Replaced.push_back(It->first);
            It = Markers->Markers.erase(It);
        }
        else
            ++It;
    UOrvaneMarkerComponent::FMarker Pin;
    Pin.InstanceId = Request->InstanceId;
    Pin.MarkerType = Request->MarkerType;
    Pin.WorldPosition = Request->WorldPosition;
    Pin.WorldPositionOffset = Request->WorldPositionOffset;
    Pin.WorldNormal = Request->WorldNormal;
    if (const auto* Object = std::get_if<UObject*>(&Request->MarkedActor)) Pin.MarkedActor = *Object;
    if (const auto* Path = std::get_if<std::string>(&Request->MarkedActor)) Pin.MarkedActorPath = *Path;
    const UWorld* World = Controller.GetWorld();
    Pin.PlacedAt = World != nullptr ? World->TimeSeconds : 0.0f;
    Markers->Markers.insert_or_assign(Request->InstanceId, std::move(Pin));
    if (!Log::WantsPeerLine()) return;
    std::string Line = fmt::format("NativeRpcHandlers: ServerAddMapMarker - {} placed pin {} ",
                                   Controller.Name.ToString(), Request->ToString());
    if (!Replaced.empty())
    {
        Line += fmt::format("replacing its previous {} pin", FZorvClientMarkerRequest::TypeName(Request->MarkerType));
        for (size_t Index = 0; Index < Replaced.size(); ++Index)
            Line += fmt::format("{}#{}", Index == 0 ? " " : ", ", Replaced[Index]);
        Line += " ";
    }
    Line += fmt::format("({} live)", Markers->Markers.size());
    Log::Line(Line);
}

void ServerRemoveMapMarker(APlayerController& Controller, std::optional<FRpcMarkerId> MarkerID,
                           std::optional<uint8_t> CancelReason)
{
    UOrvaneMarkerComponent* Markers = Controller.MarkerComponent;
    if (Markers == nullptr) return;
    const int32_t PlayerId = MarkerID ? MarkerID->First : 0;
    const int32_t InstanceId = MarkerID ? MarkerID->Second : 0;
    const std::string_view Reason = CancelReason.value_or(0) == 1 ? "MapOrDeath" : "Ping";
    const bool bRemoved = Markers->Markers.erase(InstanceId) != 0;
    Log::FormatFromPeer("NativeRpcHandlers: ServerRemoveMapMarker - {} took down pin #{} (PlayerID {}, {}) - {}{} live",
                        Controller.Name.ToString(), InstanceId, PlayerId, Reason,
                        bRemoved ? "" : "not one this server had, ", Markers->Markers.size());
}

constexpr FRpcParamDef ServerAddMapMarkerParams[] = {RpcParam("MarkerRequest", ERpcParamKind::ClientMarkerRequest)};
constexpr FRpcParamDef ServerRemoveMapMarkerParams[] = {RpcParam("MarkerID", ERpcParamKind::MarkerId),
                                                  RpcEnumParam("CancelReason", 1)};

constexpr FServerRpcRow MarkerCommandRows[] = {
    ServerRpcRow<ServerAddMapMarkerParams, &ServerAddMapMarker>(RpcTables::MarkerComponentRpcs, "ServerAddMapMarker",
                                                          {.CheckConsumed = true, .DumpPayload = true}),
    ServerRpcRow<ServerRemoveMapMarkerParams, &ServerRemoveMapMarker>(RpcTables::MarkerComponentRpcs,
                                                                "ServerRemoveMapMarker",
                                                                {.CheckConsumed = true, .DumpPayload = true}),
};
const FServerRpcRegistrar MarkerCommands{MarkerCommandRows};

} // namespace

} // namespace vorel
