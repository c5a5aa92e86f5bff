// Device options: the store, its options text, ids, pools, components,
// the hold and the client's update.

#include "CreativeWorldTestKit.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Data/CreativeKnobs.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/ZorvActorOptionsComponent.h"
#include "Game/Creative/ZorvVolume.h"
#include "GameModes/ZorvPropertyOverrideReplShared.h"

#include <gtest/gtest.h>

namespace vorel::test
{
namespace
{

using FPairs = std::vector<ZorvCreativeOptions::FPair>;
constexpr std::string_view TriggerPath = "/Game/Creative/Devices/BP_Creative_Trigger.BP_Creative_Trigger_C";

TEST(CreativeOptionsText, EncodeAndDecode)
{
    struct FCase
    {
        FPairs Pairs;
        std::string Text;
    };
    const FCase Encoded[] = {
        {{{"TriggerDelay", "1second"}, {"TimesCanTrigger", "3"}}, "TimesCanTrigger=3&TriggerDelay=1second"},
        {{{"Label", "Red team!"}}, "Label=Red%20team%21"},
        {{{"alpha", "1"}, {"Zeta", "2"}}, "Zeta=2&alpha=1"},
        {{}, ""},
        {{{"a&b", "c=d%+ "}}, "a%26b=c%3Dd%25%2B%20"},
        // By UTF-16 units: the supplementary letter's high surrogate (D835)
        // sorts before U+FF21, although its UTF-8 bytes sort after.
        {{{"\xEF\xBC\xA1", "1"}, {"\xF0\x9D\x90\x80", "2"}}, "%F0%9D%90%80=2&%EF%BC%A1=1"},
    };
    for (const FCase& Case : Encoded)
    {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(ZorvCreativeOptions::Encode(Case.Pairs), Case.Text);
    }
    EXPECT_EQ(ZorvCreativeOptions::Encode(static_cast<const ZorvCreativeOptions::FOptionMap*>(nullptr)), "");
    const ZorvCreativeOptions::FOptionMap Empty;
    EXPECT_EQ(ZorvCreativeOptions::Encode(&Empty), "");

    const std::vector<std::pair<std::string, FPairs>> Decoded = {
        {"a&&b=2", {{"b", "2"}}},
        {"k=", {{"k", ""}}},
        {"k=a=b", {{"k", "a=b"}}},
        {"=x", {}},
        {"k=%41", {{"k", "A"}}},
        {"a+b=c", {{"a+b", "c"}}},
        {"", {}},
        {"k=%4", {{"k", "%4"}}},
        {"k=%zz%", {{"k", "%zz%"}}},
        {"k=%FF%41", {{"k", "%FFA"}}},
        {"k=%C3%A9", {{"k", "\xC3\xA9"}}},
        {"k=%C3", {{"k", "%C3"}}},
        {"a=1&a=2", {{"a", "1"}, {"a", "2"}}},
    };
    for (const auto& [Text, Pairs] : Decoded)
    {
        SCOPED_TRACE(Text);
        EXPECT_EQ(ZorvCreativeOptions::Decode(std::string_view(Text)), Pairs);
    }
    EXPECT_TRUE(ZorvCreativeOptions::Decode(std::optional<std::string>()).empty());
    const FPairs Round{{"b", "x y"}, {"B", "2"}, {"a", "&"}};
    EXPECT_EQ(ZorvCreativeOptions::Decode(std::string_view(ZorvCreativeOptions::Encode(Round))), (FPairs{{"B", "2"}, {"a", "&"}, {"b", "x y"}}));
}

TEST(CreativeOptionsText, CrcCheckValues)
{
    EXPECT_EQ(ZorvCreativeOptions::StrCrc32(""), 0u);
    EXPECT_EQ(ZorvCreativeOptions::StrCrc32("abc"), 0x737F1923u);
    EXPECT_EQ(ZorvCreativeOptions::IdOf("TriggerDelay", "1.0"), 0x6F4A30AEE88E34C1ull);
    EXPECT_EQ(ZorvCreativeOptions::IdOf("", ""), 0u);
}

class CreativeOptions : public FCreativeWorldTest
{
protected:
    void StartOnPlot(std::vector<FSettingPair> Settings = {})
    {
        // Islands are not saved: the shared test folder would hand this
        // test's devices to a later test's island.
        Settings.insert(Settings.begin(), {"CREATIVE_SAVES", "0"});
        StartWithOwner(std::move(Settings));
        Owner->Pawn->SetActorLocation(OnPlot(0));
        ZorvCreative::EnterIsland(*World, *Owner->Pawn.Get(), PlotState(0));
        Tick();
        ASSERT_TRUE(Owner->bIsCreativeModeEnabled);
    }
    AActor* Spawn(std::string_view Path, const FVector& At)
    {
        AActor* Actor = World->SpawnActor(GUClassArray::StaticClassForPath<ABuildingActor>(Path));
        Actor->SetActorLocation(At);
        return Actor;
    }
    ZorvCreativeOptions::FState& Options() { return World->GetSubsystem<ZorvCreativeOptions::FState>(); }
    UZorvActorOptionsComponent* ComponentOf(AActor& Actor)
    {
        const auto Found = Options().Components.find(TWeakObjectPtr<AActor>(&Actor));
        return Found != Options().Components.end() ? Found->second : nullptr;
    }
    AZorvPropertyOverrideReplShared* PoolOf(int32_t Plot)
    {
        const auto Found = Options().Pools.find(TWeakObjectPtr<AActor>(PlotState(Plot).Volume.Get()));
        return Found != Options().Pools.end() ? Found->second.Actor.Get() : nullptr;
    }
    void Update(AActor* Target, std::vector<std::string> Keys, std::vector<std::string> Values)
    {
        ZorvCreativeOptions::Update(*Owner, FRpcObjectOrPathRef{Target, nullptr}, &Keys, &Values);
    }
};

TEST_F(CreativeOptions, TheStoreKeepsTheFirstSpellingAndReadsChoicesAndFlags)
{
    StartOnPlot();
    AActor* Device = Spawn("/Game/Elsewhere/Thing.Thing_C", OnPlot(0));
    ZorvCreativeOptions::Set(*World, *Device, FPairs{{"Speed", "1"}, {"SPEED", "2"}});
    ASSERT_NE(ZorvCreativeOptions::OptionsOf(*World, *Device), nullptr);
    EXPECT_EQ(ZorvCreativeOptions::OptionsOf(*World, *Device)->size(), 1u);
    EXPECT_EQ(ZorvCreativeOptions::OptionsOf(*World, *Device)->begin()->first, "Speed");
    EXPECT_EQ(ZorvCreativeOptions::OptionText(*World, *Device, "speed"), "2");

    const ZorvCreativeOptions::FChoice Choices[] = {{"Low", 1.0f}, {"2.5", 9.0f}};
    const std::vector<std::pair<std::string, std::optional<float>>> Choice = {
        {" 2.5 ", 2.5f}, {"1,000", std::nullopt}, {"1e3", 1000.0f}, {"low", 1.0f}, {"2.5", 9.0f}, {"high", std::nullopt}};
    for (const auto& [Text, Want] : Choice)
    {
        SCOPED_TRACE(Text);
        ZorvCreativeOptions::Set(*World, *Device, FPairs{{"Pick", Text}});
        EXPECT_EQ(ZorvCreativeOptions::GetChoice(*World, *Device, "Pick", Choices), Want);
    }
    EXPECT_EQ(ZorvCreativeOptions::GetChoice(*World, *Device, "Unset", Choices), std::nullopt);
    const std::vector<std::pair<std::string, std::optional<bool>>> Flags = {
        {" On ", true}, {"TRUE", true}, {"no", false}, {"0", false}, {"2", std::nullopt}, {"", std::nullopt}};
    for (const auto& [Text, Want] : Flags)
    {
        SCOPED_TRACE(Text);
        ZorvCreativeOptions::Set(*World, *Device, FPairs{{"Flag", Text}});
        EXPECT_EQ(ZorvCreativeOptions::GetBool(*World, *Device, "Flag"), Want);
    }
}

TEST_F(CreativeOptions, ATriggerPublishesItsMappedOptionWithItsTenDefaults)
{
    for (const bool bDefaults : {true, false})
    {
        SCOPED_TRACE(bDefaults);
        StartOnPlot(bDefaults ? std::vector<FSettingPair>{} : std::vector<FSettingPair>{{"CREATIVE_OPTION_DEFAULTS", "0"}});
        World->TimeSeconds = 10.0f;
        AActor* Trigger = Spawn(TriggerPath, OnPlot(0));
        FLogCapture Capture;
        ZorvCreativeOptions::Set(*World, *Trigger, FPairs{{"TriggerDelay", "1second"}});
        UZorvActorOptionsComponent* Component = ComponentOf(*Trigger);
        ASSERT_NE(Component, nullptr);
        EXPECT_EQ(Component->Name.ToString(), "ToyOptionsComponent");
        const size_t Want = bDefaults ? 11u : 1u;
        ASSERT_EQ(Component->OptionIds.size(), Want);
        EXPECT_NE(std::find(Component->OptionIds.begin(), Component->OptionIds.end(), 0x6F4A30AEE88E34C1ull),
                  Component->OptionIds.end());
        if (bDefaults)
        {
            // In key order: EnabledOnMinigameStart, TeamSetting, TimesCanTrigger, TransmitEveryXTriggers, TriggerDelay, ...
            EXPECT_EQ(Component->OptionIds[1], ZorvCreativeOptions::IdOf("TeamSetting", "-1"));
            EXPECT_EQ(Component->OptionIds[4], ZorvCreativeOptions::IdOf("TriggerDelay", "1.0"));
        }
        AZorvPropertyOverrideReplShared* Pool = PoolOf(0);
        ASSERT_NE(Pool, nullptr);
        EXPECT_EQ(Pool->ReplOverrides.Items.size(), Want);
        EXPECT_EQ(Pool->Owner.Get(), PlotState(0).Volume.Get());
        EXPECT_TRUE(Capture.Contains(PlotState(0).Volume->Name.ToString() + " has an override pool of its own now (" +
                                     Pool->Name.ToString() + ")."));
        EXPECT_FLOAT_EQ(Component->HoldUntil, 10.75f);

        // Twice: nothing new, the hold stays, both are woken again.
        World->TimeSeconds = 10.5f;
        const int32_t PoolUpdates = Pool->NetUpdateCounter, DeviceUpdates = Trigger->NetUpdateCounter;
        ZorvCreativeOptions::Set(*World, *Trigger, FPairs{{"TriggerDelay", "1second"}});
        EXPECT_EQ(Pool->ReplOverrides.Items.size(), Want);
        EXPECT_FLOAT_EQ(Component->HoldUntil, 10.75f);
        EXPECT_GT(Pool->NetUpdateCounter, PoolUpdates);
        EXPECT_GT(Trigger->NetUpdateCounter, DeviceUpdates);

        // The hold ends at the first tick at or after 10.75.
        World->TimeSeconds = 10.7f;
        ZorvCreativeOptions::Tick(*World);
        EXPECT_FLOAT_EQ(Component->HoldUntil, 10.75f);
        const int32_t Before = Trigger->NetUpdateCounter;
        World->TimeSeconds = 10.75f;
        ZorvCreativeOptions::Tick(*World);
        EXPECT_EQ(Component->HoldUntil, 0.0f);
        EXPECT_GT(Trigger->NetUpdateCounter, Before);
        TearDown();
        World.reset();
    }
}

TEST_F(CreativeOptions, OnePoolPerPlotSharesItsPairs)
{
    StartOnPlot();
    AActor* First = Spawn("/Game/Elsewhere/Thing.Thing_C", OnPlot(0));
    AActor* Second = Spawn("/Game/Elsewhere/Thing.Thing_C", OnPlot(0, 100.0f));
    AActor* Elsewhere = Spawn("/Game/Elsewhere/Thing.Thing_C", OnPlot(1));
    AActor* Outside = Spawn("/Game/Elsewhere/Thing.Thing_C", ZorvCreative::HubSpawn(*World));
    for (AActor* Device : {First, Second, Elsewhere, Outside}) ZorvCreativeOptions::Set(*World, *Device, FPairs{{"Color", "Red"}});
    EXPECT_EQ(PoolOf(0)->ReplOverrides.Items.size(), 1u);
    EXPECT_EQ(ComponentOf(*Second)->HoldUntil, 0.0f) << "the pair was in the pool already";
    ASSERT_NE(PoolOf(1), nullptr);
    EXPECT_NE(PoolOf(1), PoolOf(0));
    EXPECT_EQ(PoolOf(1)->ReplOverrides.Items.size(), 1u);
    EXPECT_EQ(ComponentOf(*Outside), nullptr) << "stored, not published";
    EXPECT_EQ(ZorvCreativeOptions::OptionText(*World, *Outside, "Color"), "Red");
}

TEST_F(CreativeOptions, IslandSettingsPublishTheirScopedKeys)
{
    StartOnPlot();
    AZorvVolume& Volume = *PlotState(0).Volume.Get();
    FLogCapture Capture;
    ZorvCreativeOptions::PublishIsland(*World, Volume, FPairs{{"RespawnTime", "4"}});
    EXPECT_EQ(ComponentOf(Volume), nullptr);
    EXPECT_FALSE(Capture.Contains("island setting(s)"));
    ZorvCreativeOptions::PublishIsland(*World, Volume,
                                       FPairs{{"CreativeMutator_DBNOSetting:DBNOSetting", "Off"}, {"__Vorel:x", "1"}});
    ASSERT_NE(ComponentOf(Volume), nullptr);
    EXPECT_EQ(ComponentOf(Volume)->Name.ToString(), "CreativeIslandMutatorList");
    EXPECT_EQ(ComponentOf(Volume)->OptionIds,
              std::vector<uint64_t>{ZorvCreativeOptions::IdOf("CreativeMutator_DBNOSetting:DBNOSetting", "2")});
    ZorvCreativeOptions::PublishIsland(*World, Volume, FPairs{{"RespawnTime", "4"}});
    EXPECT_TRUE(ComponentOf(Volume)->OptionIds.empty());
    EXPECT_TRUE(Capture.Contains(Volume.Name.ToString() + "'s CreativeIslandMutatorList holds 0 island setting(s)."));
}

TEST_F(CreativeOptions, TheClientsUpdateAndItsRefusals)
{
    StartOnPlot();
    AActor* Trigger = Spawn(TriggerPath, OnPlot(0, 300.0f));
    AActor* Theirs = Spawn(TriggerPath, OnPlot(1));
    const std::string Me = Owner->Name.ToString();
    struct FCase
    {
        const char* Name;
        AActor* Target;
        std::vector<std::string> Keys, Values;
        std::string Line;
        bool bStored;
    };
    const std::string Long(1025, 'x');
    const std::vector<FCase> Cases = {
        {"no actor", nullptr, {"A"}, {"1"}, "ServerUpdateActorOptions from " + Me + " names no actor this server has (nothing); keys [A] values [1].", false},
        {"another player's device", Theirs, {"TriggerDelay"}, {"None"}, Me + " may not change " + Theirs->Name.ToString() + "'s options (not on their own island) - refused.", false},
        {"counts differ", Trigger, {"A", "B"}, {"1", "2", "3"}, Trigger->Name.ToString() + " - 2 key(s) for 3 value(s), ignored.", false},
        {"the server's own key", Trigger, {"__VorelItems"}, {"x"}, "keys starting with \"__\" are the server's own - refused.", false},
        {"a value too long", Trigger, {"Label"}, {Long}, "keys hold at most 256 and values 1024 characters - refused.", false},
        {"stored", Trigger, {"TriggerDelay", "Label"}, {"1second", "Hi"}, Me + " set " + Trigger->Name.ToString() + " [TriggerDelay = 1second; Label = Hi]", true},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FLogCapture Capture;
        Update(Case.Target, Case.Keys, Case.Values);
        EXPECT_TRUE(Capture.Contains(Case.Line)) << Capture.Text();
        if (Case.Target != nullptr)
        {
            EXPECT_EQ(ZorvCreativeOptions::OptionsOf(*World, *Case.Target) != nullptr, Case.bStored);
        }
    }
    EXPECT_EQ(ZorvCreativeOptions::OptionText(*World, *Trigger, "TriggerDelay"), "1second");
    ASSERT_NE(ComponentOf(*Trigger), nullptr);

    // Out of island editing the owner's own device is refused too.
    Owner->bIsCreativeModeEnabled = false;
    FLogCapture Capture;
    Update(Trigger, {"TriggerDelay"}, {"None"});
    EXPECT_TRUE(Capture.Contains("(not on their own island) - refused.")) << Capture.Text();
    EXPECT_EQ(ZorvCreativeOptions::OptionText(*World, *Trigger, "TriggerDelay"), "1second");
}

TEST_F(CreativeOptions, PoolAndKeyBoundsRefuseWithOneLine)
{
    StartOnPlot({{"CREATIVE_OPTION_MAX_POOL_ITEMS", "12"}, {"CREATIVE_OPTION_MAX_KEYS", "12"}});
    AActor* Trigger = Spawn(TriggerPath, OnPlot(0));
    Update(Trigger, {"Label"}, {"a"});
    EXPECT_EQ(PoolOf(0)->ReplOverrides.Items.size(), 12u);
    FLogCapture Capture;
    Update(Trigger, {"Label"}, {"b"});
    EXPECT_EQ(Capture.CountOf("a plot's pool holds at most 12 options - refused."), 1u) << Capture.Text();
    EXPECT_EQ(ZorvCreativeOptions::OptionText(*World, *Trigger, "Label"), "a");
    std::vector<std::string> Keys, Values;
    for (int Index = 0; Index < 13; ++Index) Keys.push_back("K" + std::to_string(Index)), Values.push_back("v");
    Update(Spawn("/Game/Elsewhere/Thing.Thing_C", OnPlot(0)), Keys, Values);
    EXPECT_TRUE(Capture.Contains("a device keeps at most 12 options - refused."));
}

TEST_F(CreativeOptions, ComponentOfGivesDefaultDevicesTheirComponentOnceAndPruneDropsTheDead)
{
    StartOnPlot();
    AActor* Trigger = Spawn(TriggerPath, OnPlot(0));
    AActor* Plain = Spawn("/Game/Elsewhere/Thing.Thing_C", OnPlot(0));
    AActor* Offside = Spawn(TriggerPath, ZorvCreative::HubSpawn(*World));
    EXPECT_EQ(ZorvCreativeOptions::ComponentOf(*World, *Trigger), nullptr) << "published by the next tick";
    EXPECT_EQ(ZorvCreativeOptions::ComponentOf(*World, *Plain), nullptr);
    EXPECT_EQ(ZorvCreativeOptions::ComponentOf(*World, *Offside), nullptr);
    ZorvCreativeOptions::Tick(*World);
    UZorvActorOptionsComponent* Made = ZorvCreativeOptions::ComponentOf(*World, *Trigger);
    ASSERT_NE(Made, nullptr);
    EXPECT_EQ(Made->OptionIds.size(), 11u);
    EXPECT_EQ(ZorvCreativeOptions::ComponentOf(*World, *Trigger), Made);
    EXPECT_EQ(ZorvCreativeOptions::ComponentOf(*World, *Plain), nullptr);
    EXPECT_EQ(ZorvCreativeOptions::ComponentOf(*World, *Offside), nullptr);
    Offside->SetActorLocation(OnPlot(0, 500.0f));
    EXPECT_EQ(ZorvCreativeOptions::ComponentOf(*World, *Offside), nullptr) << "examined once";
    EXPECT_EQ(Options().Examined.size(), 3u);

    // Prune: an actor with options and a component goes; so does one that
    // only has a component, once its weak reference no longer resolves
    // (a destroyed actor's), or the table would keep every dead device.
    AActor* Stored = Spawn("/Game/Elsewhere/Thing.Thing_C", OnPlot(0, 900.0f));
    ZorvCreativeOptions::Set(*World, *Stored, FPairs{{"A", "1"}});
    const TWeakObjectPtr<AActor> StoredKey(Stored), TriggerKey(Trigger);
    ZorvCreativeOptions::Prune(*World);
    EXPECT_TRUE(Options().Options.contains(StoredKey));
    EXPECT_TRUE(Options().Components.contains(TriggerKey));
    Stored->Destroy();
    Trigger->Destroy();
    World->ReleaseDestroyedActors();
    ZorvCreativeOptions::Prune(*World);
    EXPECT_FALSE(Options().Options.contains(StoredKey));
    EXPECT_FALSE(Options().Components.contains(StoredKey));
    EXPECT_FALSE(Options().Components.contains(TriggerKey));
    EXPECT_FALSE(Options().Examined.contains(TriggerKey));
    EXPECT_EQ(Options().Examined.size(), 2u);
    EXPECT_EQ(ZorvCreativeOptions::ComponentOf(*World, *Plain), nullptr) << "still known";
}

} // namespace
} // namespace vorel::test
