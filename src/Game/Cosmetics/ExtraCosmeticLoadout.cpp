#include "Game/Cosmetics/ExtraCosmeticLoadout.h"

#include "Core/ErederIzuravi.h"
#include "Core/LocalFiles.h"
#include "Core/Log.h"
#include "Game/Cosmetics/CosmeticsSettings.h"
#include "World/World.h"

#include <fmt/format.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace vorel
{

namespace
{

// Both caches and their lock. A cache is none until its first build ends.
struct FExtraCosmeticCaches
{
    std::mutex Lock;
    std::unique_ptr<const ExtraCosmeticLoadout::FOutfits> Outfits;
    std::unique_ptr<const ExtraCosmeticLoadout::FEmotes> Emotes;
};

FExtraCosmeticCaches& Caches()
{
    static FExtraCosmeticCaches Instance;
    return Instance;
}

// Why a file was abandoned: the kind of error and its message.
struct FFileFailure
{
    std::string Kind;
    std::string Message;
};

bool IsExtraBlank(char C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\f' || C == '\v'; }

// A path the asset registry takes: a package, ".", an object.
bool IsAssetPath(std::string_view Path) { return Path.find('.') != std::string_view::npos; }

// The last member named exactly Key, or null.
const rapidjson::Value* ExactLast(const rapidjson::Value& Element, std::string_view Key)
{
    const rapidjson::Value* Found = nullptr;
    for (auto Member = Element.MemberBegin(); Member != Element.MemberEnd(); ++Member)
        if (std::string_view(Member->name.GetString(), Member->name.GetStringLength()) == Key) Found = &Member->value;
    return Found;
}

bool ExactLastIsTrue(const rapidjson::Value& Element, std::string_view Key)
{
    const rapidjson::Value* Value = ExactLast(Element, Key);
    return Value != nullptr && Value->IsTrue();
}

// An optional path of an outfit: absent and empty are none; false when it
// is there but no asset path, which makes the element a bad one.
bool ReadOptionalPath(const std::optional<std::string>& Text, std::optional<std::string>& Into)
{
    if (!Text || Text->empty()) return true;
    if (!IsAssetPath(*Text)) return false;
    Into = *Text;
    return true;
}

// One outfit element; none for an element to skip.
std::optional<std::pair<std::string, ZorvCosmeticLoadout::FCharacter>> OutfitOf(const rapidjson::Value& Element)
{
    if (ExtraCosmeticLoadout::Text(Element, "BackendType") != "OrvaneCharacter") return std::nullopt;
    std::optional<std::string> Id = ExtraCosmeticLoadout::Text(Element, "Id");
    if (!Id || Id->empty()) return std::nullopt;
    std::optional<std::string> ItemPath = ExtraCosmeticLoadout::Text(Element, "ItemPath");
    // A path the asset registry refuses would fail every login wearing it.
    if (!ItemPath || !IsAssetPath(*ItemPath)) return std::nullopt;
    const rapidjson::Value* PartList = ExactLast(Element, "Parts");
    if (PartList == nullptr || !PartList->IsArray()) return std::nullopt;
    auto Parts = std::make_shared<ZorvCosmeticLoadout::FParts>();
    for (rapidjson::SizeType Slot = 0; Slot < PartList->Size() && Slot < Parts->size(); ++Slot)
    {
        const rapidjson::Value& Entry = (*PartList)[Slot];
        if (!Entry.IsString()) continue;
        if (!ReadOptionalPath(std::string(Entry.GetString(), Entry.GetStringLength()), (*Parts)[Slot]))
            return std::nullopt;
    }
    std::optional<std::string> HeroTypePath;
    if (!ReadOptionalPath(ExtraCosmeticLoadout::Text(Element, "HeroTypePath"), HeroTypePath)) return std::nullopt;
    return std::pair{std::move(*Id), ZorvCosmeticLoadout::FCharacter{std::move(ItemPath), std::move(HeroTypePath),
                                                                     std::move(Parts)}};
}

// One moving-emote element; none for an element to skip. A walk speed that
// no float holds fails the whole file.
std::optional<std::pair<std::string, ZorvEmoteAssets::FEmoteAsset>> EmoteOf(const rapidjson::Value& Element,
                                                                            size_t Index)
{
    if (ExtraCosmeticLoadout::Text(Element, "BackendType") != "OrvaneDance") return std::nullopt;
    std::optional<std::string> Id = ExtraCosmeticLoadout::Text(Element, "Id");
    if (!Id || Id->empty() || !ExactLastIsTrue(Element, "Moving")) return std::nullopt;
    ZorvEmoteAssets::FEmoteAsset Emote;
    Emote.Kind = ZorvEmoteAssets::EEmoteKind::Dance;
    Emote.bMovingEmote = true;
    Emote.bMoveForwardOnly = ExactLastIsTrue(Element, "ForwardOnly");
    Emote.WalkForwardSpeed = std::numeric_limits<float>::quiet_NaN();
    if (const rapidjson::Value* Speed = ExactLast(Element, "WalkSpeed"); Speed != nullptr && Speed->IsNumber())
    {
        const double Value = Speed->GetDouble();
        if (!std::isfinite(Value) || std::fabs(Value) > double(FLT_MAX))
            throw std::range_error(fmt::format("element {} has a WalkSpeed of {} that no single-precision float holds",
                                               Index + 1, Value));
        Emote.WalkForwardSpeed = static_cast<float>(Value);
    }
    std::optional<std::string> Name = ExtraCosmeticLoadout::Text(Element, "Name");
    Emote.DisplayName = Name ? std::move(*Name) : *Id;
    return std::pair{std::move(*Id), std::move(Emote)};
}

// Reads every file in order into Into; Element gives the entry of an object
// element or none. What one file added stays when a later part of it fails.
template <typename TMap, typename TElement>
void ReadFilesInto(const std::vector<std::string>& Files, TMap& Into, std::string_view What, TElement&& Element)
{
    const size_t MaxBytes = static_cast<size_t>(ZIvorevIzozuzo::Options()[CosmeticsSettings::ExtraCosmeticsMaxBytes]);
    for (const std::string& File : Files)
    {
        size_t Count = 0;
        std::optional<FFileFailure> Failure;
        std::string Reason;
        const std::optional<std::string> Text = LocalFiles::ReadRegular(File, MaxBytes, Reason);
        if (!Text)
        {
            Failure = FFileFailure{"ReadError", Reason};
        }
        else
        {
            std::string_view Json = *Text;
            if (Json.starts_with("\xEF\xBB\xBF")) Json.remove_prefix(3);
            rapidjson::Document Document;
            constexpr unsigned Flags = rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag |
                                       rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;
            Document.Parse<Flags>(Json.data(), Json.size());
            if (Document.HasParseError())
            {
                Failure = FFileFailure{"JsonError", fmt::format("{} (at byte {})",
                                                                rapidjson::GetParseError_En(Document.GetParseError()),
                                                                Document.GetErrorOffset())};
            }
            else if (!Document.IsArray())
            {
                Failure = FFileFailure{"FormatError", "the root is not an array"};
            }
            else
            {
                for (rapidjson::SizeType Index = 0; Index < Document.Size() && !Failure; ++Index)
                {
                    const rapidjson::Value& Value = Document[Index];
                    if (!Value.IsObject())
                    {
                        Failure = FFileFailure{"FormatError", fmt::format("element {} is not an object", Index + 1)};
                        break;
                    }
                    try
                    {
                        auto Entry = Element(Value, size_t(Index));
                        if (!Entry) continue;
                        Into.insert_or_assign(std::move(Entry->first), std::move(Entry->second));
                        ++Count;
                    }
                    catch (const std::range_error& Error)
                    {
                        Failure = FFileFailure{"RangeError", Error.what()};
                    }
                }
            }
        }
        if (Count > 0) Log::Format("ExtraCosmeticLoadout: {} {} from {}", Count, What, File);
        if (Failure)
            Log::Format("ExtraCosmeticLoadout: SKIPPED {}: {}: {}", File, Failure->Kind, Failure->Message);
    }
}

template <typename TMap, typename TBuild>
const TMap& CacheOf(std::unique_ptr<const TMap>& Cache, TBuild&& Build)
{
    if (Cache == nullptr)
    {
        try
        {
            Cache = std::make_unique<const TMap>(Build());
        }
        catch (const std::exception& Error)
        {
            // The cache stays none, so the next call reads the files again.
            Log::Format("ExtraCosmeticLoadout: could not read the extra cosmetics ({}) - none this time",
                                  Error.what());
            static const TMap Empty;
            return Empty;
        }
    }
    return *Cache;
}

} // namespace

const ExtraCosmeticLoadout::FOutfits& ExtraCosmeticLoadout::Load(const UWorld& World)
{
    FExtraCosmeticCaches& State = Caches();
    const std::lock_guard Guard(State.Lock);
    return CacheOf(State.Outfits,
                   [&World] { return ReadOutfits(Files(World.Options[CosmeticsSettings::ExtraCosmetics])); });
}

ExtraCosmeticLoadout::FEmoteLookup ExtraCosmeticLoadout::EmoteFor(std::string_view EmoteId)
{
    FExtraCosmeticCaches& State = Caches();
    const std::lock_guard Guard(State.Lock);
    const FEmotes& Emotes = CacheOf(
        State.Emotes, [] { return ReadEmotes(Files(ZIvorevIzozuzo::Options()[CosmeticsSettings::ExtraCosmetics])); });
    const auto Found = Emotes.find(EmoteId);
    if (Found == Emotes.end()) return FEmoteLookup{};
    return FEmoteLookup{true, Found->second};
}

std::vector<std::string> ExtraCosmeticLoadout::Files(const std::optional<std::string>& Setting)
{
    std::vector<std::string> Out;
    if (Setting)
    {
        std::string_view Rest = *Setting;
        for (;;)
        {
            const size_t Semicolon = Rest.find(';');
            std::string_view Entry = Rest.substr(0, Semicolon);
            while (!Entry.empty() && IsExtraBlank(Entry.front())) Entry.remove_prefix(1);
            while (!Entry.empty() && IsExtraBlank(Entry.back())) Entry.remove_suffix(1);
            if (!Entry.empty()) Out.emplace_back(Entry);
            if (Semicolon == std::string_view::npos) break;
            Rest.remove_prefix(Semicolon + 1);
        }
        return Out;
    }
    const std::string Data = LocalFiles::ApplicationDataFolder(RErederIzuravi::ProcessEnvironment());
    const std::filesystem::path Folder =
        (Data.empty() ? std::filesystem::path() : std::filesystem::path(Data)) / "Vorel.Server" / "ExtraCosmetics";
    std::error_code Error;
    if (!std::filesystem::is_directory(Folder, Error)) return Out;
    // A folder that cannot be listed counts as empty.
    std::filesystem::directory_iterator Entries(Folder, Error);
    if (Error) return Out;
    for (const std::filesystem::directory_iterator End; Entries != End; Entries.increment(Error))
    {
        if (Error) return {};
        const std::filesystem::path& Path = Entries->path();
        if (Path.extension() != ".json" || Entries->is_directory(Error)) continue;
        Out.push_back(Path.string());
    }
    OrderListedFiles(Out);
    return Out;
}

void ExtraCosmeticLoadout::OrderListedFiles(std::vector<std::string>& Paths)
{
    std::stable_sort(Paths.begin(), Paths.end(), [](const std::string& A, const std::string& B) {
        return ZorvCosmeticLoadout::NameBefore(A, B);
    });
}

std::optional<std::string> ExtraCosmeticLoadout::Text(const rapidjson::Value& Element, std::string_view Key)
{
    if (!Element.IsObject()) throw std::invalid_argument("the element is not a JSON object");
    for (auto Member = Element.MemberBegin(); Member != Element.MemberEnd(); ++Member)
    {
        if (!ZorvCosmeticLoadout::SameName(std::string_view(Member->name.GetString(), Member->name.GetStringLength()),
                                           Key))
            continue;
        if (!Member->value.IsString()) return std::nullopt;
        return std::string(Member->value.GetString(), Member->value.GetStringLength());
    }
    return std::nullopt;
}

ExtraCosmeticLoadout::FOutfits ExtraCosmeticLoadout::ReadOutfits(const std::vector<std::string>& Files)
{
    FOutfits Out;
    ReadFilesInto(Files, Out, "outfit(s)", [](const rapidjson::Value& Element, size_t) { return OutfitOf(Element); });
    return Out;
}

ExtraCosmeticLoadout::FEmotes ExtraCosmeticLoadout::ReadEmotes(const std::vector<std::string>& Files)
{
    FEmotes Out;
    ReadFilesInto(Files, Out, "moving emote(s)",
                  [](const rapidjson::Value& Element, size_t Index) { return EmoteOf(Element, Index); });
    return Out;
}

} // namespace vorel
