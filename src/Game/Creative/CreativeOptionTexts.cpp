// minimal: subsystem 16 (creative device options), until its own work lands.

#include "Core/NumberText.h"
#include "Core/Setting.h"
#include "Core/TransparentStringHash.h"
#include "Game/Creative/CreativeOptions.h"
#include "World/Actor.h"
#include "World/World.h"

#include <cctype>

namespace vorel
{

namespace
{
const std::string* StoredText(UWorld& World, const AActor& Device, std::string_view Option)
{
    auto& Texts = World.GetSubsystem<ZorvCreativeOptions::FOptionTexts>().Texts;
    const auto It = Texts.find(TWeakObjectPtr<AActor>(&Device));
    if (It == Texts.end()) return nullptr;
    for (const auto& [Name, Text] : It->second)
        if (Name == Option) return &Text;
    return nullptr;
}
} // namespace

void ZorvCreativeOptions::SetOptionText(UWorld& World, const AActor& Device, std::string_view Option,
                                        std::string_view Text)
{
    auto& Entries = World.GetSubsystem<FOptionTexts>().Texts[TWeakObjectPtr<AActor>(&Device)];
    for (auto& [Name, Stored] : Entries)
        if (Name == Option)
        {
            Stored = Text;
            return;
        }
    Entries.emplace_back(std::string(Option), std::string(Text));
}

std::optional<bool> ZorvCreativeOptions::GetBool(UWorld& World, const AActor& Device, std::string_view Option)
{
    const std::string* Text = StoredText(World, Device, Option);
    if (Text == nullptr) return std::nullopt;
    std::string_view View = *Text;
    while (!View.empty() && std::isspace(static_cast<unsigned char>(View.front()))) View.remove_prefix(1);
    while (!View.empty() && std::isspace(static_cast<unsigned char>(View.back()))) View.remove_suffix(1);
    for (const auto& [Word, Value] : {std::pair<std::string_view, bool>{"0", false}, {"1", true}, {"no", false},
                                      {"yes", true}, {"off", false}, {"on", true}, {"false", false}, {"true", true}})
        if (FCaseFoldEqual{}(View, Word)) return Value;
    return std::nullopt;
}

std::optional<float> ZorvCreativeOptions::GetChoice(UWorld& World, const AActor& Device, std::string_view Option,
                                                    std::span<const FChoice> Choices)
{
    const std::string* Text = StoredText(World, Device, Option);
    if (Text == nullptr) return std::nullopt;
    for (const FChoice& Choice : Choices)
        if (FCaseFoldEqual{}(*Text, Choice.Label)) return Choice.Value;
    return ParseSettingFloat(*Text);
}

} // namespace vorel
