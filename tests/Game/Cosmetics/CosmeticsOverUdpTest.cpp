// A scripted client over loopback UDP logs in with its unique id to a world
// whose locker provider dresses it: an outfit with a style sent as a variant
// channel, a back item with a parts style, a pickaxe and a glider. It reads
// its hero type, part slots and their mask on its player state's channel and
// the pawn's loadout and variant channels on the pawn's. Then it emotes: a
// dance is confirmed with the server's key 1, and the pawn's emote reaches it
// and a second client beside it, with the montage for that onlooker; an
// emoji's cue follows 0.65 s later, a spray at a wall opens the decal's
// channel, and a path without "." changes nothing. Each client, from an
// address of its own, has a budget of its own for emote paths no table
// knows: one spending it on junk leaves the other free to dance, and one
// that reconnects again and again spends no more than that one budget, so
// the process's pool keeps room for a later player's dance.

#include "../../Channels/Actor/AbilitySystemBlockReader.h"
#include "../../Channels/Actor/ActorChannelTestKit.h"
#include "TestKit/BuildingSupportTestKit.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/JoinedBunches.h"
#include "TestKit/SentRpcFields.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Abilities/PredictionKey.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/AssetRegistry.h"
#include "Data/CosmeticLoadoutRows.h"
#include "Game/Cosmetics/CosmeticLoadout.h"
#include "Game/Cosmetics/LockerSelection.h"
#include "Game/Cosmetics/SpraySystem.h"
#include "Game/Cosmetics/ZorvSprayDecalInstance.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Replication/NativeClassNetCache.h"
#include "Replication/NativeRepLayouts.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace CosmeticsOverUdpTests
{

using L = ZorvCosmeticLoadout;

constexpr const char* Dance = "/Game/Orvane/Items/Cosmetics/Dances/EID_Hop.EID_Hop";
constexpr const char* Emoji = "/Game/Orvane/Items/Cosmetics/Emoji/Emoji_Angry.Emoji_Angry";
constexpr const char* Spray = "/Game/Orvane/Items/Cosmetics/Sprays/SPID_Badge.SPID_Badge";

// A back item whose style puts a part in its own slot 3.
std::optional<std::pair<std::string, FLockerStyle>> BackItemWithPartsStyle()
{
    for (const FCosmeticStyleChannelRowText& Row : CosmeticLoadoutRowData::StyleChannels())
    {
        if (L::Backpacks().Find(Row.ItemId) == nullptr || Row.Channel != "Parts") continue;
        for (const L::FStyleChannel& Channel : *L::Styles().Find(Row.ItemId))
            for (const L::FStyleOption& Option : *Channel.Options)
                if ((*Option.Parts)[3]) return std::pair{std::string(Row.ItemId), FLockerStyle{*Channel.Channel, *Option.Tag}};
    }
    return std::nullopt;
}

class CosmeticsOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override
    {
        Listen({{"NET_CONNECTION_TIMEOUT", "60"}, {"FORAGED_ITEMS", "0"}, {"LLAMAS_ENABLED", "0"}});
        const auto Back = BackItemWithPartsStyle();
        ASSERT_TRUE(Back.has_value());
        BackItem = Back->first;
        FLockerSelection Locker;
        Locker.CharacterId = "AthenaCharacter:CID_Orvane_Scout";
        Locker.BackpackId = BackItem;
        Locker.PickaxeId = "Pickaxe_Orvane_Hatchet";
        Locker.GliderId = "Glider_Orvane_Kite";
        Locker.CharacterStyles = {{"Parts", "Dusk"}};
        Locker.BackpackStyles = {Back->second};
        World->LockerProvider = [this, Locker](std::string_view Account) -> std::optional<FLockerSelection> {
            Asked.emplace_back(Account);
            return Locker;
        };
        Client = std::make_unique<FScriptedClient>(World->NetDriver->GetLocalAddr());
        Connection = JoinOverUdp(*Client, "Foo?Name=Dresser", "Dresser", FScriptedClient::FLoginId{"QTL", "acc-udp"});
        ASSERT_NE(Connection, nullptr);
        Controller = Connection->PlayerController.Get();
        Controller->bClientPawnLoaded = true;
        ASSERT_NE(Controller->Pawn.Get(), nullptr);
        // A second player beside the first, from an address of its own: the
        // onlooker that sees its montage.
        const FVector Beside{Controller->Pawn->Location.X - 300.0f, Controller->Pawn->Location.Y,
                             Controller->Pawn->Location.Z};
        JoinPlayer(Onlooker, "Onlooker", Beside, "Foo", std::nullopt, FIpEndpoint::V4(127, 0, 0, 2, 0));
        ASSERT_TRUE(StepUntil(300, [&] {
            return ChannelOf(*Controller) && ChannelOf(*Controller->PlayerState) && ChannelOf(*Controller->Pawn) &&
                   ChannelOf(*Controller->Pawn, *Onlooker.Connection);
        }));
        for (int Round = 0; Round < 5; ++Round) StepTalking({Client.get(), Onlooker.Client.get()});
    }

    template <typename FDone>
    bool StepUntil(int MaxSteps, FDone&& Done)
    {
        for (int Round = 0; Round < MaxSteps; ++Round)
        {
            if (Onlooker.Client) StepTalking({Client.get(), Onlooker.Client.get()});
            else TickTalking(*Client, 1);
            if (Done()) return true;
        }
        return false;
    }
    std::optional<uint32_t> ChannelOf(const AActor& Actor) const { return ChannelOf(Actor, *Connection); }
    static std::optional<uint32_t> ChannelOf(const AActor& Actor, const UNetConnection& On)
    {
        const auto Found = On.ActorChannels.find(TWeakObjectPtr<UObject>(const_cast<AActor*>(&Actor)));
        if (Found == On.ActorChannels.end() || Found->second == nullptr) return std::nullopt;
        return uint32_t(Found->second->ChIndex);
    }
    static bool ClientOpened(const FScriptedClient& Of, uint32_t ChIndex)
    {
        for (const FScriptedClient::FChannelBunch& Bunch : Of.ChannelBunches)
            if (Bunch.ChIndex == ChIndex && Bunch.bOpen) return true;
        return false;
    }
    uint32_t GuidOf(const UObject* Object) const
    {
        return World->NetDriver->GuidCache.GetNetGUID(const_cast<UObject*>(Object)).Value;
    }
    // The actor's properties as its channel's opening bunch gave them.
    FOpeningRead Opening(const AActor& Actor) const
    {
        for (const FJoinedChannelBunch& Bunch : JoinedBunchesOn(*ChannelOf(Actor), Client->ChannelBunches))
            return ReadOpeningBunch(Bunch.Bytes, Bunch.NumBits, false, NativeRepLayouts::Get(&Actor));
        return {};
    }
    // The last value of a property of the first player's pawn that a
    // client decoded from the pawn's updates after its opening.
    std::optional<RepTest::FDecodedValue> LastPawnValue(const FScriptedClient& Of, const UNetConnection& On,
                                                        std::string_view Name) const
    {
        return LastPawnValue(Of, On, *Controller->Pawn, Name);
    }
    // The same for any player's pawn.
    static std::optional<RepTest::FDecodedValue> LastPawnValue(const FScriptedClient& Of, const UNetConnection& On,
                                                               const APawn& Pawn, std::string_view Name)
    {
        std::optional<RepTest::FDecodedValue> Last;
        bool bOpening = true;
        for (const FJoinedChannelBunch& Bunch : JoinedBunchesOn(*ChannelOf(Pawn, On), Of.ChannelBunches))
        {
            if (std::exchange(bOpening, false)) continue;
            FAbilityBlockRead Read;
            try
            {
                Read = ReadAbilityBlock(Bunch.Bytes, Bunch.NumBits, NativeRepLayouts::Get(&Pawn));
            }
            catch (const std::exception&)
            {
                continue;
            }
            if (!Read.bIsActor || !Read.bHasRepLayout) continue;
            if (const RepTest::FDecodedCommand* Command = FindDecodedCommand(Read, Name)) Last = Command->Value;
        }
        return Last;
    }
    // The keys of every ClientActivateAbilitySucceed the client read for its
    // ability component.
    std::vector<FPredictionKey> ActivationKeys() const { return ActivationKeysOf(*Client, *Connection, *Controller); }
    std::vector<FPredictionKey> ActivationKeysOf(const FScriptedClient& Of, const UNetConnection& On,
                                                 const APlayerController& Player) const
    {
        return ActivationKeysOn(Of, *ChannelOf(*Player.PlayerState, On), GuidOf(Player.PlayerState->AbilitySystemComponent));
    }
    size_t EmojiCues(const FScriptedClient& Of, const UNetConnection& On) const
    {
        const APawn& Pawn = *Controller->Pawn;
        const FClassNetCache& Chain = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Pawn));
        const uint32_t Cue = uint32_t(Chain.GetFromName("NetMulticast_InvokeGameplayCueExecuted_WithParams")->FieldNetIndex);
        return CountSentRpcFields(Of, *ChannelOf(Pawn, On), Chain, Cue);
    }
    void Emote(std::string_view Path) { EmoteAs(*Client, *Connection, *Controller, Path); }
    // The emote request of any player's client, on its controller's channel.
    static void EmoteAs(FScriptedClient& Of, const UNetConnection& On, const APlayerController& Player,
                        std::string_view Path)
    {
        const FClassNetCache& Chain = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Player));
        FClientBits Params;
        Params.Bit(true).ObjectPath(Path);
        FClientField Field{uint32_t(Chain.GetFromName("ServerPlayEmoteItem")->FieldNetIndex), Params, {}};
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(Chain.GetMaxIndex()), nullptr);
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Of.SendActorBunch(*ChannelOf(Player, On), Bytes.data(), Bits.Num(), true);
    }

    std::string BackItem;
    std::vector<std::string> Asked;
    FUdpPlayer Onlooker;
    std::unique_ptr<FScriptedClient> Client;
    UNetConnection* Connection = nullptr;
    APlayerController* Controller = nullptr;
};

TEST_F(CosmeticsOverUdp, TheLockerDressesTheJoinerAndItsEmotesReachIt)
{
    EXPECT_EQ(Asked, (std::vector<std::string>{"acc-udp"}));
    const APlayerState& State = *Controller->PlayerState;
    const APawn& Pawn = *Controller->Pawn;

    // The player state as the client got it.
    const FOpeningRead StateRead = Opening(State);
    EXPECT_FALSE(StateRead.bReadError);
    ASSERT_NE(State.HeroType, nullptr);
    EXPECT_EQ(State.HeroType->Name.ToString(), "HID_Scout");
    ASSERT_NE(FindDecoded(StateRead.Properties, "HeroType"), nullptr);
    EXPECT_EQ(FindDecoded(StateRead.Properties, "HeroType")->Value.Guid, GuidOf(State.HeroType));
    const L::FBackpack* BackRow = L::Backpacks().Find(BackItem);
    ASSERT_NE(BackRow, nullptr);
    ASSERT_NE(State.CharacterData.Parts[3], nullptr);
    EXPECT_NE(UAssetRegistry::PathOf(State.CharacterData.Parts[3]), BackRow->PartPath) << "the style's part, not the row's";
    uint8_t Mask = 0;
    for (size_t Slot = 0; Slot < 6; ++Slot)
    {
        const std::string Name = "CharacterData.Parts[" + std::to_string(Slot) + "]";
        const UObject* Part = State.CharacterData.Parts[Slot];
        if (Part != nullptr) Mask = uint8_t(Mask | (1u << Slot));
        const RepTest::FDecodedCommand* Read = FindDecoded(StateRead.Properties, Name);
        if (Part == nullptr) continue;
        ASSERT_NE(Read, nullptr) << Name;
        EXPECT_EQ(Read->Value.Guid, GuidOf(Part)) << Name;
    }
    EXPECT_EQ(State.CharacterData.Parts[0]->Name.ToString(), "Head_Scout");
    EXPECT_EQ(State.CharacterData.WasPartReplicatedFlags, Mask);
    EXPECT_EQ(Mask & 0b1011, 0b1011);
    ASSERT_NE(FindDecoded(StateRead.Properties, "CharacterData.WasPartReplicatedFlags"), nullptr);
    EXPECT_EQ(FindDecoded(StateRead.Properties, "CharacterData.WasPartReplicatedFlags")->Value.Int, Mask);

    // The pawn's loadout and its variant channel.
    const FOpeningRead PawnRead = Opening(Pawn);
    EXPECT_FALSE(PawnRead.bReadError);
    struct FItem
    {
        const char* Property;
        const UObject* Object;
        const char* Name;
    };
    const FItem Items[] = {
        {"CosmeticLoadout.Character", Pawn.CosmeticLoadout.Character, "CID_Orvane_Scout"},
        {"CosmeticLoadout.Backpack", Pawn.CosmeticLoadout.Backpack, BackItem.c_str()},
        {"CosmeticLoadout.Pickaxe", Pawn.CosmeticLoadout.Pickaxe, "Pickaxe_Orvane_Hatchet"},
        {"CosmeticLoadout.Glider", Pawn.CosmeticLoadout.Glider, "Glider_Orvane_Kite"},
    };
    for (const FItem& Item : Items)
    {
        ASSERT_NE(Item.Object, nullptr) << Item.Property;
        EXPECT_EQ(Item.Object->Name.ToString(), Item.Name);
        const RepTest::FDecodedCommand* Read = FindDecoded(PawnRead.Properties, Item.Property);
        ASSERT_NE(Read, nullptr) << Item.Property;
        EXPECT_EQ(Read->Value.Guid, GuidOf(Item.Object)) << Item.Property;
    }
    ASSERT_EQ(Pawn.CosmeticLoadout.CharacterVariantChannels.size(), 2u) << "the outfit's and the back item's styles";
    EXPECT_EQ(Pawn.CosmeticLoadout.CharacterVariantChannels[0].ActiveTag.ToString(), "Cosmetics.Variant.Property.Dusk");
    EXPECT_EQ(Pawn.CosmeticLoadout.CharacterVariantChannels[0].UsedFor, Pawn.CosmeticLoadout.Character);
    const RepTest::FDecodedCommand* Channels = FindDecoded(PawnRead.Properties, "CosmeticLoadout.CharacterVariantChannels");
    ASSERT_NE(Channels, nullptr);
    ASSERT_EQ(Channels->Value.Elements.size(), 2u);
    const RepTest::FDecodedCommand* UsedFor = FindDecoded(Channels->Value.Elements[0], "ItemVariantIsUsedFor");
    ASSERT_NE(UsedFor, nullptr);
    EXPECT_EQ(UsedFor->Value.Guid, GuidOf(Pawn.CosmeticLoadout.Character));

    // A dance: confirmed with the server's first key; the pawn's emote
    // reaches both clients, its montage the onlooker (the owner plays its
    // own).
    Emote(Dance);
    ASSERT_TRUE(StepUntil(300, [&] { return !ActivationKeys().empty(); })) << Connection->RpcStats.ToString();
    ASSERT_EQ(ActivationKeys().size(), 1u);
    EXPECT_EQ(ActivationKeys()[0].Current, 1);
    EXPECT_TRUE(ActivationKeys()[0].ServerInitiated && ActivationKeys()[0].IsValid);
    ASSERT_NE(Pawn.RepAnimMontageInfo.AnimMontage, nullptr);
    const uint32_t DanceGuid = GuidOf(UAssetRegistry::GetOrCreate(Dance));
    EXPECT_TRUE(StepUntil(300, [&] {
        const auto Owned = LastPawnValue(*Client, *Connection, "LastReplicatedEmoteExecuted");
        const auto Seen = LastPawnValue(*Onlooker.Client, *Onlooker.Connection, "LastReplicatedEmoteExecuted");
        const auto Montage = LastPawnValue(*Onlooker.Client, *Onlooker.Connection, "RepAnimMontageInfo.AnimMontage");
        return Owned && Owned->Guid == DanceGuid && Seen && Seen->Guid == DanceGuid && Montage &&
               Montage->Guid == GuidOf(Pawn.RepAnimMontageInfo.AnimMontage);
    })) << "the pawn's emote and montage never reached the clients";

    // An emoji: its cue 0.65 s after the emote was played, on both clients.
    const size_t CuesBefore = EmojiCues(*Onlooker.Client, *Onlooker.Connection);
    Emote(Emoji);
    ASSERT_TRUE(StepUntil(300, [&] { return ActivationKeys().size() == 2; }));
    const float Played = World->TimeSeconds;
    EXPECT_EQ(ActivationKeys()[1].Current, 2);
    ASSERT_TRUE(StepUntil(300, [&] { return EmojiCues(*Onlooker.Client, *Onlooker.Connection) > CuesBefore; }))
        << "no emoji cue";
    EXPECT_GE(World->TimeSeconds - Played, 0.65f - 0.05f);
    EXPECT_LT(World->TimeSeconds - Played, 0.65f + 0.25f);
    EXPECT_TRUE(StepUntil(50, [&] { return EmojiCues(*Client, *Connection) > 0; })) << "the thrower sees it too";

    // A spray at a built wall beside the pawn opens the decal's channel.
    const FVector At = Pawn.Location;
    PlacePiece(*World, PiecePath("W", 1, "Solid"), {At.X, At.Y + 300.0f, At.Z - 96.0f});
    Controller->CameraRotation = FRotator{0.0f, 90.0f, 0.0f};
    Emote(Spray);
    ZorvSpraySystem& Sprays = World->GetSubsystem<ZorvSpraySystem>();
    ASSERT_TRUE(StepUntil(300, [&] { return !Sprays.Decals.empty(); })) << "no decal";
    AZorvSprayDecalInstance* Decal = Sprays.Decals.begin()->second.back().Get();
    ASSERT_NE(Decal, nullptr);
    EXPECT_EQ(Decal->SprayInfo.SprayAsset, UAssetRegistry::GetOrCreate(Spray));
    EXPECT_TRUE(StepUntil(300, [&] { return ChannelOf(*Decal) && ClientOpened(*Client, *ChannelOf(*Decal)); }))
        << "the decal's channel never opened";

    // A path without "." changes nothing.
    const int32_t Running = Pawn.EmoteSpecHandle;
    const size_t Keys = ActivationKeys().size();
    Emote("EID_Hop");
    StepUntil(20, [] { return false; });
    EXPECT_EQ(Pawn.EmoteSpecHandle, Running);
    EXPECT_EQ(ActivationKeys().size(), Keys);
    EXPECT_EQ(Client->Unreadable, 0);
}

// Two players from two addresses with a budget of three paths no table knows
// each, in a process of its own that reads the budget afresh: the first
// spends its budget on junk dances and is refused a fourth, while the second
// still plays a dance no table lists, confirmed with the world's next key and
// seen by the first.
TEST_F(CosmeticsOverUdp, EachClientHasItsOwnBudgetOfUnknownEmotePaths)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::setenv("EMOTE_UNKNOWN_PATH_LIMIT", "3", 1);
    const auto Child = [&] {
        const APlayerController& Other = *Onlooker.Controller;
        ASSERT_TRUE(StepUntil(300, [&] {
            return ChannelOf(Other, *Onlooker.Connection) && ChannelOf(*Other.PlayerState, *Onlooker.Connection) &&
                   ChannelOf(*Other.Pawn, *Connection);
        }));
        const APawn& Pawn = *Controller->Pawn;
        for (int Junk = 1; Junk <= 3; ++Junk)
        {
            Emote(fmt::format("/Game/Junk/Dances/EID_Junk{}.EID_Junk{}", Junk, Junk));
            ASSERT_TRUE(StepUntil(300, [&] { return ActivationKeys().size() == size_t(Junk); })) << Junk;
        }
        const int32_t Running = Pawn.EmoteSpecHandle;
        const int64_t Dispatched = Connection->RpcStats.Dispatched;
        Emote("/Game/Junk/Dances/EID_Junk4.EID_Junk4");
        ASSERT_TRUE(StepUntil(300, [&] { return Connection->RpcStats.Dispatched > Dispatched; }));
        StepUntil(20, [] { return false; });
        EXPECT_EQ(ActivationKeys().size(), 3u) << "the fourth junk path is refused";
        EXPECT_EQ(Pawn.EmoteSpecHandle, Running) << "and the running dance goes on";

        const std::string Unlisted = "/Game/Orvane/Items/Cosmetics/Dances/EID_Zorbit.EID_Zorbit";
        EmoteAs(*Onlooker.Client, *Onlooker.Connection, Other, Unlisted);
        ASSERT_TRUE(StepUntil(300, [&] { return !ActivationKeysOf(*Onlooker.Client, *Onlooker.Connection, Other).empty(); }))
            << "the other player's unlisted dance was refused";
        EXPECT_EQ(ActivationKeysOf(*Onlooker.Client, *Onlooker.Connection, Other)[0].Current, 4);
        ASSERT_NE(Other.Pawn->RepAnimMontageInfo.AnimMontage, nullptr);
        EXPECT_EQ(Other.Pawn->RepAnimMontageInfo.AnimMontage->Name.ToString(), "Emote_Zorbit_m");
        const uint32_t DanceGuid = GuidOf(UAssetRegistry::GetOrCreate(Unlisted));
        EXPECT_TRUE(StepUntil(300, [&] {
            const auto Seen = LastPawnValue(*Client, *Connection, *Other.Pawn, "LastReplicatedEmoteExecuted");
            return Seen && Seen->Guid == DanceGuid;
        })) << "the first client never saw the dance";
        EXPECT_EQ(Client->Unreadable, 0);
        EXPECT_EQ(Onlooker.Client->Unreadable, 0);
        std::_Exit(HasFailure() ? 1 : 0);
    };
    EXPECT_EXIT(Child(), ::testing::ExitedWithCode(0), "");
    ::unsetenv("EMOTE_UNKNOWN_PATH_LIMIT");
}

// A client from a third address joins, dances three junk paths, leaves and
// joins again, round after round, as if to fill the process's pool (six
// paths, a budget of three): its first round brings its three, every later
// round is refused, since its address keeps its count across reconnections.
// The pool still has room, and the two other players' new unlisted dances
// play.
TEST_F(CosmeticsOverUdp, AClientReconnectingFromOneAddressCannotFillThePoolAgainstLaterDances)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::setenv("EMOTE_UNKNOWN_PATH_LIMIT", "3", 1);
    ::setenv("EMOTE_UNKNOWN_PATH_POOL", "6", 1);
    const auto Child = [&] {
        const FVector Away{Controller->Pawn->Location.X + 600.0f, Controller->Pawn->Location.Y,
                           Controller->Pawn->Location.Z};
        for (int Round = 0; Round < 3; ++Round)
        {
            SCOPED_TRACE(Round);
            FUdpPlayer Again;
            JoinPlayer(Again, fmt::format("Rejoiner{}", Round), Away, "Foo", std::nullopt,
                       FIpEndpoint::V4(127, 0, 0, 3, 0));
            ASSERT_FALSE(HasFailure());
            const TWeakObjectPtr<APlayerController> Joined(Again.Controller);
            const auto StepAll = [&](int MaxSteps, auto&& Done) {
                for (int Step = 0; Step < MaxSteps; ++Step)
                {
                    StepTalking({Client.get(), Onlooker.Client.get(), Again.Client.get()});
                    if (Done()) return true;
                }
                return false;
            };
            ASSERT_TRUE(StepAll(300, [&] {
                return ChannelOf(*Again.Controller, *Again.Connection) &&
                       ChannelOf(*Again.State, *Again.Connection) &&
                       GuidOf(Again.State->AbilitySystemComponent) != 0;
            }));
            for (int Junk = 1; Junk <= 3; ++Junk)
            {
                const int64_t Dispatched = Again.Connection->RpcStats.Dispatched;
                EmoteAs(*Again.Client, *Again.Connection, *Again.Controller,
                        fmt::format("/Game/Junk/Dances/EID_Again{}x{}.EID_Again{}x{}", Round, Junk, Round, Junk));
                ASSERT_TRUE(StepAll(300, [&] { return Again.Connection->RpcStats.Dispatched > Dispatched; }));
            }
            StepAll(20, [] { return false; });
            EXPECT_EQ(ActivationKeysOf(*Again.Client, *Again.Connection, *Again.Controller).size(),
                      Round == 0 ? 3u : 0u)
                << "a reconnection brings no new budget";
            Again.Client->SendLeave();
            ASSERT_TRUE(StepAll(300, [&] { return !Joined.IsValid(); })) << "the rejoiner never left";
        }

        // The two other players each bring a dance no table lists.
        const APlayerController& Other = *Onlooker.Controller;
        EmoteAs(*Onlooker.Client, *Onlooker.Connection, Other, "/Game/Orvane/Items/Cosmetics/Dances/EID_Zorbit.EID_Zorbit");
        ASSERT_TRUE(StepUntil(300, [&] { return !ActivationKeysOf(*Onlooker.Client, *Onlooker.Connection, Other).empty(); }))
            << "the onlooker's unlisted dance was refused";
        Emote("/Game/Orvane/Items/Cosmetics/Dances/EID_Wobble.EID_Wobble");
        ASSERT_TRUE(StepUntil(300, [&] { return !ActivationKeys().empty(); })) << "the dresser's unlisted dance was refused";
        EXPECT_EQ(Client->Unreadable, 0);
        EXPECT_EQ(Onlooker.Client->Unreadable, 0);
        std::_Exit(HasFailure() ? 1 : 0);
    };
    EXPECT_EXIT(Child(), ::testing::ExitedWithCode(0), "");
    ::unsetenv("EMOTE_UNKNOWN_PATH_LIMIT");
    ::unsetenv("EMOTE_UNKNOWN_PATH_POOL");
}

} // namespace CosmeticsOverUdpTests
