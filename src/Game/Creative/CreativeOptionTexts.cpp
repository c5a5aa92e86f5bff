// minimal: subsystem 16 (creative device options), until its own work lands.

#include "Core/NumberText.h"
#include "Core/Setting.h"
#include "Core/TransparentStringHash.h"
#include "Game/Creative/CreativeOptions.h"
#include "World/Actor.h"
#include "World/World.h"

#include <algorithm>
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

bool Unreserved(unsigned char C)
{
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '-' || C == '_' ||
           C == '.' || C == '~';
}

void Escape(std::string& Out, std::string_view Text)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    for (const char C : Text)
    {
        const auto Byte = static_cast<unsigned char>(C);
        if (Unreserved(Byte))
            Out += C;
        else
        {
            Out += '%';
            Out += Hex[Byte >> 4];
            Out += Hex[Byte & 15];
        }
    }
}

int HexValue(char C)
{
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    return -1;
}

// A "%" not followed by two hex digits stays as it is.
std::string Unescape(std::string_view Text)
{
    std::string Out;
    Out.reserve(Text.size());
    for (size_t Index = 0; Index < Text.size(); ++Index)
    {
        if (Text[Index] == '%' && Index + 2 < Text.size())
        {
            const int High = HexValue(Text[Index + 1]);
            const int Low = HexValue(Text[Index + 2]);
            if (High >= 0 && Low >= 0)
            {
                Out += static_cast<char>(High * 16 + Low);
                Index += 2;
                continue;
            }
        }
        Out += Text[Index];
    }
    return Out;
}
} // namespace

void ZorvCreativeOptions::Set(UWorld& World, const AActor& Actor,
                              std::span<const std::pair<std::string, std::string>> Pairs)
{
    auto& Entries = World.GetSubsystem<FOptionTexts>().Texts[TWeakObjectPtr<AActor>(&Actor)];
    for (const auto& [Key, Value] : Pairs)
    {
        const auto Found = std::find_if(Entries.begin(), Entries.end(),
                                        [&](const auto& Entry) { return FCaseFoldEqual{}(Entry.first, Key); });
        if (Found != Entries.end())
            Found->second = Value;
        else
            Entries.emplace_back(Key, Value);
    }
}

void ZorvCreativeOptions::PublishIsland(UWorld& World, const AActor& Volume,
                                        std::span<const std::pair<std::string, std::string>> Settings)
{
    auto& Entries = World.GetSubsystem<FOptionTexts>().Texts[TWeakObjectPtr<AActor>(&Volume)];
    Entries.assign(Settings.begin(), Settings.end());
}

std::optional<std::string> ZorvCreativeOptions::OptionText(UWorld& World, const AActor& Device, std::string_view Option)
{
    const std::string* Text = StoredText(World, Device, Option);
    if (Text == nullptr) return std::nullopt;
    return *Text;
}

std::string ZorvCreativeOptions::Encode(std::span<const std::pair<std::string, std::string>> Pairs)
{
    std::vector<const std::pair<std::string, std::string>*> Sorted;
    Sorted.reserve(Pairs.size());
    for (const auto& Pair : Pairs) Sorted.push_back(&Pair);
    std::sort(Sorted.begin(), Sorted.end(), [](const auto* A, const auto* B) { return A->first < B->first; });
    std::string Out;
    for (const auto* Pair : Sorted)
    {
        if (!Out.empty()) Out += '&';
        Escape(Out, Pair->first);
        Out += '=';
        Escape(Out, Pair->second);
    }
    return Out;
}

std::vector<std::pair<std::string, std::string>> ZorvCreativeOptions::Decode(const std::optional<std::string>& Text)
{
    std::vector<std::pair<std::string, std::string>> Pairs;
    if (!Text || Text->empty()) return Pairs;
    std::string_view Rest = *Text;
    for (;;)
    {
        const size_t Amp = Rest.find('&');
        const std::string_view Piece = Rest.substr(0, Amp);
        const size_t Equals = Piece.find('=');
        if (Equals == std::string_view::npos)
            Pairs.emplace_back(Unescape(Piece), std::string());
        else
            Pairs.emplace_back(Unescape(Piece.substr(0, Equals)), Unescape(Piece.substr(Equals + 1)));
        if (Amp == std::string_view::npos) break;
        Rest.remove_prefix(Amp + 1);
    }
    return Pairs;
}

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
