#pragma once

#include "Core/TransparentStringHash.h"
#include "Game/Cosmetics/CosmeticLoadout.h"
#include "Game/Cosmetics/EmoteAssets.h"

#include <rapidjson/document.h>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorel
{

class UWorld;

// Outfits and moving emotes that the compiled-in tables lack, added by an
// operator in JSON files without rebuilding the server. Each file is one
// array of objects; "BackendType" says what an object is: "OrvaneCharacter"
// (an outfit: "Id", "ItemPath", "Parts", "HeroTypePath") or "OrvaneDance" (a
// moving emote: "Id", "Moving": true, "ForwardOnly", "WalkSpeed", "Name").
// Comments and trailing commas are allowed.
//
// The files are read once per process for each of two caches, the outfits
// (for locker resolution) and the moving emotes (for the emote system), each
// built by its first call and never again, shared by every world. One lock
// covers both, held for a whole call, the first build with its reading
// included, so every caller sees either no cache or a complete one.
class ExtraCosmeticLoadout
{
public:
    using FOutfits =
        std::unordered_map<std::string, ZorvCosmeticLoadout::FCharacter, FCaseFoldHash, FCaseFoldEqual>;
    using FEmotes = std::unordered_map<std::string, ZorvEmoteAssets::FEmoteAsset, FCaseFoldHash, FCaseFoldEqual>;

    struct FEmoteLookup
    {
        bool bFound = false;
        ZorvEmoteAssets::FEmoteAsset Emote;
    };

    // The outfit cache, built on the first call from the files that
    // VOREL_EXTRA_COSMETICS of that world's settings lists. Always the same
    // map object; empty when there are no files or no usable entries.
    static const FOutfits& Load(const UWorld& World);
    // The moving emote of an emote id (the text after the last "." of its
    // path), from the cache built on the first call from the files that the
    // process's VOREL_EXTRA_COSMETICS lists. Not found: false and an empty row.
    static FEmoteLookup EmoteFor(std::string_view EmoteId);

    // The files to read: those the setting lists (split at ";", trimmed,
    // empty entries dropped), in its order, when the setting is present,
    // even empty; otherwise every "*.json" file directly in the
    // Vorel.Server/ExtraCosmetics folder under the user's local
    // application-data folder (under the working directory when there is
    // none), in OrderListedFiles order; none when that folder is missing.
    static std::vector<std::string> Files(const std::optional<std::string>& Setting);
    // The order the files found by listing the extra-cosmetics folder are
    // read in: by the whole path, ordinally with letters compared after
    // simple upper-casing, paths that compare equal keeping their listing
    // order. Files named by VOREL_EXTRA_COSMETICS are read as listed there.
    static void OrderListedFiles(std::vector<std::string>& Paths);
    // The string member Key of an object, matched ignoring case, the first
    // such member counting (a first match that is not a string counts as
    // missing); none when missing. Throws std::invalid_argument when the
    // element is not an object.
    static std::optional<std::string> Text(const rapidjson::Value& Element, std::string_view Key);

    // What one cache's build reads from the files, in order, each logged as
    // the cache's build logs it (a count line per file that added entries, a
    // SKIPPED line per file that failed); Load and EmoteFor store these.
    static FOutfits ReadOutfits(const std::vector<std::string>& Files);
    static FEmotes ReadEmotes(const std::vector<std::string>& Files);
};

} // namespace vorel
