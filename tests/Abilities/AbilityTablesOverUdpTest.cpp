// Two scripted clients joined over loopback UDP: a user's client activates
// the ability of what it holds, as a game client does, and the onlooker's
// client is shown the montage the ability montage table gives that ability
// (a rifle's shot; a stick of dynamite's cook and, once its target data
// comes, its throw). The cook's effect mirrors the cues the effect cue table
// gives it, which reach the onlooker's client on the user's ability
// component; the user's own client is sent the effect itself.

#include "../Channels/Actor/AbilitySystemBlockReader.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/JoinedBunches.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Abilities/AbilityMontages.h"
#include "Abilities/GameplayEffectCues.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/AssetRegistry.h"
#include "Data/GameplayTags.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Game/Items/ZorvWeapon.h"
#include "Net/NetGuidCache.h"
#include "Replication/NativeClassNetCache.h"
#include "Replication/NativeRepLayouts.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

constexpr std::string_view Rifle = "/Game/Orvane/Items/Weapons/WID_Assault_Auto_Common.WID_Assault_Auto_Common";
constexpr std::string_view RifleFire = "GA_Orvane_Ranged_Fire_Auto";
constexpr std::string_view Dynamite = "/Game/Orvane/Items/Consumables/TNT/Orvane_TNT.Orvane_TNT";
constexpr std::string_view DynamiteThrow = "GA_Orvane_TNT_WithTrajectory";
constexpr std::string_view CookEffect = "GE_Orvane_TNT_Cook";

class AbilityTablesOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override
    {
        // Floor loot and llamas stay out: their channels would only delay
        // the ones these tests read.
        Listen({{"NET_CONNECTION_TIMEOUT", "60"}, {"FLOOR_LOOT_ENABLED", "0"}, {"LLAMAS_ENABLED", "0"}});
        JoinPlayer(User, "User", FVector{0.0f, 0.0f, 200.0f});
        JoinPlayer(Onlooker, "Onlooker", FVector{300.0f, 0.0f, 200.0f});
        ASSERT_FALSE(HasFailure());
        ASSERT_NE(User.State->AbilitySystemComponent, nullptr);
    }

    void Step() { StepTalking({User.Client.get(), Onlooker.Client.get()}); }

    template <typename FDone>
    bool StepUntil(int MaxSteps, FDone&& Done)
    {
        for (int Round = 0; Round < MaxSteps; ++Round)
        {
            if (Done()) return true;
            Step();
            if (HasFailure()) return false;
        }
        return Done();
    }

    uint32_t GuidOf(const UObject* Object) const { return World->NetDriver->GuidCache.GetNetGUID(Object).Value; }

    // The user holds Item; the channels the use is told through are open.
    // The handle the item's ability was granted under.
    int32_t Hold(std::string_view Item)
    {
        FZorvItemEntry Held;
        Held.ItemDefinition = UAssetRegistry::GetOrCreate(Item);
        Held.Count = 3;
        Held.LoadedAmmo = 30;
        User.Pawn->EquipInventoryItem(Held);
        const AZorvWeapon* Weapon = User.Pawn->CurrentWeapon.Get();
        EXPECT_NE(Weapon, nullptr) << Item;
        if (Weapon == nullptr) return -1;
        EXPECT_TRUE(StepUntil(3000, [&] {
            return ChannelOf(*User.Connection, User.State) && ChannelOf(*Onlooker.Connection, User.State) &&
                   ChannelOf(*Onlooker.Connection, User.Pawn) && GuidOf(User.State->AbilitySystemComponent) != 0;
        })) << "the channels the use is told through";
        for (int Round = 0; Round < 20; ++Round) Step();
        return Weapon->PrimaryAbilitySpecHandle;
    }

    void SendToAbilitySystem(const FClientField& Field)
    {
        const FClassNetCache& Chain = NativeClassNetCache::ZorvAbilitySystemLevel();
        FClientBits Ref;
        Ref.ObjectId(GuidOf(User.State->AbilitySystemComponent));
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(Chain.GetMaxIndex()), &Ref);
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        User.Client->SendActorBunch(*ChannelOf(*User.Connection, User.State), Bytes.data(), Bits.Num(), true);
    }

    // ServerTryActivateAbility: the handle, InputPressed and a client key.
    void Activate(int32_t Handle, uint16_t Key)
    {
        const FClassNetCache& Chain = NativeClassNetCache::ZorvAbilitySystemLevel();
        FClientField Field{uint32_t(Chain.GetFromName("ServerTryActivateAbility")->FieldNetIndex), {}, {}};
        Field.Params.Bit(true).I32(Handle).Bit(true);
        Field.Params.Bit(true).Bit(true).Bit(false).Bit(false).U16(Key);
        SendToAbilitySystem(Field);
    }

    // ServerSetReplicatedTargetData with no target: the release of what was
    // wound up.
    void ReportTargetData(int32_t Handle)
    {
        const FClassNetCache& Chain = NativeClassNetCache::ZorvAbilitySystemLevel();
        FClientField Field{uint32_t(Chain.GetFromName("ServerSetReplicatedTargetData")->FieldNetIndex), {}, {}};
        Field.Params.Bit(true).I32(Handle);
        Field.Params.Bit(true).Bit(false).Bit(false);
        Field.Params.Bit(true).U8(0).U8(0);
        SendToAbilitySystem(Field);
    }

    // What the onlooker's client decoded last of a property of the user's pawn.
    std::optional<RepTest::FDecodedValue> OnlookerSawOfPawn(std::string_view Property) const
    {
        std::optional<RepTest::FDecodedValue> Last;
        const std::optional<uint32_t> Channel = ChannelOf(*Onlooker.Connection, User.Pawn);
        if (!Channel) return Last;
        bool bOpening = true;
        for (const FJoinedChannelBunch& Bunch : JoinedBunchesOn(*Channel, Onlooker.Client->ChannelBunches))
        {
            if (std::exchange(bOpening, false)) continue;
            FAbilityBlockRead Read;
            try
            {
                // A bunch that opens with a sub-object's block reads wrong with
                // the pawn's layout: it holds no pawn property.
                Read = ReadAbilityBlock(Bunch.Bytes, Bunch.NumBits, NativeRepLayouts::Get(User.Pawn));
            }
            catch (const std::exception&)
            {
                continue;
            }
            if (!Read.bIsActor || !Read.bHasRepLayout) continue;
            if (const RepTest::FDecodedCommand* Command = FindDecodedCommand(Read, Property)) Last = Command->Value;
        }
        return Last;
    }

    // Whether the onlooker's client was last shown Montage on the user's
    // pawn, blended in over Blend seconds.
    bool OnlookerShown(std::string_view Montage, float Blend) const
    {
        const auto Shown = OnlookerSawOfPawn("RepAnimMontageInfo.AnimMontage");
        const auto Blended = OnlookerSawOfPawn("RepAnimMontageInfo.BlendTime");
        return Shown && Shown->Guid == GuidOf(UAssetRegistry::GetOrCreate(Montage)) && Blended &&
               Blended->Float == Blend;
    }

    // The array deltas Viewer's client received of the user's ability
    // component, on its channel of the user's player state.
    std::vector<FAbilityArrayRead> ArraysSeenBy(const FUdpPlayer& Viewer, std::string_view Name) const
    {
        std::vector<FAbilityArrayRead> Out;
        const std::optional<uint32_t> Channel = ChannelOf(*Viewer.Connection, User.State);
        if (!Channel) return Out;
        const FNetworkGUID Component = World->NetDriver->GuidCache.GetNetGUID(User.State->AbilitySystemComponent);
        const FRepLayout& Layout = *NativeRepLayouts::Find("AbilitySystemComponent");
        bool bOpening = true;
        for (const FJoinedChannelBunch& Bunch : JoinedBunchesOn(*Channel, Viewer.Client->ChannelBunches))
        {
            if (std::exchange(bOpening, false)) continue;
            FAbilityBlockRead Read;
            try
            {
                Read = ReadAbilityBlock(Bunch.Bytes, Bunch.NumBits, Layout, Component);
            }
            catch (const std::exception&)
            {
                // The component's RPCs (the activation's answer) are no
                // property block.
                continue;
            }
            if (Read.bIsActor || Read.Guid != Component) continue;
            EXPECT_FALSE(Read.bReadError);
            for (const FAbilityArrayRead& Array : Read.Arrays)
                if (Array.Name == Name) Out.push_back(Array);
        }
        return Out;
    }

    FUdpPlayer User;
    FUdpPlayer Onlooker;
};

// The net index of the first changed cue of a cue delta, in its
// delta-struct form: the leading bit, handle 1 and the tag.
std::optional<uint32_t> FirstCueTag(const FAbilityArrayRead& Cues)
{
    if (!Cues.bDeltaStruct || Cues.NumChanged == 0) return std::nullopt;
    std::vector<uint8_t> Bytes = Cues.FirstItemBytes;
    FBitReader Reader(std::span<uint8_t>(Bytes), Cues.FirstItemBits);
    Reader.ReadBit();
    uint32_t Handle = 0;
    Reader.SerializeIntPacked(Handle);
    uint32_t Tag = 0;
    Reader.SerializeInt(Tag, 1u << 14);
    if (Handle != 1 || Reader.IsError) return std::nullopt;
    return Tag;
}

TEST_F(AbilityTablesOverUdp, AnOnlookerIsShownTheMontageOfAnotherPlayersRifleFire)
{
    const int32_t Fire = Hold(Rifle);
    ASSERT_FALSE(HasFailure());
    const FGameplayAbilitySpec* Spec = User.State->AbilitySystemComponent->FindSpec(Fire);
    ASSERT_NE(Spec, nullptr);
    ASSERT_NE(Spec->Ability, nullptr);
    EXPECT_EQ(Spec->Ability->Name.ToString(), "Default__" + std::string(RifleFire) + "_C");
    const ZorvAbilityMontages::FMontages Montages = ZorvAbilityMontages::ForName(RifleFire);
    ASSERT_FALSE(Montages.empty()) << RifleFire << " has no row of the montage table";
    const std::optional<std::string_view> Shot = ZorvAbilityMontages::OnActivate(Montages);
    ASSERT_TRUE(Shot);
    ASSERT_FALSE(ZorvAbilityMontages::IsWindup(*Shot));
    EXPECT_EQ(User.Pawn->RepAnimMontageInfo.AnimMontage, nullptr) << "nothing played before the shot";

    Activate(Fire, 7);
    EXPECT_TRUE(StepUntil(1000, [&] { return OnlookerShown(*Shot, 0.1f); }))
        << "the onlooker was never shown " << *Shot << "; " << User.Connection->RpcStats.ToString();
    EXPECT_EQ(User.Pawn->PendingReleaseHandle, Fire);
    EXPECT_FALSE(User.Pawn->PendingReleaseMontage) << "a shot has nothing to release";
    for (const FUdpPlayer* Player : {&User, &Onlooker}) EXPECT_EQ(Player->Client->Unreadable, 0);
}

TEST_F(AbilityTablesOverUdp, AnOnlookerIsShownACookedStickOfDynamiteThenItsThrow)
{
    const int32_t Throw = Hold(Dynamite);
    ASSERT_FALSE(HasFailure());
    const FGameplayAbilitySpec* Spec = User.State->AbilitySystemComponent->FindSpec(Throw);
    ASSERT_NE(Spec, nullptr);
    ASSERT_NE(Spec->Ability, nullptr);
    EXPECT_EQ(Spec->Ability->Name.ToString(), "Default__" + std::string(DynamiteThrow) + "_C");
    const ZorvAbilityMontages::FMontages Montages = ZorvAbilityMontages::ForName(DynamiteThrow);
    const std::optional<std::string_view> Cook = ZorvAbilityMontages::OnActivate(Montages);
    const std::optional<std::string_view> Release = ZorvAbilityMontages::OnRelease(Montages);
    ASSERT_TRUE(Cook && Release) << DynamiteThrow << " has no wound-up row of the montage table";
    ASSERT_TRUE(ZorvAbilityMontages::IsWindup(*Cook));

    Activate(Throw, 9);
    EXPECT_TRUE(StepUntil(1000, [&] { return OnlookerShown(*Cook, 0.15f); }))
        << "the onlooker was never shown the cook " << *Cook;
    ReportTargetData(Throw);
    EXPECT_TRUE(StepUntil(1000, [&] { return OnlookerShown(*Release, 0.05f); }))
        << "the onlooker was never shown the throw " << *Release;
    EXPECT_EQ(User.Pawn->PendingReleaseHandle, -1);
    for (const FUdpPlayer* Player : {&User, &Onlooker}) EXPECT_EQ(Player->Client->Unreadable, 0);
}

TEST_F(AbilityTablesOverUdp, TheCookEffectsCuesReachTheOnlookerAndTheEffectItsUser)
{
    const std::span<const std::string_view> Row = ZorvGameplayEffectCues::RowFor(CookEffect);
    ASSERT_FALSE(Row.empty()) << CookEffect << " has no row of the effect cue table";
    const std::optional<int32_t> FirstTag = ZorvGameplayTags::IndexOf(Row.front());
    ASSERT_TRUE(FirstTag) << Row.front();
    const int32_t Throw = Hold(Dynamite);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(ArraysSeenBy(Onlooker, "ActiveGameplayCues").empty()) << "no cue before the cook";

    Activate(Throw, 11);
    UZorvAbilitySystemComponent& Component = *User.State->AbilitySystemComponent;
    ASSERT_TRUE(StepUntil(1000, [&] {
        return !ArraysSeenBy(Onlooker, "ActiveGameplayCues").empty() &&
               !ArraysSeenBy(User, "ActiveGameplayEffects").empty();
    })) << "neither the cues nor the effect came";

    // The server holds the effect and a cue mirrored from it per tag of
    // its row, in row order, beside the cook's own free cue.
    const auto Effect = std::find_if(Component.ActiveGameplayEffects.Items.begin(),
                                     Component.ActiveGameplayEffects.Items.end(), [](const FActiveGameplayEffect& Each) {
                                         return Each.Spec.Def != nullptr &&
                                                Each.Spec.Def->Name.ToString() == "Default__" + std::string(CookEffect) + "_C";
                                     });
    ASSERT_NE(Effect, Component.ActiveGameplayEffects.Items.end());
    std::vector<std::string> Mirrored;
    for (const FActiveGameplayCue& Cue : Component.ActiveGameplayCues.Items)
        if (Cue.SourceEffect == Effect->ReplicationId) Mirrored.push_back(Cue.CueTag);
    EXPECT_EQ(Mirrored, std::vector<std::string>(Row.begin(), Row.end()));

    // The onlooker is sent the mirrored cues, the first of them first, and
    // the free one; the user learns them from its effect and gets the free
    // cue alone.
    const std::vector<FAbilityArrayRead> Seen = ArraysSeenBy(Onlooker, "ActiveGameplayCues");
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0].NumChanged, Row.size() + 1);
    EXPECT_EQ(FirstCueTag(Seen[0]), std::optional<uint32_t>(uint32_t(*FirstTag)));
    const std::vector<FAbilityArrayRead> Effects = ArraysSeenBy(User, "ActiveGameplayEffects");
    ASSERT_FALSE(Effects.empty());
    EXPECT_EQ(Effects.back().FirstChangedId, Effect->ReplicationId);
    const std::vector<FAbilityArrayRead> Own = ArraysSeenBy(User, "ActiveGameplayCues");
    ASSERT_FALSE(Own.empty());
    EXPECT_EQ(Own[0].NumChanged, 1u) << "the mirrored cues come with the effect";
    EXPECT_TRUE(ArraysSeenBy(Onlooker, "ActiveGameplayEffects").empty()) << "the effects are the user's own";
    for (const FUdpPlayer* Player : {&User, &Onlooker}) EXPECT_EQ(Player->Client->Unreadable, 0);
}

} // namespace
