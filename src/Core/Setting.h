#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorel
{

// The two switch forms used throughout the server.
enum class ESettingSwitch : uint8_t
{
    // On unless the value is exactly "0", so on when the key is absent.
    OnUnlessZero,
    // On only when the value is exactly "1".
    OnOnlyIfOne,
};

// How a number setting reads its text. Both forms are independent of any
// locale (the program never calls setlocale).
enum class ESettingNumber : uint8_t
{
    Plain,
    // "," may group the digits of the integer part ("1,000.5"): the readers
    // that parse a number in the current locale's style.
    GroupedDigits,
};

// A float setting's plain text as the settings read it: nullopt when it does
// not parse, and when it is a number too large for a float (no value anyone
// meant for a timeout, a health or a rate); only the word Infinity, which has
// no digits, is an infinity.
std::optional<float> ParseSettingFloat(std::string_view Text);

// One declared setting key: its text, its type and default in words, and one
// line of what it means. Each area declares its keys once, as inline
// constants in its own settings header (Net/NetSettings.h, ...):
//
//     inline const FSwitchSetting Cull{"NET_CULL", ESettingSwitch::OnUnlessZero, "skip actors beyond ..."};
//
// and code reads the value through the constant, Settings[NetSettings::Cull].
// The settings resolve every declared key once, into a table laid out from
// the declarations; a read is an offset into it, so no key is looked up by
// its text per packet or per tick, and a key that code reads is declared by
// construction. Every declaration is in FSettingRegistry, so a test can check
// presets and documents against them.
class FSettingKey
{
public:
    FSettingKey(const FSettingKey&) = delete;
    FSettingKey& operator=(const FSettingKey&) = delete;

    const std::string& Key() const { return KeyText; }
    const std::string& Type() const { return TypeText; }
    // The value an absent key gives, in words.
    const std::string& Default() const { return DefaultText; }
    std::string_view Meaning() const { return MeaningText; }

    // Place of this key in every resolved table.
    uint32_t Slot() const { return SlotIndex; }
    size_t Offset() const { return ValueOffset; }

    // "NET_CULL: switch, on unless exactly "0" (default on) - skip actors ..."
    std::string ToString() const;

protected:
    using FConstruct = void (*)(const FSettingKey& Key, void* Where, const std::string* Text);
    using FDestroy = void (*)(void* Where);

    // Registers the key; Construct and Destroy make and end its value in a
    // table. Registration happens while the program starts (the constants
    // live at namespace scope), before any table is resolved.
    FSettingKey(std::string_view Key, std::string Type, std::string Default, std::string_view Meaning, size_t Size,
                size_t Align, FConstruct Construct, FDestroy Destroy);
    ~FSettingKey() = default;

private:
    std::string KeyText;
    std::string TypeText;
    std::string DefaultText;
    std::string_view MeaningText;
    uint32_t SlotIndex = 0;
    size_t ValueOffset = 0;
};

// A key whose value is a T, made from the key's text (null when absent) by
// Parse. The declarations below cover the forms the server uses; a key with
// a rule of its own declares a TSetting<T> with its parse function.
template <typename T>
class TSetting : public FSettingKey
{
public:
    using FParse = T (*)(const TSetting& Setting, const std::string* Text);

    TSetting(std::string_view Key, std::string Type, T Default, std::string DefaultText, FParse Parse,
             std::string_view Meaning)
        : FSettingKey(Key, std::move(Type), std::move(DefaultText), Meaning, sizeof(T), alignof(T),
                      &ConstructValue, &DestroyValue),
          Fallback(std::move(Default)), ParseText(Parse)
    {
    }

    // The value an absent or unusable text gives.
    const T& DefaultValue() const { return Fallback; }
    // The value Text gives: what a resolved table holds for this key.
    T Parse(const std::string* Text) const { return ParseText(*this, Text); }

private:
    T Fallback;
    FParse ParseText;

    static void ConstructValue(const FSettingKey& Key, void* Where, const std::string* Text)
    {
        ::new (Where) T(static_cast<const TSetting&>(Key).Parse(Text));
    }
    static void DestroyValue(void* Where) { static_cast<T*>(Where)->~T(); }
};

// A switch: ESettingSwitch says which.
class FSwitchSetting final : public TSetting<bool>
{
public:
    FSwitchSetting(std::string_view Key, ESettingSwitch Form, std::string_view Meaning);
};

// Exactly "0" is off, exactly "1" is on, anything else (absent, "true", " 1")
// gives the default.
class FFlagSetting final : public TSetting<bool>
{
public:
    FFlagSetting(std::string_view Key, bool Default, std::string_view Meaning);
};

// A flag whose default is the reader's: exactly "0" is off, exactly "1" on,
// anything else nullopt.
class FOptionalFlagSetting final : public TSetting<std::optional<bool>>
{
public:
    FOptionalFlagSetting(std::string_view Key, std::string_view Default, std::string_view Meaning);
};

// The least value an integer setting takes; a smaller one gives the default.
struct FSettingAtLeast
{
    int32_t Value = 0;
};

// An int32 with optional surrounding white space and sign; absent,
// unparsable, out of range or below the minimum gives the default.
class FIntSetting final : public TSetting<int32_t>
{
public:
    FIntSetting(std::string_view Key, int32_t Default, std::string_view Meaning);
    FIntSetting(std::string_view Key, int32_t Default, FSettingAtLeast Minimum, std::string_view Meaning);

private:
    std::optional<int32_t> Minimum;
    static int32_t ParseValue(const TSetting<int32_t>& Setting, const std::string* Text);
};

// The same number without a default of its own: nullopt when absent or
// unparsable, for a reader whose fallback is not a constant.
class FOptionalIntSetting final : public TSetting<std::optional<int32_t>>
{
public:
    FOptionalIntSetting(std::string_view Key, std::string_view Default, std::string_view Meaning);
};

// A 32-bit float with white space, sign, "." and exponent (and grouped digits
// where the form allows them); absent or unparsable gives the default, and so
// does a plain number too large for a float (ParseSettingFloat), as Float does.
class FFloatSetting final : public TSetting<float>
{
public:
    FFloatSetting(std::string_view Key, float Default, std::string_view Meaning);
    FFloatSetting(std::string_view Key, float Default, ESettingNumber Form, std::string_view Meaning);
};

// The same number without a default of its own: nullopt when absent or
// unparsable.
class FOptionalFloatSetting final : public TSetting<std::optional<float>>
{
public:
    FOptionalFloatSetting(std::string_view Key, std::string_view Default, ESettingNumber Form,
                          std::string_view Meaning);
};

// The text as the settings hold it (an empty one too); the default when the
// key is absent.
class FTextSetting final : public TSetting<std::string>
{
public:
    FTextSetting(std::string_view Key, std::string_view Default, std::string_view Meaning);
};

// The text as the settings hold it; nullopt when the key is absent.
class FOptionalTextSetting final : public TSetting<std::optional<std::string>>
{
public:
    FOptionalTextSetting(std::string_view Key, std::string_view Meaning);
};

// Every declared key of the program.
class FSettingRegistry
{
public:
    // In the order the program registered them.
    static std::vector<const FSettingKey*> All();
    // The first declaration of Key, or null: keys compare exactly.
    static const FSettingKey* Find(std::string_view Key);
};

// The values of every declared key for one set of settings, resolved at once
// and then only read (from any thread). Values sit at the offsets the
// registry gave their keys; the text of each key is kept beside its value for
// readers that test the text with a rule of their own.
class FSettingTable
{
public:
    // Find gives a key's text, or null when absent; it must stay valid (and
    // unchanged) for the life of the table.
    explicit FSettingTable(const std::function<const std::string*(std::string_view)>& Find);
    ~FSettingTable();
    FSettingTable(FSettingTable&& Other) noexcept
        : Values(std::exchange(Other.Values, nullptr)), Align(Other.Align), Texts(std::move(Other.Texts))
    {
        Other.Texts.clear();
    }
    FSettingTable(const FSettingTable&) = delete;
    FSettingTable& operator=(const FSettingTable&) = delete;
    FSettingTable& operator=(FSettingTable&&) = delete;

    template <typename T>
    const T& Value(const TSetting<T>& Setting) const
    {
        CheckSlot(Setting);
        return *std::launder(reinterpret_cast<const T*>(Values + Setting.Offset()));
    }

    const std::string* Text(const FSettingKey& Setting) const
    {
        CheckSlot(Setting);
        return Texts[Setting.Slot()];
    }

    size_t Count() const { return Texts.size(); }

private:
    std::byte* Values = nullptr;
    size_t Align = 1;
    std::vector<const std::string*> Texts;

    // Every key registers before the first table is made, so this fails only
    // for a key declared after the program started reading settings.
    void CheckSlot(const FSettingKey& Setting) const
    {
        if (Setting.Slot() >= Texts.size()) [[unlikely]]
            throw std::logic_error("setting " + Setting.Key() + " was registered after settings were resolved");
    }
};

} // namespace vorel
