#pragma once

#include "Core/CachedSetting.h"
#include "Core/WeakObjectPtr.h"
#include "World/Controller.h"
#include "World/CreativeIslandData.h"
#include "World/LockerLoadout.h"

#include "Core/Rotator.h"
#include "Core/Vector.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace vorel
{

class AZorvBroadcastRemoteClientInfo;
class AZorvInventory;
class UNetConnection;
class UOrvaneMarkerComponent;
class UZorvControllerComponent_Interaction;

// A connected player's controller: its connection, its two named
// sub-objects, its inventory and broadcast info. Relevant only to its owner.
class APlayerController : public AController
{
    VOREL_CLASS(APlayerController)

    APlayerController();

    // "InteractionComp" and "MarkerComponent" (exact case); anything else null.
    UObject* ResolveNamedSubObject(std::string_view SubObjectName) const;
    // Makes the two named sub-objects that do not exist yet.
    void CreateInteractionComponent();
    // BACKPACK_SIZE when it is an integer above 0, else 5; read once.
    int32_t OverriddenBackpackSize();

    // The player's index byte follows the actor when its channel opens.
    void OnSerializeNewActor(FBitWriter& Writer) override;
    // The named sub-objects go with the controller.
    void Destroyed() override;

    // The player's connection, the one way from a controller to it; cleared
    // when the player logs out (the connection's clean-up).
    UNetConnection* NetConnection = nullptr;
    UZorvControllerComponent_Interaction* InteractionComponent = nullptr;
    UOrvaneMarkerComponent* MarkerComponent = nullptr;
    TWeakObjectPtr<AZorvInventory> WorldInventory;
    TWeakObjectPtr<AZorvBroadcastRemoteClientInfo> BroadcastRemoteClientInfo;
    std::vector<FCreativeIslandData> CreativeIslands;
    int32_t FlyingModifierIndex = 1;
    uint8_t NetPlayerIndex = 0;
    // The pawn the client last acknowledged (ServerAcknowledgePossession);
    // possession is complete while it is the controller's pawn.
    TWeakObjectPtr<APawn> AcknowledgedPawn;
    // The client's loading reports: its loading screen went (once), its pawn
    // is loaded and it finished loading (the last values it sent).
    bool bLoadingScreenDropped = false;
    bool bClientPawnLoaded = false;
    bool bClientFinishedLoading = false;
    // A team request outside the match's teams was refused and said so.
    bool bTeamRefusalLogged = false;
    bool bMarkedAlive = true;
    // The account's resolved locker, kept for the player's stay; none gives
    // the defaults.
    std::optional<FLockerLoadout> LockerLoadout;

    // Replicated state the controller's declarations read.
    struct FGhostModeRepData
    {
        bool bInGhostMode = false;
        UObject* GhostModeItemDef = nullptr;
    } GhostModeRepData;
    TWeakObjectPtr<AActor> CreativePlotLinkedVolume;
    TWeakObjectPtr<AActor> OwnedPortal;
    bool bHasInitiallySpawned = false;
    bool bHasServerFinishedLoading = false;
    bool bBuildFree = false;
    bool bInfiniteAmmo = false;
    bool bIsFlightSprinting = false;
    bool bIsCreativeModeEnabled = false;
    // The player asked for creative ghost mode; it may start without flying
    // until CreativePhaseGraceEnd (world seconds).
    bool bWantsCreativePhase = false;
    float CreativePhaseGraceEnd = 0.0f;

    // What the replication pass reads of the viewer. The camera point the
    // client last reported (none until it reports one) and the world time of
    // that report; the pawn a dead player watches; the pawn whose possession
    // the client acknowledged and its report that the pawn is loaded (above).
    // Until the client has taken its pawn only the player's own actors open.
    std::optional<FVector> CameraLocation;
    std::optional<FRotator> CameraRotation;
    // The view of the last client move of the pawn this controller drives
    // (none until a move carried one): where the player aims.
    std::optional<FRotator> ControlRotation;
    float CameraUpdateTime = -std::numeric_limits<float>::infinity();
    TWeakObjectPtr<APawn> SpectatingTarget;

private:
    TCachedSetting<int32_t> BackpackSize;
};

} // namespace vorel
