#include "Core/Setting.h"

#include "Core/InvariantNumber.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>

namespace vorel
{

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

std::string FloatDefaultText(float Value) { return fmt::format("{}", Value); }

} // namespace

FSettingKey::FSettingKey(std::string_view Key, std::string_view Type, std::string Default, std::string_view Meaning,
                         size_t Size, size_t Align, FConstruct Construct, FDestroy Destroy)
    : KeyText(Key), TypeText(Type), DefaultText(std::move(Default)), MeaningText(Meaning)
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

FSwitchSetting::FSwitchSetting(std::string_view Key, ESettingSwitch Form, std::string_view Meaning)
    : TSetting<bool>(Key,
                     Form == ESettingSwitch::OnUnlessZero ? "switch, on unless exactly \"0\""
                                                          : "switch, on only when exactly \"1\"",
                     Form == ESettingSwitch::OnUnlessZero, Form == ESettingSwitch::OnUnlessZero ? "on" : "off",
                     Form == ESettingSwitch::OnUnlessZero
                         ? +[](const std::string* Text, const bool&) { return Text == nullptr || *Text != "0"; }
                         : +[](const std::string* Text, const bool&) { return Text != nullptr && *Text == "1"; },
                     Meaning)
{
}

FFlagSetting::FFlagSetting(std::string_view Key, bool Default, std::string_view Meaning)
    : TSetting<bool>(Key, "flag, \"1\" on and \"0\" off", Default, Default ? "on" : "off",
                     [](const std::string* Text, const bool& Fallback) {
                         if (Text != nullptr && *Text == "0") return false;
                         if (Text != nullptr && *Text == "1") return true;
                         return Fallback;
                     },
                     Meaning)
{
}

FOptionalFlagSetting::FOptionalFlagSetting(std::string_view Key, std::string_view Default, std::string_view Meaning)
    : TSetting<std::optional<bool>>(Key, "flag, \"1\" on and \"0\" off", std::nullopt, std::string(Default),
                                    [](const std::string* Text, const std::optional<bool>&) -> std::optional<bool> {
                                        if (Text != nullptr && *Text == "0") return false;
                                        if (Text != nullptr && *Text == "1") return true;
                                        return std::nullopt;
                                    },
                                    Meaning)
{
}

FIntSetting::FIntSetting(std::string_view Key, int32_t Default, std::string_view Meaning)
    : TSetting<int32_t>(Key, "integer", Default, std::to_string(Default),
                        [](const std::string* Text, const int32_t& Fallback) {
                            return Text != nullptr ? FInvariantNumber::ParseInt32(*Text).value_or(Fallback) : Fallback;
                        },
                        Meaning)
{
}

FFloatSetting::FFloatSetting(std::string_view Key, float Default, std::string_view Meaning)
    : FFloatSetting(Key, Default, ESettingNumber::Plain, Meaning)
{
}

FFloatSetting::FFloatSetting(std::string_view Key, float Default, ESettingNumber Form, std::string_view Meaning)
    : TSetting<float>(Key, Form == ESettingNumber::Plain ? "float" : "float, digits may be grouped with \",\"",
                      Default, FloatDefaultText(Default),
                      Form == ESettingNumber::Plain
                          ? +[](const std::string* Text, const float& Fallback) {
                                return Text != nullptr ? FInvariantNumber::ParseFloat(*Text).value_or(Fallback)
                                                       : Fallback;
                            }
                          : +[](const std::string* Text, const float& Fallback) {
                                return Text != nullptr ? FInvariantNumber::ParseFloat(*Text, true).value_or(Fallback)
                                                       : Fallback;
                            },
                      Meaning)
{
}

FTextSetting::FTextSetting(std::string_view Key, std::string_view Meaning)
    : TSetting<std::optional<std::string>>(
          Key, "text", std::nullopt, "unset",
          [](const std::string* Text, const std::optional<std::string>&) {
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
