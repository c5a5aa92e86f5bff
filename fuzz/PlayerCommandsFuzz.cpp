// Untrusted surface: the parameters of a player's movement and commands as
// the handlers receive them on a match world - the moves of every ServerMove
// variant, the camera and level-visibility reports, the controller's
// inventory, bus, team, loading, emote and seat commands, the creative ones,
// the building commands, the interaction and the map pins on the
// controller's components, the pawn's pickup and zipline reports, the
// client's building class, the thrown-item spawn requests and the island
// access request on the player state, and the request for the creative hub -
// decoded from client bits and handed to the handler of a logged-in player,
// whose game mode, game state, connection and pawn are real.
//
// The fuzzer's init starts one listening creative match world (loopback, no
// client; every client taken to have the hub level, so the player is given
// a plot at the first creative tick and its island settings and access
// requests reach a plot it owns) and logs one player in on a connection
// without a socket; the pawn holds a large stack of frag grenades, so a spawn
// request throws one.
//
// Input: one control byte, then the parameter bits.
//   the byte picks the entry (modulo the lists below); moves and the pawn
//   entries go to the pawn, the building-class entry to the broadcast-info
//   actor, the spawn requests to the player state, every other entry to the
//   controller; every 32nd input also runs
//   the creative tick (claims, portals, membership, the ghost flag), a
//   quarter second of the thrown items' tick (flights, fuses, explosions,
//   removal) and the emote tick (emoji cues)
//   the parameters are the bits before the input's last set bit

#include "FuzzTarget.h"

#include "Core/AssetRegistry.h"
#include "Core/BitReader.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Cosmetics/EmoteSystem.h"
#include "Game/Creative/Creative.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Net/IpConnection.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Net/NetSettings.h"
#include "Rpc/NativeRpcHandlers.h"
#include "Rpc/RpcReader.h"
#include "World/MatchWorld.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/ZorvBroadcastRemoteClientInfo.h"
#include "World/World.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::fuzz
{
namespace
{

// A client connection that sends nowhere.
class UCommandsFuzzConnection final : public UIpConnection
{
public:
    void LowLevelSend(std::span<const uint8_t>, int64_t, FOutPacketTraits&) override {}
};

constexpr std::array<std::string_view, 6> MoveEntries = {
    "ServerMove", "ServerMoveNoBase", "ServerMoveOld", "ServerMoveDual", "ServerMoveDualNoBase",
    "ServerMoveDualHybridRootMotion"};
constexpr std::array<std::string_view, 40> ControllerEntries = {
    "ServerUpdateCamera", "ServerUpdateLevelVisibility", "ServerUpdateMultipleLevelsVisibility", "ServerSetTeam",
    "ServerAttemptInventoryDrop", "ServerExecuteInventoryItem", "ServerReleaseInventoryItemKey",
    "ServerPlayEmoteItem", "ServerAttemptAircraftJump", "ServerThankBusDriver", "ServerSuicide",
    "ServerLoadingScreenDropped", "ServerReturnToMainMenu", "ServerNotifyOstrichSelfDestruct",
    "ServerNotifyOstrichShieldOvercharge", "ServerAttemptExitVehicle", "ServerRequestSeatChange",
    "ServerClientPawnLoaded", "ServerSetClientHasFinishedLoading", "ServerSetSpectatorLocation",
    "ServerSetSpectatorWaiting", "ServerChangeName", "ServerUpdateGameplayOptions", "ServerEndMinigame",
    "ServerUpdateMessageComponents", "ServerUpdateActorOptions", "ServerGiveCreativeItem", "MakeNewCreativePlot",
    "DuplicateCreativePlot", "ServerLoadPlotForPortal", "ServerCreativeToggleFly", "ServerCreativeSetFlightSpeedIndex",
    "ServerCreativeSetGhost", "ServerCreativeSetFlightSprint", "ServerCreateBuildingActor",
    "ServerBeginEditingBuildingActor", "ServerEditBuildingActor", "ServerEndEditingBuildingActor",
    "ServerRepairBuildingActor", "ServerOnMaterialSelection"};

// Entries of the other tables: which table, and whether the pawn receives it.
struct FOtherEntry
{
    const FRpcTable& (*Table)();
    std::string_view Name;
    enum { ToController, ToPawn, ToBroadcastInfo, ToPlayerState } Receiver;
};
const std::array<FOtherEntry, 10> OtherEntries = {{
    {&NativeRpcHandlers::InteractionComponentRpcs, "ServerAttemptInteract", FOtherEntry::ToController},
    {&NativeRpcHandlers::MarkerComponentRpcs, "ServerAddMapMarker", FOtherEntry::ToController},
    {&NativeRpcHandlers::MarkerComponentRpcs, "ServerRemoveMapMarker", FOtherEntry::ToController},
    {&NativeRpcHandlers::PawnRpcs, "ServerHandlePickup", FOtherEntry::ToPawn},
    {&NativeRpcHandlers::PawnRpcs, "ServerSendZiplineState", FOtherEntry::ToPawn},
    {&NativeRpcHandlers::BroadcastRemoteClientInfoRpcs, "ServerSetPlayerBuildableClass",
     FOtherEntry::ToBroadcastInfo},
    {&NativeRpcHandlers::ThrownAbilityRpcs, "Server_SpawnProjectile", FOtherEntry::ToPlayerState},
    {&NativeRpcHandlers::ThrownAbilityRpcs, "Spawn Server Projectile Involuntary", FOtherEntry::ToPlayerState},
    {&NativeRpcHandlers::PlayerStateRpcs, "Server_SetCanEditCreativeIsland", FOtherEntry::ToPlayerState},
    {&NativeRpcHandlers::PlayerControllerRpcs, "ServerTeleportToPlaygroundLobbyIsland", FOtherEntry::ToController},
}};

struct FCommandsRig
{
    // The island lists and saves the commands make go to a folder of the
    // run's own, removed at exit.
    std::string SaveFolder = [] {
        std::string Template = (std::filesystem::temp_directory_path() / "vorel-fuzz-saves-XXXXXX").string();
        return mkdtemp(Template.data()) != nullptr ? Template : std::string("vorel-fuzz-saves");
    }();

    FCommandsRig()
    {
        FUrl Url;
        Url.Host = "127.0.0.1";
        Url.Port = 0;
        StartMatchWorld(*World,
                        RErederIzuravi({{std::string(NetSettings::ConnectionTimeout.Key()), "0"},
                                        {std::string(NetSettings::InitialConnectTimeout.Key()), "0"},
                                        {"ADDITIONAL_LEVELS", std::string(ZorvCreative::GroupMasterPath)},
                                        {"CREATIVE_ASSUME_LEVEL", "1"},
                                        {"CREATIVE_SAVE_DIR", SaveFolder}}),
                        Url, true);
        auto Connection = std::make_unique<UCommandsFuzzConnection>();
        Connection->InitSequence(100, 200);
        Connection->InitBase(*World->NetDriver, nullptr, World->URL, EConnectionState::Open, 1024, 28);
        Connection->RemoteAddr = FIpEndpoint::V4(10, 9, 0, 1, 41000);
        Connection->InitSendBuffer();
        Connection->ClientLoginState = LoginStateLoggingIn;
        Connection->ExpectedClientLoginMsgType = 0;
        UNetConnection& Added = *World->NetDriver->AddClientConnection(std::move(Connection));
        Controller = World->LoginSyntheticPlayer(Added, FUniqueNetIdRepl(FName("QUAR"), "00000001000000000000000000000000"),
                                                 "?Name=Fuzzer");
        HoldGrenades();
    }
    // Frag grenades in hand, more than a run throws.
    void HoldGrenades()
    {
        APawn* Pawn = Controller != nullptr ? Controller->Pawn.Get() : nullptr;
        AZorvInventory* Inventory = Controller != nullptr ? Controller->WorldInventory.Get() : nullptr;
        if (Pawn == nullptr || Inventory == nullptr) return;
        auto* Held = World->SpawnActor<AZorvWeapon>(GUClassArray::StaticClass<AZorvWeapon>());
        Held->WeaponData = UAssetRegistry::GetOrCreate("/Game/Orvane/Items/Consumables/Grenade/Orvane_Grenade.Orvane_Grenade");
        FZorvItemEntry Row;
        Row.ItemDefinition = Held->WeaponData;
        Row.Count = std::numeric_limits<int32_t>::max();
        Held->ItemEntryGuid = Row.ItemGuid;
        Inventory->Inventory.Add(Row);
        Pawn->CurrentWeapon = Held;
    }
    // The thrown items' own tick, a quarter second on: the match around them
    // stands still, so the other entries keep a living player.
    void TickThrownItems()
    {
        World->DeltaSeconds = 0.25f;
        World->TimeSeconds += 0.25f;
        ZorvProjectileSystem::Tick(*World);
        // Emoji cues the emote command queued, due by now or not.
        ZorvEmoteSystem::Tick(*World, World->TimeSeconds);
        World->ReleaseDestroyedActors();
    }
    ~FCommandsRig()
    {
        World->DisposeAsync().get();
        std::error_code Ignored;
        std::filesystem::remove_all(SaveFolder, Ignored);
    }

    std::unique_ptr<UWorld> World = std::make_unique<UWorld>();
    APlayerController* Controller = nullptr;
    int64_t Inputs = 0;
};

} // namespace
} // namespace vorel::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorel::fuzz::TFuzzRig<vorel::fuzz::FCommandsRig>::Create();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    using namespace vorel;
    if (Size < 2) return 0;
    fuzz::FCommandsRig& Rig = fuzz::TFuzzRig<fuzz::FCommandsRig>::Get();
    APlayerController* Controller = Rig.Controller;
    if (Controller == nullptr) return 0;
    const size_t Entries = fuzz::MoveEntries.size() + fuzz::ControllerEntries.size() + fuzz::OtherEntries.size();
    const size_t Pick = Data[0] % Entries;
    const FRpcTable* Table = nullptr;
    std::string_view Name;
    AActor* Receiver = Controller;
    if (Pick < fuzz::MoveEntries.size())
    {
        Table = &NativeRpcHandlers::PawnRpcs();
        Name = fuzz::MoveEntries[Pick];
        Receiver = Controller->Pawn.Get();
    }
    else if (Pick < fuzz::MoveEntries.size() + fuzz::ControllerEntries.size())
    {
        Table = &NativeRpcHandlers::PlayerControllerRpcs();
        Name = fuzz::ControllerEntries[Pick - fuzz::MoveEntries.size()];
    }
    else
    {
        const fuzz::FOtherEntry& Other =
            fuzz::OtherEntries[Pick - fuzz::MoveEntries.size() - fuzz::ControllerEntries.size()];
        Table = &Other.Table();
        Name = Other.Name;
        if (Other.Receiver == fuzz::FOtherEntry::ToPawn) Receiver = Controller->Pawn.Get();
        if (Other.Receiver == fuzz::FOtherEntry::ToBroadcastInfo) Receiver = Controller->BroadcastRemoteClientInfo.Get();
        if (Other.Receiver == fuzz::FOtherEntry::ToPlayerState) Receiver = Controller->PlayerState.Get();
    }
    const auto Found = Table->find(Name);
    if (Found == Table->end()) return 0;
    if (Receiver == nullptr) return 0;

    std::vector<uint8_t> Bytes(Data + 1, Data + Size);
    FBitReader Reader(std::span<uint8_t>(Bytes), fuzz::BitsBeforeTermination(Bytes));
    const FRpcDef& Def = Found->second;
    // As the reception does: a throw ends this field, never the world.
    try
    {
        const FRpcArgs Args = FRpcReader::ReadParams(Reader, Def.Params, nullptr);
        Def.Handler(Def, *Receiver, Args);
    }
    catch (const std::exception&)
    {
    }
    if (++Rig.Inputs % 32 == 0)
    {
        ZorvCreative::Tick(*Rig.World);
        Rig.TickThrownItems();
    }
    return 0;
}
