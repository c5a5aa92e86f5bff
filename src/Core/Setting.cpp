#include "Core/Setting.h"

#include "Core/InvariantNumber.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace vorel
{

std::optional<float> ParseSettingFloat(std::string_view Text)
{
    const std::optional<float> Parsed = FInvariantNumber::ParseFloat(Text);
    const bool bOverflowed = Parsed && std::isinf(*Parsed) &&
                             std::any_of(Text.begin(), Text.end(), [](char C) { return C >= '0' && C <= '9'; });
    if (bOverflowed) return std::nullopt;
    return Parsed;
}

namespace
{

struct FSettingSlot
{
    const FSettingKey* Key = nullptr;
    size_t Offset = 0;
    void (*Construct)(const FSettingKey&, void*, const std::string*) = nullptr;
    void (*Destroy)(void*) = nullptr;
};

// The declarations and the layout of a table. Keys only ever join at the end,
// so a table made earlier stays valid for every key it has.
struct FSettingLayout
{
    std::mutex Lock;
    std::vector<FSettingSlot> Slots;
    size_t Size = 0;
    size_t Align = alignof(std::max_align_t);
};

// Never destroyed: a settings instance that outlives the other statics of the
// program still ends its table's values through it.
FSettingLayout& Layout()
{
    static FSettingLayout* const Instance = new FSettingLayout();
    return *Instance;
}

} // namespace

FSettingKey::FSettingKey(std::string_view Key, std::string Type, std::string Default, std::string_view Meaning,
                         size_t Size, size_t Align, FConstruct Construct, FDestroy Destroy)
    : KeyText(Key), TypeText(std::move(Type)), DefaultText(std::move(Default)), MeaningText(Meaning)
{
    FSettingLayout& Registry = Layout();
    std::lock_guard Guard(Registry.Lock);
    ValueOffset = (Registry.Size + Align - 1) / Align * Align;
    Registry.Size = ValueOffset + Size;
    Registry.Align = std::max(Registry.Align, Align);
    SlotIndex = static_cast<uint32_t>(Registry.Slots.size());
    Registry.Slots.push_back(FSettingSlot{this, ValueOffset, Construct, Destroy});
}

std::string FSettingKey::ToString() const
{
    return fmt::format("{}: {} (default {}) - {}", KeyText, TypeText, DefaultText, MeaningText);
}

namespace
{

std::optional<bool> ParseFlagText(const std::string* Text)
{
    if (Text != nullptr && *Text == "0") return false;
    if (Text != nullptr && *Text == "1") return true;
    return std::nullopt;
}

std::optional<float> ParseFloatText(const std::string* Text, ESettingNumber Form)
{
    if (Text == nullptr) return std::nullopt;
    return FInvariantNumber::ParseFloat(*Text, Form == ESettingNumber::GroupedDigits);
}

float PlainFloatOr(const std::string* Text, float Default)
{
    if (Text == nullptr) return Default;
    return ParseSettingFloat(*Text).value_or(Default);
}

std::string FloatTypeText(ESettingNumber Form)
{
    return Form == ESettingNumber::Plain ? "float" : "float, digits may be grouped with \",\"";
}

} // namespace

FSwitchSetting::FSwitchSetting(std::string_view Key, ESettingSwitch Form, std::string_view Meaning)
    : TSetting<bool>(Key,
                     Form == ESettingSwitch::OnUnlessZero ? "switch, on unless exactly \"0\""
                                                          : "switch, on only when exactly \"1\"",
                     Form == ESettingSwitch::OnUnlessZero, Form == ESettingSwitch::OnUnlessZero ? "on" : "off",
                     Form == ESettingSwitch::OnUnlessZero
                         ? +[](const TSetting<bool>&, const std::string* Text) {
                               return Text == nullptr || *Text != "0";
                           }
                         : +[](const TSetting<bool>&, const std::string* Text) {
                               return Text != nullptr && *Text == "1";
                           },
                     Meaning)
{
}

FFlagSetting::FFlagSetting(std::string_view Key, bool Default, std::string_view Meaning)
    : TSetting<bool>(Key, "flag, \"1\" on and \"0\" off", Default, Default ? "on" : "off",
                     [](const TSetting<bool>& Setting, const std::string* Text) {
                         return ParseFlagText(Text).value_or(Setting.DefaultValue());
                     },
                     Meaning)
{
}

FOptionalFlagSetting::FOptionalFlagSetting(std::string_view Key, std::string_view Default, std::string_view Meaning)
    : TSetting<std::optional<bool>>(
          Key, "flag, \"1\" on and \"0\" off", std::nullopt, std::string(Default),
          [](const TSetting<std::optional<bool>>&, const std::string* Text) { return ParseFlagText(Text); }, Meaning)
{
}

FIntSetting::FIntSetting(std::string_view Key, int32_t Default, std::string_view Meaning)
    : TSetting<int32_t>(Key, "integer", Default, std::to_string(Default), &FIntSetting::ParseValue, Meaning)
{
}

FIntSetting::FIntSetting(std::string_view Key, int32_t Default, FSettingAtLeast AtLeast, std::string_view Meaning)
    : TSetting<int32_t>(Key, fmt::format("integer, at least {}", AtLeast.Value), Default, std::to_string(Default),
                        &FIntSetting::ParseValue, Meaning),
      Minimum(AtLeast.Value)
{
}

int32_t FIntSetting::ParseValue(const TSetting<int32_t>& Setting, const std::string* Text)
{
    const std::optional<int32_t> Value = Text != nullptr ? FInvariantNumber::ParseInt32(*Text) : std::nullopt;
    const std::optional<int32_t>& Least = static_cast<const FIntSetting&>(Setting).Minimum;
    return Value && (!Least || *Value >= *Least) ? *Value : Setting.DefaultValue();
}

FOptionalIntSetting::FOptionalIntSetting(std::string_view Key, std::string_view Default, std::string_view Meaning)
    : TSetting<std::optional<int32_t>>(
          Key, "integer", std::nullopt, std::string(Default),
          [](const TSetting<std::optional<int32_t>>&, const std::string* Text) {
              return Text != nullptr ? FInvariantNumber::ParseInt32(*Text) : std::nullopt;
          },
          Meaning)
{
}

FFloatSetting::FFloatSetting(std::string_view Key, float Default, std::string_view Meaning)
    : FFloatSetting(Key, Default, ESettingNumber::Plain, Meaning)
{
}

FFloatSetting::FFloatSetting(std::string_view Key, float Default, ESettingNumber Form, std::string_view Meaning)
    : TSetting<float>(Key, FloatTypeText(Form), Default, fmt::format("{}", Default),
                      Form == ESettingNumber::Plain
                          ? +[](const TSetting<float>& Setting, const std::string* Text) {
                                return PlainFloatOr(Text, Setting.DefaultValue());
                            }
                          : +[](const TSetting<float>& Setting, const std::string* Text) {
                                return ParseFloatText(Text, ESettingNumber::GroupedDigits)
                                    .value_or(Setting.DefaultValue());
                            },
                      Meaning)
{
}

FOptionalFloatSetting::FOptionalFloatSetting(std::string_view Key, std::string_view Default, ESettingNumber Form,
                                             std::string_view Meaning)
    : TSetting<std::optional<float>>(
          Key, FloatTypeText(Form), std::nullopt, std::string(Default),
          Form == ESettingNumber::Plain
              ? +[](const TSetting<std::optional<float>>&, const std::string* Text) {
                    return ParseFloatText(Text, ESettingNumber::Plain);
                }
              : +[](const TSetting<std::optional<float>>&, const std::string* Text) {
                    return ParseFloatText(Text, ESettingNumber::GroupedDigits);
                },
          Meaning)
{
}

FTextSetting::FTextSetting(std::string_view Key, std::string_view Default, std::string_view Meaning)
    : TSetting<std::string>(Key, "text", std::string(Default), fmt::format("\"{}\"", Default),
                            [](const TSetting<std::string>& Setting, const std::string* Text) {
                                return Text != nullptr ? *Text : Setting.DefaultValue();
                            },
                            Meaning)
{
}

FOptionalTextSetting::FOptionalTextSetting(std::string_view Key, std::string_view Meaning)
    : TSetting<std::optional<std::string>>(
          Key, "text", std::nullopt, "unset",
          [](const TSetting<std::optional<std::string>>&, const std::string* Text) {
              return Text != nullptr ? std::optional<std::string>(*Text) : std::nullopt;
          },
          Meaning)
{
}

std::vector<const FSettingKey*> FSettingRegistry::All()
{
    FSettingLayout& Registry = Layout();
    std::lock_guard Guard(Registry.Lock);
    std::vector<const FSettingKey*> Keys;
    Keys.reserve(Registry.Slots.size());
    for (const FSettingSlot& Slot : Registry.Slots) Keys.push_back(Slot.Key);
    return Keys;
}

const FSettingKey* FSettingRegistry::Find(std::string_view Key)
{
    FSettingLayout& Registry = Layout();
    std::lock_guard Guard(Registry.Lock);
    for (const FSettingSlot& Slot : Registry.Slots)
        if (Slot.Key->Key() == Key) return Slot.Key;
    return nullptr;
}

FSettingTable::FSettingTable(const std::function<const std::string*(std::string_view)>& Find)
{
    FSettingLayout& Registry = Layout();
    std::vector<FSettingSlot> Slots;
    size_t Size = 0;
    {
        std::lock_guard Guard(Registry.Lock);
        Slots = Registry.Slots;
        Size = Registry.Size;
        Align = Registry.Align;
    }
    Values = static_cast<std::byte*>(::operator new(std::max<size_t>(Size, 1), std::align_val_t(Align)));
    Texts.reserve(Slots.size());
    try
    {
        for (const FSettingSlot& Slot : Slots)
        {
            const std::string* Text = Find(Slot.Key->Key());
            Slot.Construct(*Slot.Key, Values + Slot.Offset, Text);
            Texts.push_back(Text);
        }
    }
    catch (...)
    {
        for (size_t Index = 0; Index < Texts.size(); ++Index) Slots[Index].Destroy(Values + Slots[Index].Offset);
        ::operator delete(Values, std::align_val_t(Align));
        throw;
    }
}

FSettingTable::~FSettingTable()
{
    if (Values == nullptr) return;
    FSettingLayout& Registry = Layout();
    {
        std::lock_guard Guard(Registry.Lock);
        for (size_t Index = 0; Index < Texts.size(); ++Index)
            Registry.Slots[Index].Destroy(Values + Registry.Slots[Index].Offset);
    }
    ::operator delete(Values, std::align_val_t(Align));
}

} // namespace vorel
