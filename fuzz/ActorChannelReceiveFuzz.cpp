// Untrusted surface: the bunches a client sends on its actor channels - the
// content blocks, sub-object references, field frames and every RPC
// parameter kind the reader decodes, the vehicle-input fields, the raw
// payload dumps and the ownership gate.
//
// The fuzzer's init makes one world with a player controller (and its two
// named sub-objects), a pawn, a player state with its ability system
// component and a rifle's grants, a driven vehicle and another player's controller, each on an
// actor channel of one in-memory server connection that owns all but the
// last. The input picks the channel and is then the bunch's bits.
//
// Input: one control byte, then the bunch.
//   bits 0-2  the channel: 0 controller, 1 pawn, 2 player state, 3 vehicle,
//             4 another player's controller (every RPC refused); 5-7 as 0
//   the bunch is the payload's bits before its last set bit

#include "FuzzTarget.h"

#include "TestKit/ConnectionTestHarness.h"
#include "TestKit/WorldTestKit.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Channels/Actor/ActorChannel.h"
#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/ObjectGlobals.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Net/Channels/Bunch.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <cstdint>
#include <memory>

namespace vorel::fuzz
{
namespace
{

struct FReceiveRig
{
    FReceiveRig()
    {
        Pair.ServerDriver.MakeActorChannel = [] { return std::make_unique<UActorChannel>(); };
        Pair.OpenControl();
        World = test::MakeWorldForTest({{"RPC_DUMP", "ServerMove,ServerAddMapMarker"}});
        auto* Controller = Spawn<APlayerController>();
        Controller->CreateInteractionComponent();
        Pair.Server.PlayerController = Controller;
        auto* Pawn = Spawn<APawn>();
        Pawn->Owner = Controller;
        auto* State = Spawn<APlayerState>();
        State->Owner = Controller;
        State->AbilitySystemComponent = UObjectGlobals::NewObject<UZorvAbilitySystemComponent>(
            State, GUClassArray::StaticClass<UZorvAbilitySystemComponent>(), FName("AbilitySystemComponent"));
        // The pawn is the player's and holds a rifle, so that its grants
        // (small handles: the world's first) reach the shot path.
        Controller->Pawn = Pawn;
        Controller->PlayerState = State;
        Pawn->PlayerState = State;
        FZorvItemEntry Rifle;
        Rifle.ItemDefinition =
            UAssetRegistry::GetOrCreate("/Game/Orvane/Items/Weapons/WID_Rifle_Auto_T03.WID_Rifle_Auto_T03");
        Rifle.LoadedAmmo = 30;
        Pawn->EquipInventoryItem(Rifle);
        auto* Vehicle = Spawn<AZorvOrvaneVehicle>();
        Vehicle->Driver = Pawn;
        Pawn->Controller = Controller;
        auto* Other = Spawn<APlayerController>();
        for (AActor* Actor : {static_cast<AActor*>(Controller), static_cast<AActor*>(Pawn),
                              static_cast<AActor*>(State), static_cast<AActor*>(Vehicle), static_cast<AActor*>(Other)})
        {
            auto* Channel = static_cast<UActorChannel*>(
                Pair.Server.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, -1));
            Channel->SetChannelActor(*Actor);
            Channel->ReplicateActor();
            Channel->OpenAcked = true;
            Channels.push_back(Channel);
        }
        Pair.Server.FlushNet();
        Pair.Pump();
    }
    ~FReceiveRig()
    {
        Pair.Server.CleanUp();
        Pair.Client.CleanUp();
    }

    template <typename T>
    T* Spawn()
    {
        return World->SpawnActor<T>(GUClassArray::StaticClass<T>());
    }

    test::FConnectionPair Pair;
    std::unique_ptr<UWorld> World;
    std::vector<UActorChannel*> Channels;
};

} // namespace
} // namespace vorel::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorel::fuzz::TFuzzRig<vorel::fuzz::FReceiveRig>::Create();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    using namespace vorel;
    if (Size < 2) return 0;
    fuzz::FReceiveRig& Rig = fuzz::TFuzzRig<fuzz::FReceiveRig>::Get();
    const size_t Pick = Data[0] & 7;
    UActorChannel& Channel = *Rig.Channels[Pick < Rig.Channels.size() ? Pick : 0];
    const uint8_t* Bunch = Data + 1;
    FInBunch In(Rig.Pair.Server, Bunch, fuzz::BitsBeforeTermination({Bunch, Size - 1}));
    Channel.ReceivedBunch(In);
    // What the reception sent back (vehicle acknowledgements) goes out, so
    // nothing piles up across inputs.
    Rig.Pair.Server.FlushNet();
    Rig.Pair.Pump();
    return 0;
}
