// Two scripted clients joined over loopback UDP. A picks up a sword: at the
// next phase tick its client is told to equip it and to play the sword's
// passive, reads the 200-point pools and the sword's speeds, both clients see
// the rifle A dropped, and A's next pickup is refused. B picks up the
// gauntlet and presses its charge jump; A's client releasing the charge on
// B's ability instance is refused by the ownership gate and changes nothing,
// B's own release leaps 0.8 s after the press, and B's next move is answered
// with the correction into falling. The same again with the sword and a
// gauntlet that the shipped loot tables give out, rolled and tossed out as a
// supply crate's loot, and the sword's wielder mending a point a second.

#include "../../Channels/Actor/SubObjectBlocks.h"
#include "../../Channels/Actor/WatchedActors.h"
#include "../../Replication/RepTestReader.h"
#include "TestKit/ChannelLookup.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/ContentBlockHeader.h"
#include "TestKit/JoinedBunches.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Abilities/GameplayAbilityInstance.h"
#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvAttributeSet.h"
#include "Abilities/ZorvHealthSet.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/Level.h"
#include "Data/GameplayTags.h"
#include "Game/Gadgets/GadgetSystem.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Loot/LootDrops.h"
#include "Game/Loot/LootTables.h"
#include "Core/SubtractiveRandom.h"
#include "Core/TransparentStringHash.h"
#include "Net/NetGuidCache.h"
#include "Replication/NativeClassNetCache.h"
#include "Replication/NativeRepLayouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

constexpr std::string_view SwordPath = "/Game/Orvane/Items/Gameplay/Sword/AGID_Sword.AGID_Sword";
constexpr std::string_view GauntletPath =
    "/Game/Orvane/Items/Gameplay/BackPacks/VadovidPack/AGID_VadovidPack.AGID_VadovidPack";
constexpr std::string_view LoginRifle = "/Game/Orvane/Items/Weapons/WID_Assault_Auto_Common.WID_Assault_Auto_Common";
constexpr std::string_view AmmoPath = "/Game/Orvane/Items/Ammo/AmmoDataBulletsMedium.AmmoDataBulletsMedium";

const FClassNetCache& ChainOf(const AActor& Actor)
{
    return NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Actor));
}

// An item of the shipped loot tables by its object name (the text after the
// path's last "."), with the tier groups that can drop it: each has a row
// naming a package that holds the item, directly or through the packages
// its rows call (as deep as a roll follows calls). No path when no shipped
// row names the item.
struct FShippedLoot
{
    std::string ItemPath;
    std::vector<std::string> TierGroups;
};

FShippedLoot ShippedLootOf(std::string_view Name)
{
    const ZorvLootTables::FTables& Tables = ZorvLootTables::Tables();
    FShippedLoot Found;
    const auto IsItem = [&](std::string_view Path) {
        const size_t Dot = Path.rfind('.');
        return Dot != std::string_view::npos && FCaseFoldEqual{}(Path.substr(Dot + 1), Name);
    };
    const auto Holds = [&](const auto& Self, std::string_view Package, int Depth) -> bool {
        const ZorvLootTables::FPackage* Rows = Tables.FindPackage(Package);
        if (Rows == nullptr || Depth > 8) return false;
        for (const ZorvLootTables::FLootPackageRow& Row : Rows->Rows)
        {
            if (!Row.ItemPath.empty() && IsItem(Row.ItemPath))
            {
                Found.ItemPath = Row.ItemPath;
                return true;
            }
            if (Row.ItemPath.empty() && !Row.Call.empty() && Self(Self, Row.Call, Depth + 1)) return true;
        }
        return false;
    };
    for (const auto& [Group, Rows] : Tables.TierGroups)
        if (std::any_of(Rows.begin(), Rows.end(), [&](const ZorvLootTables::FLootTierRow& Row) {
                return Row.Weight > 0.0f && Holds(Holds, Row.LootPackage, 0);
            }))
            Found.TierGroups.push_back(Group);
    std::sort(Found.TierGroups.begin(), Found.TierGroups.end());
    return Found;
}

class GadgetsOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override
    {
        bKeepAliveWhilePumping = true;
        Listen({{"NET_CONNECTION_TIMEOUT", "60"}, {"FORAGED_ITEMS", "0"}, {"LLAMAS_ENABLED", "0"}});
        JoinPlayer(A, "Alpha", FVector{0.0f, 0.0f, 300.0f});
        JoinPlayer(B, "Bravo", FVector{1000.0f, 0.0f, 300.0f});
        ASSERT_TRUE(StepUntil(600, [&] {
            return ChannelOf(*A.Connection, A.Pawn) && ChannelOf(*A.Connection, A.State) &&
                   ChannelOf(*A.Connection, A.Controller) && ChannelOf(*B.Connection, B.Pawn) &&
                   ChannelOf(*B.Connection, B.State) && ChannelOf(*A.Connection, B.State);
        })) << "the players' channels never opened";
    }

    void Step() { StepTalking({A.Client.get(), B.Client.get()}); }
    template <typename FDone>
    bool StepUntil(int MaxSteps, FDone&& Done)
    {
        for (int Round = 0; Round < MaxSteps; ++Round)
        {
            Step();
            if (Done()) return true;
        }
        return false;
    }
    uint32_t GuidOf(const UObject* Object) const { return World->NetDriver->GuidCache.GetNetGUID(Object).Value; }

    // A pickup of the item beside the player, once its client has it.
    AZorvPickup* PickupBeside(FUdpPlayer& Player, std::string_view Item, int32_t Count = 1)
    {
        auto* Pickup = World->SpawnActor<AZorvPickup>(GUClassArray::StaticClass<AZorvPickup>());
        FZorvItemEntry Entry(World->Random);
        Entry.ItemDefinition = UAssetRegistry::GetOrCreate(Item);
        Entry.Count = Count;
        Pickup->PrimaryPickupItemEntry = Entry;
        const FVector& At = Player.Pawn->Location;
        Pickup->SetActorLocation(FVector{At.X + 150.0f, At.Y, At.Z});
        Pickup->FinalTossRestLocation = Pickup->Location;
        Pickup->SetReplicates(true);
        EXPECT_TRUE(StepUntil(300, [&] { return ChannelOf(*Player.Connection, Pickup) && GuidOf(Pickup) != 0; }))
            << "the pickup never reached the client";
        return Pickup;
    }
    // The first of the named items the shipped loot gives out, rolled from
    // a tier group that drops it (seeded rolls until one does) and tossed
    // out in front of the player as an opened supply crate tosses its roll;
    // the pickup once it rests and its client has it, or null with a failure.
    AZorvPickup* ShippedLootTossedTo(FUdpPlayer& Player, std::initializer_list<std::string_view> Names)
    {
        FShippedLoot Loot;
        for (const std::string_view Name : Names)
            if (Loot = ShippedLootOf(Name); !Loot.ItemPath.empty() && !Loot.TierGroups.empty()) break;
        if (Loot.ItemPath.empty() || Loot.TierGroups.empty())
        {
            ADD_FAILURE() << "no shipped loot row gives out " << *Names.begin()
                          << (Names.size() > 1 ? " or its kin" : "") << " (src/Data/LootTableRows.cpp)";
            return nullptr;
        }
        const std::string& Group = Loot.TierGroups.front();
        FSubtractiveRandom Rng(20191001);
        std::optional<ZorvLootTables::FLootDrop> Rolled;
        for (int Roll = 0; Roll < 100000 && !Rolled; ++Roll)
            for (const ZorvLootTables::FLootDrop& Drop : ZorvLootTables::Roll(Group, Rng))
                if (FCaseFoldEqual{}(Drop.ItemPath, Loot.ItemPath)) Rolled = Drop;
        if (!Rolled)
        {
            ADD_FAILURE() << Group << " never rolled " << Loot.ItemPath << " in 100000 rolls";
            return nullptr;
        }
        const size_t Before = PickupsOf(Rolled->ItemPath).size();
        ZorvLootDrops::DropLoot(*Player.Controller, std::span(&*Rolled, 1), "a roll of " + Group);
        const std::vector<AZorvPickup*> Pickups = PickupsOf(Rolled->ItemPath);
        if (Pickups.size() != Before + 1 || !Pickups.back()->bTossedFromContainer)
        {
            ADD_FAILURE() << "no pickup of " << Rolled->ItemPath << " was tossed out";
            return nullptr;
        }
        AZorvPickup* Pickup = Pickups.back();
        EXPECT_TRUE(StepUntil(600, [&] {
            return ChannelOf(*Player.Connection, Pickup) && GuidOf(Pickup) != 0 && Pickup->TossState == 2;
        })) << "the tossed pickup never came to rest on the client's sight";
        return Pickup;
    }

    // One reliable field sent on the player's channel for Actor, on the
    // actor itself or on its sub-object of that network GUID.
    void Send(FUdpPlayer& Sender, const AActor& Actor, const FClassNetCache& Chain, uint32_t Field,
              const FClientBits& Params, std::optional<uint32_t> SubObjectGuid = std::nullopt)
    {
        FClientField One{Field, Params, {}};
        FClientBits Ref;
        if (SubObjectGuid) Ref.ObjectId(*SubObjectGuid);
        FClientBits Bits;
        AppendBlock(Bits, {&One}, uint32_t(Chain.GetMaxIndex()), SubObjectGuid ? &Ref : nullptr);
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Sender.Client->SendActorBunch(*ChannelOf(*Sender.Connection, &Actor), Bytes.data(), Bits.Num(), true);
    }
    void SendPickup(FUdpPlayer& Player, const AZorvPickup& Pickup)
    {
        FClientBits Params;
        Params.Bit(true).ObjectId(GuidOf(&Pickup)); // Pickup
        Params.Bit(true).F32(0.1f);                  // InFlyTime
        Params.Bit(false);                           // InStartDirection
        Params.Bit(false);                           // bPlayPickupSound
        const FClassNetCache& Chain = ChainOf(*Player.Pawn);
        Send(Player, *Player.Pawn, Chain, uint32_t(Chain.GetFromName("ServerHandlePickup")->FieldNetIndex), Params);
    }

    // Every content block the client read on its player state's channel for
    // the sub-object of that network GUID.
    template <typename FVisit>
    void ForEachSubObjectBlock(const FUdpPlayer& Player, uint32_t Guid, FVisit&& Visit) const
    {
        test::ForEachSubObjectBlock(*Player.Client, *ChannelOf(*Player.Connection, Player.State), Guid,
                                    std::forward<FVisit>(Visit));
    }

    // The latest value of each property the client decoded for the set.
    std::map<std::string, float> SetValues(const FUdpPlayer& Player, const UObject& Set, std::string_view Layout) const
    {
        return DecodedSetValues(*Player.Client, *ChannelOf(*Player.Connection, Player.State), GuidOf(&Set), Layout);
    }

    // The handles and keys of the ClientActivateAbilitySucceed calls the
    // client read on its player state's ability component.
    std::vector<std::pair<int32_t, FPredictionKey>> Activations(const FUdpPlayer& Player) const
    {
        const FClassNetCache& Asc = NativeClassNetCache::ZorvAbilitySystemLevel();
        const uint32_t Succeed = uint32_t(Asc.GetFromName("ClientActivateAbilitySucceed")->FieldNetIndex);
        std::vector<std::pair<int32_t, FPredictionKey>> Out;
        ForEachSubObjectBlock(Player, GuidOf(Player.State->AbilitySystemComponent),
                              [&](const FContentBlockHeader&, FBitReader& Payload) {
                                  if (Payload.ReadBit()) return;
                                  uint32_t Properties = 0;
                                  Payload.SerializeIntPacked(Properties);
                                  while (Properties == 0 && Payload.GetBitsLeft() > 0 && !Payload.IsError)
                                  {
                                      const uint32_t Index = Payload.ReadInt(uint32_t(Asc.GetMaxIndex()) + 1);
                                      uint32_t Bits = 0;
                                      Payload.SerializeIntPacked(Bits);
                                      FBitReader Field;
                                      Field.SetData(Payload, Bits);
                                      if (Index != Succeed) continue;
                                      EXPECT_TRUE(Field.ReadBit());
                                      int32_t Handle = 0;
                                      Field.Serialize(&Handle, 4);
                                      EXPECT_TRUE(Field.ReadBit());
                                      Out.emplace_back(Handle, FPredictionKey::NetSerializeRead(Field));
                                  }
                              });
        return Out;
    }

    std::vector<AZorvPickup*> PickupsOf(std::string_view Item) const
    {
        std::vector<AZorvPickup*> Out;
        const UObject* Definition = UAssetRegistry::GetOrCreate(Item);
        for (const ULevel* Level : World->Levels)
            for (AActor* Actor : Level->Actors)
                if (auto* Pickup = dynamic_cast<AZorvPickup*>(Actor); Pickup != nullptr && !Pickup->bActorIsBeingDestroyed &&
                    Pickup->PrimaryPickupItemEntry && Pickup->PrimaryPickupItemEntry->ItemDefinition == Definition)
                    Out.push_back(Pickup);
        return Out;
    }
    static bool Opened(const FScriptedClient& Client, uint32_t ChIndex)
    {
        for (const FScriptedClient::FChannelBunch& Bunch : Client.ChannelBunches)
            if (Bunch.ChIndex == ChIndex && Bunch.bOpen) return true;
        return false;
    }

    // A picks up the sword: at the next phase tick its client is told to
    // equip it and to play the sword's passive under a server key, reads
    // the 200-point pools and the sword's speeds, both clients get the rifle
    // A dropped, and A's next pickup is refused.
    void WieldSword(AZorvPickup& Sword)
    {
        ASSERT_TRUE(PickupsOf(LoginRifle).empty()) << "no rifle lies about yet";
        const UObject* SwordItem = Sword.PrimaryPickupItemEntry->ItemDefinition;
        SendPickup(A, Sword);
        ASSERT_TRUE(StepUntil(600, [&] {
            const ZorvGadgetSystem::FApplied* Applied = ZorvGadgetSystem::AppliedOf(*A.State);
            return Applied != nullptr && Applied->SwordState;
        })) << "the sword was never applied\n"
            << A.Connection->RpcStats.ToString();
        const ZorvGadgetSystem::FApplied& Applied = *ZorvGadgetSystem::AppliedOf(*A.State);
        const int32_t Passive = Applied.SwordState->Handles.at(0);
        const FZorvItemEntry* SwordRow = nullptr;
        for (const FZorvItemEntry& Entry : A.Controller->WorldInventory->Inventory.Items)
            if (Entry.ItemDefinition == SwordItem) SwordRow = &Entry;
        ASSERT_NE(SwordRow, nullptr);
        const FGuid SwordGuid = SwordRow->ItemGuid;

        const int32_t EquipField = RpcFieldIndex(*A.Controller, "ClientEquipItem");
        ASSERT_GE(EquipField, 0);
        ASSERT_TRUE(StepUntil(300, [&] {
            return CountRpcs(RpcFramesOn(*A.Client, *A.Connection, *A.Controller), EquipField) > 0 && !Activations(A).empty();
        })) << "no equip or activation reached A's client: "
             << CountRpcs(RpcFramesOn(*A.Client, *A.Connection, *A.Controller), EquipField) << " equip(s), "
             << Activations(A).size() << " activation(s)";
        for (FRpcFrame& Frame : RpcFramesOn(*A.Client, *A.Connection, *A.Controller))
        {
            if (int32_t(Frame.FieldIndex) != EquipField) continue;
            FBitReader Parameters = Frame.ParameterReader();
            EXPECT_TRUE(Parameters.ReadBit());
            uint32_t Words[4] = {};
            for (uint32_t& Word : Words) Parameters.Serialize(&Word, 4);
            EXPECT_EQ(Words[0], SwordGuid.A);
            EXPECT_EQ(Words[3], SwordGuid.D);
            EXPECT_TRUE(Parameters.ReadBit()) << "the flag is set";
        }
        bool bPassive = false;
        for (const auto& [Handle, Key] : Activations(A))
            if (Handle == Passive)
            {
                bPassive = true;
                EXPECT_TRUE(Key.ServerInitiated);
                EXPECT_GT(Key.Current, 0);
            }
        EXPECT_TRUE(bPassive) << "the passive's activation under a server key";

        ASSERT_TRUE(StepUntil(300, [&] {
            const std::map<std::string, float> Health = SetValues(A, *A.State->HealthSet, "HealthSet");
            const std::map<std::string, float> Speeds = SetValues(A, *A.State->MovementSet, "MovementSet");
            const auto Is = [](const std::map<std::string, float>& Values, const char* Name, float Value) {
                const auto Found = Values.find(Name);
                return Found != Values.end() && Found->second == Value;
            };
            return Is(Health, "Health.CurrentValue", 200.0f) && Is(Health, "MaxHealth.CurrentValue", 200.0f) &&
                   Is(Speeds, "RunSpeed.CurrentValue", 515.0f) && Is(Speeds, "SprintSpeed.CurrentValue", 685.0f);
        })) << "A's client never decoded 200/200 and 515/685";

        // The rifle A carried lies on the ground, and both clients have it.
        std::vector<AZorvPickup*> Rifles = PickupsOf(LoginRifle);
        ASSERT_EQ(Rifles.size(), 1u);
        AZorvPickup* Rifle = Rifles[0];
        ASSERT_TRUE(StepUntil(300, [&] {
            const std::optional<uint32_t> ForA = ChannelOf(*A.Connection, Rifle);
            const std::optional<uint32_t> ForB = ChannelOf(*B.Connection, Rifle);
            return ForA && ForB && Opened(*A.Client, *ForA) && Opened(*B.Client, *ForB);
        })) << "the dropped rifle's channel did not open on both clients";

        // A wields a blade: the next pickup is refused.
        AZorvPickup* Ammo = PickupBeside(A, AmmoPath, 30);
        const int64_t Dispatched = A.Connection->RpcStats.Dispatched;
        SendPickup(A, *Ammo);
        ASSERT_TRUE(StepUntil(300, [&] { return A.Connection->RpcStats.Dispatched > Dispatched; }));
        for (int Round = 0; Round < 30; ++Round) Step();
        EXPECT_FALSE(Ammo->bPickedUp);
        EXPECT_FALSE(Ammo->bActorIsBeingDestroyed);
    }

    // B picks up the gauntlet and presses its charge jump: A's client
    // releasing the charge on B's ability instance is refused by the
    // ownership gate and changes nothing, B's own release leaps 0.8 s after
    // the press, and B's next move is answered with the correction into
    // falling.
    void ChargeAndLeap(AZorvPickup& Gauntlet)
    {
        SendPickup(B, Gauntlet);
        ASSERT_TRUE(StepUntil(600, [&] { return ZorvGadgetSystem::GauntletOf(*B.State) != nullptr; }))
            << "the gauntlet was never applied";
        ZorvInfinityGauntlet::FState& Power = *ZorvGadgetSystem::GauntletOf(*B.State);
        const FGameplayAbilitySpec* Jump = B.State->AbilitySystemComponent->FindSpec(Power.JumpHandle);
        ASSERT_NE(Jump, nullptr);
        ASSERT_EQ(Jump->Instances.size(), 1u);
        UObject* Instance = Jump->Instances[0];
        ASSERT_TRUE(StepUntil(300, [&] { return GuidOf(Instance) != 0 && GuidOf(B.State->AbilitySystemComponent) != 0; }));

        FClientBits Press;
        Press.Bit(true).I32(Power.JumpHandle);                    // AbilityToActivate
        Press.Bit(true);                                          // InputPressed
        Press.Bit(true).Bit(true).Bit(false).Bit(false).U16(31);  // PredictionKey 31
        Press.Bit(true).Int(uint32_t(ZorvGameplayTags::IndexOrWarn("Event.Jump.Pressed")), 16384);
        Press.ObjectId(0).ObjectId(0).ObjectId(0).ObjectId(0).Bit(true); // no objects, a context
        const FClassNetCache& Asc = NativeClassNetCache::ZorvAbilitySystemLevel();
        Send(B, *B.State, Asc, uint32_t(Asc.GetFromName("ServerTryActivateAbilityWithEventData")->FieldNetIndex), Press,
             GuidOf(B.State->AbilitySystemComponent));
        ASSERT_TRUE(StepUntil(300, [&] { return !std::isnan(Power.ChargeStartedAt); })) << B.Connection->RpcStats.ToString();
        const float PressedAt = Power.ChargeStartedAt;

        // A's client names B's charge-jump instance: the gate refuses it.
        const FClassNetCache& InstanceChain = NativeClassNetCache::ForAbilityInstance(Instance->Class->Name.ToString());
        const int64_t Refused = A.Connection->RpcStats.Refused;
        Send(A, *B.State, InstanceChain, 1, FClientBits(), GuidOf(Instance));
        ASSERT_TRUE(StepUntil(300, [&] { return A.Connection->RpcStats.Refused > Refused; }))
            << A.Connection->RpcStats.ToString();
        EXPECT_TRUE(std::isnan(Power.LeapAt)) << "nothing changes";
        EXPECT_EQ(Power.ChargeStartedAt, PressedAt);

        // B's own release, sooner than 0.8 s after the press: the leap waits for it.
        ASSERT_LT(World->TimeSeconds, PressedAt + 0.7f);
        Send(B, *B.State, InstanceChain, 1, FClientBits(), GuidOf(Instance));
        ASSERT_TRUE(StepUntil(300, [&] { return !std::isnan(Power.LeapAt); })) << B.Connection->RpcStats.ToString();
        EXPECT_FLOAT_EQ(Power.LeapAt, PressedAt + 0.8f);
        ASSERT_TRUE(StepUntil(300, [&] { return B.Pawn->bMovementModeCorrectionPending; }));
        EXPECT_GE(World->TimeSeconds, PressedAt + 0.8f);
        EXPECT_LT(World->TimeSeconds, PressedAt + 0.8f + 0.05f) << "in the first tick at or after the leap time";
        EXPECT_EQ(B.Pawn->CorrectionMovementMode, APawn::MoveFalling);

        // B's next move is answered with the leap.
        const FClassNetCache& PawnChain = ChainOf(*B.Pawn);
        FClientBits Move;
        const FVector& At = B.Pawn->Location;
        // A time stamp the connection's clock has reached.
        Move.Bit(true).F32(0.01f);                    // TimeStamp
        Move.Bit(true).Quantized(3, 24, 0, 0, 0);     // InAccel
        Move.Bit(true).Quantized(26, 30, int32_t(std::lround(At.X * 100.0f)), int32_t(std::lround(At.Y * 100.0f)),
                                 int32_t(std::lround(At.Z * 100.0f))); // ClientLoc
        Move.Bit(true).U8(0);                         // CompressedMoveFlags
        Move.Bit(true).U8(0);                         // ClientRoll
        Move.Bit(true).U32(0);                        // View
        Move.Bit(true).U8(APawn::MoveWalking);        // ClientMovementMode
        const int32_t Adjust = RpcFieldIndex(*B.Pawn, "ClientAdjustPosition");
        Send(B, *B.Pawn, PawnChain, uint32_t(PawnChain.GetFromName("ServerMoveNoBase")->FieldNetIndex), Move);
        ASSERT_TRUE(StepUntil(300, [&] { return CountRpcs(RpcFramesOn(*B.Client, *B.Connection, *B.Pawn), Adjust) > 0; }))
            << "no correction reached B's client";
        FRpcFrame Frame;
        for (FRpcFrame& Each : RpcFramesOn(*B.Client, *B.Connection, *B.Pawn))
            if (int32_t(Each.FieldIndex) == Adjust) Frame = Each;
        FBitReader Parameters = Frame.ParameterReader();
        EXPECT_TRUE(Parameters.ReadBit());
        EXPECT_EQ(ReadRpcFloat(Parameters), 0.01f);
        if (Parameters.ReadBit()) ReadRpcVector(Parameters);
        ASSERT_TRUE(Parameters.ReadBit()) << "the launch velocity";
        const FVector Launch = ReadRpcVector(Parameters);
        EXPECT_GT(Launch.Z, 2000.0f) << "straight up at the shortest leap's speed";
        for (int Flag = 0; Flag < 4; ++Flag) Parameters.ReadBit();
        ASSERT_TRUE(Parameters.ReadBit());
        uint8_t Mode = 0xFF;
        Parameters.Serialize(&Mode, 1);
        EXPECT_EQ(Mode, APawn::MoveFalling);
        EXPECT_FALSE(Parameters.IsError);
    }

    FUdpPlayer A;
    FUdpPlayer B;
};

TEST_F(GadgetsOverUdp, TheSwordIsAppliedOnItsClientAndTheGauntletsChargeIsReleasedOnlyByItsOwner)
{
    WieldSword(*PickupBeside(A, SwordPath));
    if (HasFatalFailure()) return;
    ChargeAndLeap(*PickupBeside(B, GauntletPath));
    if (HasFatalFailure()) return;
    EXPECT_EQ(A.Client->Unreadable, 0);
    EXPECT_EQ(B.Client->Unreadable, 0);
}

// The sword and a gauntlet as the shipped content gives them out: each found
// in the shipped loot rows, rolled from a tier group that drops it and tossed
// out as an opened container's loot is, works as its power says once a
// client picks it up, the sword's regeneration included.
TEST_F(GadgetsOverUdp, TheSwordAndAGauntletRolledFromTheShippedLootWorkWhenPickedUpWhereTheyFell)
{
    AZorvPickup* Sword = ShippedLootTossedTo(A, {"AGID_Sword"});
    ASSERT_NE(Sword, nullptr);
    WieldSword(*Sword);
    if (HasFatalFailure()) return;
    // Unhurt, the wielder mends a point a second; with its health full, its
    // shield, which its client reads climbing.
    const float ShieldBefore = A.State->HealthSet->Shield;
    ASSERT_LT(ShieldBefore, 198.0f);
    ASSERT_TRUE(StepUntil(400, [&] {
        const std::map<std::string, float> Health = SetValues(A, *A.State->HealthSet, "HealthSet");
        const auto Shield = Health.find("CurrentShield.CurrentValue");
        return Shield != Health.end() && Shield->second >= ShieldBefore + 2.0f;
    })) << "A's client never read its shield mend (" << A.State->HealthSet->Shield << " on the server)";
    EXPECT_EQ(A.State->HealthSet->Health, 200.0f);
    EXPECT_LE(A.State->HealthSet->Shield, ShieldBefore + 5.0f) << "a point a second, no more";

    // The gauntlet the test above leaves alone is looked for first.
    AZorvPickup* Gauntlet = ShippedLootTossedTo(B, {"AGID_VovezoPack", "AGID_VadovidPack"});
    ASSERT_NE(Gauntlet, nullptr);
    ChargeAndLeap(*Gauntlet);
    if (HasFatalFailure()) return;
    EXPECT_EQ(A.Client->Unreadable, 0);
    EXPECT_EQ(B.Client->Unreadable, 0);
}

} // namespace
