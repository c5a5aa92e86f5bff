#include "Core/ErederIzuravi.h"
#include "Core/InvariantNumber.h"
#include "Core/Setting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <bit>
#include <cstdint>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vorel
{
namespace
{

// Keys of this test only: one of every form, all on the same text.
const FSwitchSetting DeclaredOnUnlessZero{"SETTING_TEST_ON_UNLESS_ZERO", ESettingSwitch::OnUnlessZero, "test"};
const FSwitchSetting DeclaredOnOnlyIfOne{"SETTING_TEST_ON_ONLY_IF_ONE", ESettingSwitch::OnOnlyIfOne, "test"};
const FFlagSetting DeclaredFlag{"SETTING_TEST_FLAG", true, "test"};
const FOptionalFlagSetting DeclaredOptionalFlag{"SETTING_TEST_OPTIONAL_FLAG", "the reader's", "test"};
const FIntSetting DeclaredInt{"SETTING_TEST_INT", 7, "test"};
const FIntSetting DeclaredIntAtLeastOne{"SETTING_TEST_INT_AT_LEAST_ONE", 7, FSettingAtLeast{1}, "test"};
const FOptionalIntSetting DeclaredOptionalInt{"SETTING_TEST_OPTIONAL_INT", "none", "test"};
const FFloatSetting DeclaredFloat{"SETTING_TEST_FLOAT", 1.5f, "test"};
const FFloatSetting DeclaredGroupedFloat{"SETTING_TEST_GROUPED_FLOAT", 1.5f, ESettingNumber::GroupedDigits, "test"};
const FOptionalFloatSetting DeclaredOptionalFloat{"SETTING_TEST_OPTIONAL_FLOAT", "none", ESettingNumber::GroupedDigits,
                                              "test"};
const FTextSetting DeclaredText{"SETTING_TEST_TEXT", "fallback", "test"};
const FOptionalTextSetting DeclaredOptionalText{"SETTING_TEST_OPTIONAL_TEXT", "test"};

const FSettingKey* const SettingTestKeys[] = {
    &DeclaredOnUnlessZero, &DeclaredOnOnlyIfOne,   &DeclaredFlag,        &DeclaredOptionalFlag,
    &DeclaredInt,          &DeclaredIntAtLeastOne, &DeclaredOptionalInt, &DeclaredFloat,
    &DeclaredGroupedFloat, &DeclaredOptionalFloat, &DeclaredText,        &DeclaredOptionalText};

// Every test key set to Text (nullptr: absent).
RErederIzuravi SettingTestAll(const char* Text)
{
    RErederIzuravi::FMap Map;
    if (Text != nullptr)
        for (const FSettingKey* Key : SettingTestKeys) Map.emplace(Key->Key(), Text);
    return RErederIzuravi(std::move(Map));
}

// Bit for bit, so that NaN matches NaN.
bool SettingSameFloat(std::optional<float> A, std::optional<float> B)
{
    return A.has_value() == B.has_value() &&
           std::bit_cast<uint32_t>(A.value_or(0.0f)) == std::bit_cast<uint32_t>(B.value_or(0.0f));
}

// A declared key reads exactly as the string getters (and, for the forms
// without one, the number parsers) read the same text.
TEST(Setting, DeclaredKeysReadAsTheStringGettersDo)
{
    const char* const Texts[] = {nullptr, "0",    "1",    " 1",   "01",   "true",     "",
                                 "42",    " -17 ", "2147483648", "2.5", "2,5", "1,000.5", "-1.5e2",
                                 "NaN",   "-Infinity", "1e40", "abc"};
    for (const char* Text : Texts)
    {
        const RErederIzuravi Settings = SettingTestAll(Text);
        const std::string Label = Text != nullptr ? std::string("'") + Text + "'" : "absent";
        const std::optional<std::string> Stored = Text != nullptr ? std::optional<std::string>(Text) : std::nullopt;

        EXPECT_EQ(Settings[DeclaredOnUnlessZero], Settings.IsOnUnlessZero(DeclaredOnUnlessZero.Key())) << Label;
        EXPECT_EQ(Settings[DeclaredOnOnlyIfOne], Settings.IsOnOnlyIfOne(DeclaredOnOnlyIfOne.Key())) << Label;
        EXPECT_EQ(Settings[DeclaredFlag], Settings.Flag(DeclaredFlag.Key(), true)) << Label;
        for (const bool bDefault : {true, false})
            EXPECT_EQ(Settings[DeclaredOptionalFlag].value_or(bDefault),
                      Settings.Flag(DeclaredOptionalFlag.Key(), bDefault))
                << Label;
        EXPECT_EQ(Settings[DeclaredInt], Settings.Int(DeclaredInt.Key(), 7)) << Label;
        EXPECT_EQ(Settings[DeclaredOptionalInt],
                  Stored ? FInvariantNumber::ParseInt32(*Stored) : std::optional<int32_t>())
            << Label;
        EXPECT_TRUE(SettingSameFloat(Settings[DeclaredFloat], Settings.Float(DeclaredFloat.Key(), 1.5f))) << Label;
        const std::optional<float> Grouped = Stored ? FInvariantNumber::ParseFloat(*Stored, true) : std::nullopt;
        EXPECT_TRUE(SettingSameFloat(Settings[DeclaredGroupedFloat], Grouped.value_or(1.5f))) << Label;
        EXPECT_TRUE(SettingSameFloat(Settings[DeclaredOptionalFloat], Grouped)) << Label;
        EXPECT_EQ(Settings[DeclaredText], Stored.value_or("fallback")) << Label;
        EXPECT_EQ(Settings[DeclaredOptionalText], Stored) << Label;
        for (const FSettingKey* Key : SettingTestKeys)
        {
            const std::string* Raw = Settings.TextOf(*Key);
            EXPECT_EQ(Raw != nullptr ? std::optional<std::string>(*Raw) : std::nullopt, Stored) << Label;
        }
    }
}

TEST(Setting, AnIntegerBelowItsMinimumGivesTheDefault)
{
    struct FCase
    {
        const char* Text;
        int32_t Expected;
    };
    for (const FCase& Case : {FCase{nullptr, 7}, {"1", 1}, {" 30 ", 30}, {"0", 7}, {"-3", 7}, {"x", 7}})
        EXPECT_EQ(SettingTestAll(Case.Text)[DeclaredIntAtLeastOne], Case.Expected)
            << (Case.Text ? Case.Text : "absent");
}

TEST(Setting, DeclarationsDescribeThemselves)
{
    EXPECT_EQ(DeclaredOnUnlessZero.Default(), "on");
    EXPECT_EQ(DeclaredOnOnlyIfOne.Default(), "off");
    EXPECT_EQ(DeclaredIntAtLeastOne.Type(), "integer, at least 1");
    EXPECT_EQ(DeclaredGroupedFloat.Default(), "1.5");
    EXPECT_EQ(DeclaredText.Default(), "\"fallback\"");
    EXPECT_EQ(DeclaredOnUnlessZero.ToString(),
              "SETTING_TEST_ON_UNLESS_ZERO: switch, on unless exactly \"0\" (default on) - test");
    EXPECT_EQ(FSettingRegistry::Find("SETTING_TEST_FLAG"), &DeclaredFlag);
    EXPECT_EQ(FSettingRegistry::Find("setting_test_flag"), nullptr);
}

// The first read through a declaration resolves every declared key once;
// later reads, from the instance or any copy, look nothing up; a copy with
// overrides is a new instance with a table of its own.
TEST(Setting, AnInstanceResolvesItsTableOnceAndCopiesShareIt)
{
    const RErederIzuravi Settings{{DeclaredInt.Key(), "3"}};
    const size_t Declared = FSettingRegistry::All().size();

    const uint64_t Before = RErederIzuravi::TextLookups();
    EXPECT_EQ(Settings[DeclaredInt], 3);
    EXPECT_EQ(RErederIzuravi::TextLookups() - Before, Declared);

    const RErederIzuravi Copy = Settings;
    const uint64_t Resolved = RErederIzuravi::TextLookups();
    for (int Read = 0; Read < 100; ++Read)
    {
        EXPECT_EQ(Settings[DeclaredInt], 3);
        EXPECT_EQ(Copy[DeclaredInt], 3);
        EXPECT_FALSE(Copy[DeclaredOnOnlyIfOne]);
    }
    EXPECT_EQ(&Copy[DeclaredInt], &Settings[DeclaredInt]);
    EXPECT_EQ(RErederIzuravi::TextLookups(), Resolved);

    const RErederIzuravi Changed = Settings.With({{DeclaredInt.Key(), "4"}});
    EXPECT_EQ(Changed[DeclaredInt], 4);
    EXPECT_EQ(Settings[DeclaredInt], 3);
    EXPECT_EQ(RErederIzuravi::TextLookups() - Resolved, Declared);

    // The string getters still look up by text, one lookup each.
    const uint64_t BeforeGet = RErederIzuravi::TextLookups();
    EXPECT_EQ(Settings.Int(DeclaredInt.Key(), 0), 3);
    EXPECT_EQ(RErederIzuravi::TextLookups() - BeforeGet, 1u);
}

// Threads reading a fresh instance at once all get the one table.
TEST(Setting, ConcurrentFirstReadsShareOneTable)
{
    constexpr int Threads = 8;
    const RErederIzuravi Settings{{DeclaredOptionalText.Key(), "shared"}};
    std::latch Start(Threads);
    std::vector<const std::optional<std::string>*> Seen(Threads, nullptr);
    {
        std::vector<std::jthread> Readers;
        for (int Index = 0; Index < Threads; ++Index)
            Readers.emplace_back([&, Index] {
                Start.arrive_and_wait();
                Seen[static_cast<size_t>(Index)] = &Settings[DeclaredOptionalText];
            });
    }
    for (const std::optional<std::string>* Value : Seen)
    {
        ASSERT_EQ(Value, Seen.front());
        EXPECT_EQ(*Value, "shared");
    }
}

// A key that registers after a table was made (a declaration outside
// namespace scope) is not in that table: reading it there is refused loudly,
// and a table made later has it.
TEST(Setting, AKeyDeclaredAfterATableWasMadeIsRefusedByThatTable)
{
    static bool bRegistered = false;
    const RErederIzuravi Early{{"SETTING_TEST_LATE", "1"}};
    EXPECT_FALSE(Early[DeclaredOnOnlyIfOne]);
    static const FSwitchSetting Late{"SETTING_TEST_LATE", ESettingSwitch::OnOnlyIfOne, "test"};
    // Only the first run in a process declares it after Early's table.
    if (!bRegistered)
    {
        EXPECT_THROW((void)Early[Late], std::logic_error);
    }
    bRegistered = true;
    EXPECT_TRUE((RErederIzuravi{{"SETTING_TEST_LATE", "1"}}[Late]));
}

} // namespace
} // namespace vorel
