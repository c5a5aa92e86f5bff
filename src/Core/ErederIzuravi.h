#pragma once

#include "Core/PublishedOnce.h"
#include "Core/Setting.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorel
{

// One key and its text, in the order a source gave them.
using FSettingPair = std::pair<std::string, std::string>;
using FSettingPairs = std::vector<FSettingPair>;
// The process environment as (name, value) pairs.
using FEnvironment = FSettingPairs;
// One override of RErederIzuravi::With: a value sets the key, nullopt removes it.
using FSettingOverride = std::pair<std::string, std::optional<std::string>>;

// The server settings: an immutable map from key to text with typed getters.
// Keys compare exactly, case included ("net_cull" is not "NET_CULL"). Copies
// share one map, so every world may carry its own instance cheaply, and any
// instance may be read from any thread.
//
// Two switch forms are used throughout the server besides the typed getters:
// a switch tested against "0" is on unless the value is exactly "0" (so it is
// on when absent), one tested against "1" is off unless the value is exactly
// "1". A file value true reads as "true", which neither form treats as set.
//
// Code reads a key through its declaration (Core/Setting.h): Settings[Key]
// is the value from a table of every declared key, which the instance
// resolves on the first such read and keeps; copies share it. The string
// getters below are the same rules by text: the machinery and its tests use
// them, the server's code does not.
class RErederIzuravi
{
    struct FHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view Key) const { return std::hash<std::string_view>{}(Key); }
    };

public:
    using FMap = std::unordered_map<std::string, std::string, FHash, std::equal_to<>>;

    RErederIzuravi();
    explicit RErederIzuravi(FMap Values);
    RErederIzuravi(std::initializer_list<FSettingPair> Values);

    // The value of a declared key, as its declaration reads it.
    template <typename T>
    const T& operator[](const TSetting<T>& Setting) const
    {
        return Table().Value(Setting);
    }
    // The text of a declared key, or null when absent: for a reader whose
    // rule is not the one its declaration reads.
    const std::string* TextOf(const FSettingKey& Setting) const { return Table().Text(Setting); }

    // How many times this process has looked a key up by its text: each
    // call of the getters below, and each key of a table being resolved.
    // Reads through declarations add nothing once the table is made.
    static uint64_t TextLookups();

    // The value, or nullopt when the key is absent.
    std::optional<std::string> Get(std::string_view Key) const;
    // The same without a copy: null when absent; valid while this instance lives.
    const std::string* Find(std::string_view Key) const;
    bool Contains(std::string_view Key) const { return Find(Key) != nullptr; }

    // Integer with optional surrounding white space and sign; absent or
    // unparsable (also out of int32 range) gives Default.
    int32_t Int(std::string_view Key, int32_t Default) const;
    // Floating point with white space, sign, "." and exponent; absent or
    // unparsable gives Default. Independent of any locale.
    float Float(std::string_view Key, float Default) const;
    // Exactly "0" is false, exactly "1" is true, anything else gives Default.
    bool Flag(std::string_view Key, bool Default) const;
    // The switch tested against "0": on unless the value is exactly "0".
    bool IsOnUnlessZero(std::string_view Key) const;
    // The switch tested against "1": on only when the value is exactly "1".
    bool IsOnOnlyIfOne(std::string_view Key) const;

    // A copy with the overrides applied in order; this instance is unchanged.
    RErederIzuravi With(std::span<const FSettingOverride> Overrides) const;
    RErederIzuravi With(std::initializer_list<FSettingOverride> Overrides) const;

    size_t Count() const { return Data->Map.size(); }
    const FMap& All() const { return Data->Map; }

    bool operator==(const RErederIzuravi& Other) const;
    // Lists only the number of keys: the environment may hold secrets.
    std::string ToString() const;

    // The merge of every source, later ones winning key by key: the settings
    // file (read once per process), the preset of the mode (Mode, else the
    // MODE variable, else the file's MODE), every environment variable, then
    // the preset's forced keys.
    static RErederIzuravi FromEnvironment(std::optional<std::string> Mode);
    // The same merge over an explicit environment and settings file, which is
    // read on every call (tests and tools; the server uses the overload above).
    static RErederIzuravi FromEnvironment(std::optional<std::string> Mode, const FEnvironment& Environment,
                                          const std::string& FilePath);
    // The merge itself, over pairs already read from a settings file.
    static RErederIzuravi FromSources(const FSettingPairs& FileValues, std::optional<std::string> Mode,
                                      const FEnvironment& Environment);

    // Where the settings file is looked for: VEDIZO_DIZ_EVOZ when set and not
    // empty, else beacon.jsonc or beacon.json in the Vorel.Server folder under
    // the user's local application-data folder ($XDG_DATA_HOME when absolute,
    // else ~/.local/share).
    static std::string FileLocation();
    static std::string FileLocation(const FEnvironment& Environment);

    // Reads a settings file into pairs, logging what the server must know: a
    // missing file gives nothing silently; an unreadable, malformed or
    // non-object file gives one line and nothing (never a part of it).
    static FSettingPairs ReadFile(const std::string& Path);

    // The variables of this process, in the order the process holds them.
    static FEnvironment ProcessEnvironment();

private:
    struct FData
    {
        FMap Map;
        mutable TPublishedOnce<FSettingTable> Resolved;
    };
    std::shared_ptr<const FData> Data;

    const FSettingTable& Table() const
    {
        return Data->Resolved.Get([this] { return ResolveTable(); });
    }
    // Not inline: made once per instance.
    FSettingTable ResolveTable() const;
};

// The process-wide settings: FromEnvironment(nullopt), built once on first
// request (concurrent first callers wait for the one build) and never replaced.
class ZIvorevIzozuzo
{
public:
    static const RErederIzuravi& Options();
};

} // namespace vorel
