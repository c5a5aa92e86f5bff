// The emote key: the emote plays on the player, or on the mech the player
// drives.

#include "Core/Log.h"
#include "Core/PeerText.h"
#include "Game/Cosmetics/EmoteSettings.h"
#include "Game/Cosmetics/EmoteSystem.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Rpc/ServerRpcRow.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/WorldRpcTables.h"

namespace vorel
{

namespace
{

void ServerPlayEmoteItem(APlayerController& Controller, const std::string* EmoteAsset)
{
    if (EmoteAsset == nullptr)
    {
        Log::LineFromPeer("NativeRpcHandlers: ServerPlayEmoteItem named no asset this server can identify (no path "
                          "export), ignoring");
        return;
    }
    const std::string& Path = *EmoteAsset;
    Log::FormatFromPeer("NativeRpcHandlers: ServerPlayEmoteItem on {} -> {}", Controller.Name.ToString(), PeerText(Path));
    const bool bMechEmotes = Controller.WorldOptions()[EmoteSettings::MechEmote];
    APawn* Pawn = Controller.Pawn.Get();
    if (auto* Possessed = Cast<AZorvMechVehicle>(Pawn); Possessed != nullptr && Possessed->Driver.Get() != nullptr &&
                                                         bMechEmotes)
    {
        ZorvEmoteSystem::PlayMechEmote(Controller, *Possessed, Path);
        return;
    }
    AZorvMechVehicle* Ridden = Pawn != nullptr ? Cast<AZorvMechVehicle>(Pawn->VehicleStateRep.Vehicle.Get()) : nullptr;
    if (Ridden != nullptr && bMechEmotes)
    {
        if (Ridden->Driver.Get() == Pawn)
        {
            ZorvEmoteSystem::PlayMechEmote(Controller, *Ridden, Path);
            return;
        }
        Log::FormatFromPeer("NativeRpcHandlers: ServerPlayEmoteItem - {} is the M.A.R.D.O.'s GUNNER, and a gunner has "
                            "no emote (both of the mech's seats declare bCanEmote = false). Ignoring.",
                            Pawn->Name.ToString());
        return;
    }
    ZorvEmoteSystem::PlayEmoteItem(Controller, Path);
}

constexpr FRpcParamDef ServerPlayEmoteItemParams[] = {RpcParam("EmoteAsset", ERpcParamKind::AssetPath)};

constexpr FServerRpcRow EmoteCommandRows[] = {
    ServerRpcRow<ServerPlayEmoteItemParams, &ServerPlayEmoteItem>(RpcTables::PlayerControllerRpcs, "ServerPlayEmoteItem",
                                                            {.CheckConsumed = true}),
};
const FServerRpcRegistrar EmoteCommands{EmoteCommandRows};

} // namespace

} // namespace vorel
