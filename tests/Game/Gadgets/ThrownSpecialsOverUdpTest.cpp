// Two scripted clients joined over loopback UDP. A, holding one C4 charge,
// throws it at the floor with "Server_SpawnProjectile": the charge opens on
// both clients. A throws again with the empty detonator, which spawns
// nothing. A presses the detonator (the secondary handle): the charge goes
// off 0.324 s later, B's client decodes its lower health and the explosion
// cue on the charge's component, and the charge's channel closes half a
// second after it went off. Then A uses a rift item: 0.6 s later a rift
// opens at A's feet and throws A into the sky; B walks in with its own moves,
// and the reply to its next move puts it 20000 units up, falling, while its
// component is told to start the skydive under the world's second
// server-made key, 12289.

#include "../../Channels/Actor/AbilitySystemBlockReader.h"
#include "../../Channels/Actor/DecodedHealth.h"
#include "../../Channels/Actor/WatchedActors.h"
#include "TestKit/ChannelLookup.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/JoinedBunches.h"
#include "TestKit/SentRpcFields.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/GameplayTypes.h"
#include "Abilities/PredictionKey.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvHealthSet.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/AssetRegistry.h"
#include "Data/GameplayTags.h"
#include "Game/Gadgets/C4System.h"
#include "Game/Gadgets/RiftSystem.h"
#include "Game/Gadgets/ZorvC4.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvWeapon.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"
#include "Net/NetGuidCache.h"
#include "Replication/NativeClassNetCache.h"
#include "Replication/NativeRepLayouts.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <typeinfo>
#include <utility>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace ThrownSpecialsOverUdpCases
{

constexpr std::string_view C4Path = "/Game/Orvane/Items/Consumables/C4/Orvane_C4.Orvane_C4";
constexpr std::string_view RiftItemPath = "/Game/Orvane/Items/Consumables/Rift_Item/Orvane_Rift_Item.Orvane_Rift_Item";
constexpr float Tick = 0.01f;

const FClassNetCache& PawnChainOf(const AActor& Actor)
{
    return NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Actor));
}

class ThrownSpecialsOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override
    {
        bKeepAliveWhilePumping = true;
        // The simple integrator lands the charge's carrier on the thrower's
        // floor in this map-less world. No floor loot: its sweep spawns
        // pickups by the players at a world time that a loaded machine's
        // slower openings can move into what the test watches.
        Listen({{"NET_CONNECTION_TIMEOUT", "60"},
                {"PROJECTILE_EXACT_PHYSICS", "0"},
                {"FORAGED_ITEMS", "0"},
                {"FLOOR_LOOT_ENABLED", "0"},
                {"LLAMAS_ENABLED", "0"}});
        JoinPlayer(A, "Alpha", FVector{0.0f, 0.0f, 300.0f});
        JoinPlayer(B, "Bravo", FVector{300.0f, 0.0f, 300.0f});
        ASSERT_FALSE(HasFailure());
        World->GameMode->GameState->GamePhase = uint8_t(EOrvaneGamePhase::SafeZones);
        for (FUdpPlayer* Player : {&A, &B})
        {
            UZorvHealthSet::Set(*Player->State->HealthSet, UZorvHealthSet::EAttribute::MaxHealth, 100.0f);
            UZorvHealthSet::Set(*Player->State->HealthSet, UZorvHealthSet::EAttribute::Health, 100.0f);
            UZorvHealthSet::Set(*Player->State->HealthSet, UZorvHealthSet::EAttribute::Shield, 0.0f);
        }
        ASSERT_TRUE(StepUntil(3000, [&] {
            return ChannelOf(*A.Connection, A.Pawn) && ChannelOf(*A.Connection, A.State) &&
                   ChannelOf(*B.Connection, B.Pawn) && ChannelOf(*B.Connection, B.State) &&
                   ChannelOf(*B.Connection, A.Pawn) && GuidOf(A.State->AbilitySystemComponent) != 0 &&
                   GuidOf(B.State->AbilitySystemComponent) != 0 && GuidOf(B.State->HealthSet) != 0;
        })) << "the players' channels never opened";
        B.Pawn->LastUnbasedLocationTime = World->TimeSeconds;
    }

    void Step() { StepTalking({A.Client.get(), B.Client.get()}, Tick); }
    template <typename FDone>
    bool StepUntil(int MaxSteps, FDone&& Done)
    {
        for (int Round = 0; Round < MaxSteps; ++Round)
        {
            if (Done()) return true;
            Step();
            if (HasFatalFailure()) return false;
        }
        return Done();
    }
    uint32_t GuidOf(const UObject* Object) const { return World->NetDriver->GuidCache.GetNetGUID(Object).Value; }

    // An inventory row of A's, held.
    AZorvWeapon& Hold(std::string_view Path, int32_t Count)
    {
        FZorvItemEntry Entry(World->Random);
        Entry.ItemDefinition = UAssetRegistry::GetOrCreate(Path);
        Entry.Count = Count;
        FZorvItemEntry& Row = A.Controller->WorldInventory->Inventory.Add(std::move(Entry));
        A.Pawn->EquipInventoryItem(Row);
        return *A.Pawn->CurrentWeapon.Get();
    }

    void SendBlock(FUdpPlayer& Sender, uint32_t ChIndex, const FClassNetCache& Chain, const FClientField& Field,
                   std::optional<uint32_t> SubObjectGuid, bool bReliable = true)
    {
        FClientBits Ref;
        if (SubObjectGuid) Ref.ObjectId(*SubObjectGuid);
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(Chain.GetMaxIndex()), SubObjectGuid ? &Ref : nullptr);
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Sender.Client->SendActorBunch(ChIndex, Bytes.data(), Bits.Num(), bReliable);
    }
    // "ServerTryActivateAbility" on A's component with that handle and key.
    void Activate(int32_t Handle, uint16_t Key)
    {
        const FClassNetCache& Asc = NativeClassNetCache::ZorvAbilitySystemLevel();
        FClientField Field{uint32_t(Asc.GetFromName("ServerTryActivateAbility")->FieldNetIndex), {}, {}};
        Field.Params.Bit(true).I32(Handle).Bit(true);
        Field.Params.Bit(true).Bit(true).Bit(false).Bit(false).U16(Key);
        SendBlock(A, *ChannelOf(*A.Connection, A.State), Asc, Field, GuidOf(A.State->AbilitySystemComponent));
    }
    // "Server_SpawnProjectile" on the instance of the held weapon's throw
    // ability: from A's feet, 60 degrees down towards +X.
    void Throw()
    {
        const AZorvWeapon& Weapon = *A.Pawn->CurrentWeapon.Get();
        const FGameplayAbilitySpec* Spec = A.State->AbilitySystemComponent->FindSpec(Weapon.PrimaryAbilitySpecHandle);
        ASSERT_NE(Spec, nullptr);
        ASSERT_EQ(Spec->Instances.size(), 1u) << "the throw ability has its replicated instance";
        UObject* Instance = Spec->Instances[0];
        ASSERT_TRUE(StepUntil(300, [&] { return GuidOf(Instance) != 0; })) << "the instance never reached A's client";
        const FClassNetCache& Chain = NativeClassNetCache::ForAbilityInstance(Instance->Class->Name.ToString());
        FClientField Field{uint32_t(Chain.GetFromName("Server_SpawnProjectile")->FieldNetIndex), {}, {}};
        const FVector& At = A.Pawn->Location;
        Field.Params.Bit(true).Vector(At.X, At.Y, At.Z);
        Field.Params.Bit(true).Rotator(uint16_t(65536 - 65536 / 6), std::nullopt, std::nullopt);
        SendBlock(A, *ChannelOf(*A.Connection, A.State), Chain, Field, GuidOf(Instance));
    }

    // What B's client decoded last of its health.
    std::optional<float> DecodedHealth() const
    {
        return DecodedHealthOn(*B.Client, *ChannelOf(*B.Connection, B.State),
                               World->NetDriver->GuidCache.GetNetGUID(B.State->HealthSet));
    }

    static bool Opened(const FScriptedClient& Client, uint32_t ChIndex)
    {
        for (const FScriptedClient::FChannelBunch& Bunch : Client.ChannelBunches)
            if (Bunch.ChIndex == ChIndex && Bunch.bOpen) return true;
        return false;
    }
    static bool Closed(const FScriptedClient& Client, uint32_t ChIndex, size_t From)
    {
        for (size_t Index = From; Index < Client.ChannelBunches.size(); ++Index)
            if (Client.ChannelBunches[Index].ChIndex == ChIndex && Client.ChannelBunches[Index].bClose) return true;
        return false;
    }

    // The keys of the skydive activations B's client read on its component.
    std::vector<FPredictionKey> SkydiveKeys() const
    {
        const FClassNetCache& Asc = NativeClassNetCache::ZorvAbilitySystemLevel();
        const uint32_t Index = uint32_t(Asc.GetFromName("ClientActivateAbilitySucceedWithEventData")->FieldNetIndex);
        std::vector<FPredictionKey> Keys;
        for (FSentRpcField& Field : SentRpcFieldsOn(*B.Client, *ChannelOf(*B.Connection, B.State), Asc))
        {
            if (Field.Index != Index || Field.SubObjectGuid != GuidOf(B.State->AbilitySystemComponent)) continue;
            FBitReader Params(std::span<uint8_t>(Field.Params), Field.ParamBits);
            EXPECT_TRUE(Params.ReadBit());
            int32_t Handle = 0;
            Params.Serialize(&Handle, 4);
            EXPECT_TRUE(Params.ReadBit());
            Keys.push_back(FPredictionKey::NetSerializeRead(Params));
        }
        return Keys;
    }

    // One ServerMoveNoBase of B's to Loc, taken before the next tick.
    void MoveB(const FVector& Loc)
    {
        SendMoveB(Loc);
        ASSERT_TRUE(StepUntil(300, [&] { return B.Pawn->LastGoodMoveTime2 >= Stamp; })) << "the move never arrived";
    }
    void SendMoveB(const FVector& Loc)
    {
        const FClassNetCache& Chain = PawnChainOf(*B.Pawn);
        Stamp += 0.0005f;
        FClientField Field{uint32_t(Chain.GetFromName("ServerMoveNoBase")->FieldNetIndex), {}, {}};
        Field.Params.Bit(true).F32(Stamp);
        Field.Params.Bit(true).Quantized(3, 24, 0, 0, 0);
        Field.Params.Bit(true).Quantized(26, 30, int32_t(std::lround(Loc.X * 100.0f)),
                                         int32_t(std::lround(Loc.Y * 100.0f)), int32_t(std::lround(Loc.Z * 100.0f)));
        Field.Params.Bit(true).U8(0);
        Field.Params.Bit(true).U8(0);
        Field.Params.Bit(true).U32(0);
        Field.Params.Bit(true).U8(APawn::MoveWalking);
        SendBlock(B, *ChannelOf(*B.Connection, B.Pawn), Chain, Field, std::nullopt, false);
    }

    FUdpPlayer A;
    FUdpPlayer B;
    float Stamp = 0.0f;
};

TEST_F(ThrownSpecialsOverUdp, AThrownChargeGoesOffOnTheDetonatorAndARiftThrowsBothPlayersIntoTheSky)
{
    // ---- A throws its one charge at the floor ---------------------------------------------
    AZorvWeapon& Detonator = Hold(C4Path, 1);
    auto& Charges = ZorvC4System::StateOf(*World).Charges;
    Throw();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(StepUntil(300, [&] { return !Charges.empty(); })) << A.Connection->RpcStats.ToString();
    AZorvC4* Charge = Charges[0].Get();
    ASSERT_NE(Charge, nullptr);
    ASSERT_TRUE(StepUntil(600, [&] {
        const auto OnA = ChannelOf(*A.Connection, Charge);
        const auto OnB = ChannelOf(*B.Connection, Charge);
        return Charge->Impact_Loc && OnA && OnB && Opened(*A.Client, *OnA) && Opened(*B.Client, *OnB);
    })) << "the charge never stuck and opened on both clients";
    const uint32_t ChargeOnB = *ChannelOf(*B.Connection, Charge);
    ASSERT_NE(A.Controller->WorldInventory->Inventory.Items.size(), 0u);

    // The empty detonator throws nothing: no channel opens on A for an actor
    // made after the throw. Channels of actors already there may still open
    // (a loaded machine can stretch the join's own openings this far).
    ASSERT_EQ(A.Pawn->CurrentWeapon.Get(), &Detonator);
    std::set<const UObject*> BeforeThrow;
    for (const ULevel* Level : World->Levels)
        for (const AActor* Actor : Level->Actors) BeforeThrow.insert(Actor);
    const size_t ABunches = A.Client->ChannelBunches.size();
    Throw();
    ASSERT_FALSE(HasFatalFailure());
    for (int Round = 0; Round < 30; ++Round) Step();
    EXPECT_EQ(Charges.size(), 1u) << "the empty detonator spawned a charge";
    for (size_t Index = ABunches; Index < A.Client->ChannelBunches.size(); ++Index)
    {
        const FScriptedClient::FChannelBunch& Bunch = A.Client->ChannelBunches[Index];
        if (!Bunch.bOpen) continue;
        const UObject* Opened = nullptr;
        for (const auto& [Object, Channel] : A.Connection->ActorChannels)
            if (Channel != nullptr && uint32_t(Channel->ChIndex) == Bunch.ChIndex) Opened = Object.Get();
        EXPECT_TRUE(Opened != nullptr && BeforeThrow.contains(Opened))
            << "channel " << Bunch.ChIndex << " opened after the empty throw for "
            << (Opened != nullptr ? typeid(*Opened).name() : "an actor gone since");
    }

    // ---- The detonator ----------------------------------------------------------------------
    const std::optional<float> HealthBefore = DecodedHealth();
    Activate(Detonator.SecondaryAbilitySpecHandle, 21);
    ASSERT_TRUE(StepUntil(300, [&] { return Charge->bScheduled; })) << A.Connection->RpcStats.ToString();
    const float PressedAt = World->TimeSeconds;
    EXPECT_FLOAT_EQ(Charge->DetonateAt, PressedAt + 0.324f);
    ASSERT_TRUE(StepUntil(300, [&] { return Charge->bExploded; }));
    const float ExplodedAt = World->TimeSeconds;
    EXPECT_GE(ExplodedAt, PressedAt + 0.324f);
    EXPECT_LT(ExplodedAt, PressedAt + 0.324f + Tick + 1e-4f) << "in the first tick at or after its time";
    EXPECT_LT(B.State->HealthSet->Health, 100.0f) << "B stands within the blast";

    const FClassNetCache& Asc = NativeClassNetCache::ZorvAbilitySystemLevel();
    const uint32_t CueIndex = uint32_t(Asc.GetFromName("NetMulticast_InvokeGameplayCueExecuted_WithParams")->FieldNetIndex);
    const uint32_t ChargeAsc = GuidOf(Charge->AbilitySystem);
    ASSERT_NE(ChargeAsc, 0u);
    const auto ExplosionCues = [&] {
        std::vector<int32_t> Tags;
        for (FSentRpcField& Field : SentRpcFieldsOn(*B.Client, ChargeOnB, Asc))
        {
            if (Field.Index != CueIndex || Field.SubObjectGuid != ChargeAsc) continue;
            FBitReader Params(std::span<uint8_t>(Field.Params), Field.ParamBits);
            EXPECT_TRUE(Params.ReadBit()) << "the cue tag";
            Tags.push_back(int32_t(Params.ReadInt(uint32_t(1) << FGameplayTypes::TagNetIndexBits())));
        }
        return Tags;
    };
    const size_t BunchesAtExplosion = B.Client->ChannelBunches.size();
    ASSERT_TRUE(StepUntil(100, [&] {
        const std::optional<float> Health = DecodedHealth();
        return Health && (!HealthBefore || *Health < *HealthBefore) && *Health < 100.0f && !ExplosionCues().empty();
    })) << "B's client never decoded its lower health and the explosion cue";
    EXPECT_EQ(ExplosionCues(), std::vector<int32_t>{ZorvGameplayTags::IndexOrWarn("GameplayCue.InstantDeath.PlayEffects")});
    EXPECT_FLOAT_EQ(*DecodedHealth(), B.State->HealthSet->Health);

    ASSERT_TRUE(StepUntil(300, [&] { return Closed(*B.Client, ChargeOnB, BunchesAtExplosion); }))
        << "the charge's channel never closed on B's client";
    EXPECT_GE(World->TimeSeconds, ExplodedAt + 0.5f - 1e-4f);
    EXPECT_LT(World->TimeSeconds, ExplodedAt + 0.5f + 0.1f);

    // ---- A uses a rift item -----------------------------------------------------------------
    ASSERT_TRUE(StepUntil(100, [&] { return A.Pawn->CurrentWeapon.Get() == nullptr; }))
        << "the empty detonator is taken away half a second after its press";
    AZorvWeapon& Rift = Hold(RiftItemPath, 1);
    const FVector Feet = A.Pawn->Location;
    Activate(Rift.PrimaryAbilitySpecHandle, 22);
    auto& Rifts = ZorvRiftSystem::StateOf(*World);
    ASSERT_TRUE(StepUntil(300, [&] { return !Rifts.Pending.empty(); })) << A.Connection->RpcStats.ToString();
    const float UsedAt = World->TimeSeconds;
    ASSERT_TRUE(StepUntil(300, [&] { return A.Pawn->Location.Z > Feet.Z + 10000.0f; })) << "A was never thrown";
    EXPECT_GE(World->TimeSeconds, UsedAt + 0.6f - 1e-4f);
    EXPECT_FLOAT_EQ(A.Pawn->Location.Z, Feet.Z + 20000.0f) << "thrown in the tick the rift opened";
    EXPECT_EQ(Rifts.NextPredictionKey, 12289);

    // B walks into the rift's cylinder with its own moves until the rift
    // throws it. A move is taken at the end of the tick it arrives in and
    // the rift looks at the next one, so the move after the one that
    // stepped inside is already answered with the throw.
    const int32_t Adjust = RpcFieldIndex(*B.Pawn, "ClientAdjustPosition");
    const auto Adjusts = [&] { return CountRpcs(RpcFramesOn(*B.Client, *B.Connection, *B.Pawn), Adjust); };
    const size_t AdjustsBefore = Adjusts();
    float Entered = 0.0f;
    for (float X = B.Pawn->Location.X - 8.0f; X >= Feet.X && !HasFatalFailure(); X -= 8.0f)
    {
        MoveB(FVector{X, Feet.Y, Feet.Z});
        Entered = X;
        if (B.Pawn->Location.Z > Feet.Z + 10000.0f) break;
    }
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GT(B.Pawn->Location.Z, Feet.Z + 10000.0f) << "B was never thrown";
    EXPECT_LE(Entered - Feet.X, 136.0f) << "thrown only once inside the rift's radius";
    EXPECT_GT(Entered - Feet.X, 136.0f - 2 * 8.0f) << "thrown in the tick after it stepped inside";
    const FVector Sky{B.Pawn->Location};
    EXPECT_FLOAT_EQ(Sky.Z, Feet.Z + 20000.0f);

    // The reply to B's next move puts it there, falling.
    if (B.Pawn->bMovementModeCorrectionPending) SendMoveB(Sky);
    ASSERT_TRUE(StepUntil(300, [&] { return Adjusts() > AdjustsBefore; })) << "no correction reached B's client";
    for (int Round = 0; Round < 10; ++Round) Step();
    std::vector<std::pair<FVector, uint8_t>> Corrections;
    for (FRpcFrame& Each : RpcFramesOn(*B.Client, *B.Connection, *B.Pawn))
    {
        if (int32_t(Each.FieldIndex) != Adjust) continue;
        FBitReader Parameters = Each.ParameterReader();
        EXPECT_TRUE(Parameters.ReadBit());
        ReadRpcFloat(Parameters); // TimeStamp
        EXPECT_TRUE(Parameters.ReadBit()) << "the new location";
        const FVector Location = FVector::NetSerializeRead(Parameters);
        EXPECT_TRUE(Parameters.ReadBit());
        FVector::NetSerializeRead(Parameters); // the velocity
        for (int Flag = 0; Flag < 4; ++Flag) Parameters.ReadBit();
        EXPECT_TRUE(Parameters.ReadBit());
        uint8_t Mode = 0xFF;
        Parameters.Serialize(&Mode, 1);
        EXPECT_FALSE(Parameters.IsError);
        Corrections.emplace_back(Location, Mode);
    }
    // One correction: the moves B sent from the floor before it learnt of
    // the throw are refused without taking its place or its falling.
    ASSERT_EQ(Corrections.size(), AdjustsBefore + 1);
    const auto& [NewLoc, Mode] = Corrections.back();
    EXPECT_EQ(Mode, APawn::MoveFalling);
    EXPECT_NEAR(NewLoc.Z, Feet.Z + 20000.0f, 1.0f);
    EXPECT_NEAR(NewLoc.X, Sky.X, 1.0f);

    ASSERT_TRUE(StepUntil(100, [&] { return !SkydiveKeys().empty(); })) << "B's client never got the skydive";
    const std::vector<FPredictionKey> Keys = SkydiveKeys();
    ASSERT_EQ(Keys.size(), 1u);
    EXPECT_EQ(Keys[0].Current, 12289);
    EXPECT_TRUE(Keys[0].ServerInitiated);
    EXPECT_EQ(A.Client->Unreadable, 0);
    EXPECT_EQ(B.Client->Unreadable, 0);
}

} // namespace ThrownSpecialsOverUdpCases
