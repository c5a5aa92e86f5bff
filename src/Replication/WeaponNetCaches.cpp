#include "Replication/WeaponNetCaches.h"

#include "Core/Class.h"
#include "Core/Log.h"
#include "Data/NativeWeaponLevels.h"
#include "Net/ClassNetCache.h"
#include "Net/Packets/Zenth/ZenthNativeLibrary.h"
#include "Replication/NativeClassNetCache.h"

#include <fmt/format.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <unordered_set>

namespace vorel
{
namespace
{

constexpr std::string_view WeaponRootLevel = "ZorvWeapon";

// Chains by level list joined with "/"; each entry owns the levels it built,
// the last one being the chain handed out.
struct FWeaponChainCache
{
    std::mutex Lock;
    std::unordered_map<std::string, std::vector<std::unique_ptr<FClassNetCache>>, FTransparentStringHash,
                       std::equal_to<>>
        ChainsByLevels;
};

FWeaponChainCache& WeaponChainCache()
{
    static FWeaponChainCache Cache;
    return Cache;
}

struct FWeaponWarnedClasses
{
    std::mutex Lock;
    std::unordered_set<std::string, FTransparentStringHash, std::equal_to<>> Names;

    // True only for the first caller with this name.
    bool AddIfAbsent(std::string_view Name)
    {
        std::lock_guard Guard(Lock);
        if (Names.find(Name) != Names.end()) return false;
        Names.emplace(Name);
        return true;
    }
};

FWeaponWarnedClasses& WeaponWarnedClasses()
{
    static FWeaponWarnedClasses Warned;
    return Warned;
}

// The native rows: every native level's fields, and for every native level a
// class row with its path from ZorvWeapon.
void AddNativeWeaponRows(FWeaponNetFieldTables& Tables)
{
    for (const FNativeWeaponLevelRow& Row : NativeWeaponLevels::Rows())
    {
        Tables.LevelFields.emplace(std::string(Row.Name),
                                   std::vector<std::string>(Row.Fields.begin(), Row.Fields.end()));
        std::vector<std::string> Path;
        for (std::string_view Level = Row.Name; !Level.empty();)
        {
            Path.emplace_back(Level);
            const auto Super = std::find_if(NativeWeaponLevels::Rows().begin(), NativeWeaponLevels::Rows().end(),
                                            [&](const FNativeWeaponLevelRow& Other) { return Other.Name == Level; });
            Level = Super->Super;
        }
        std::reverse(Path.begin(), Path.end());
        Tables.ClassLevels.emplace(std::string(Row.Name), std::move(Path));
    }
}

// Reads one table of the file: an object of name lists. Throws
// std::runtime_error with the reason on anything else.
FWeaponNetFieldTables::FListMap ReadWeaponListTable(const rapidjson::Value& Root, const char* Table)
{
    FWeaponNetFieldTables::FListMap Rows;
    const auto Member = Root.FindMember(Table);
    if (Member == Root.MemberEnd()) return Rows;
    if (!Member->value.IsObject()) throw std::runtime_error(fmt::format("{} is not an object", Table));
    for (const auto& Row : Member->value.GetObject())
    {
        const std::string Key(Row.name.GetString(), Row.name.GetStringLength());
        if (!Row.value.IsArray()) throw std::runtime_error(fmt::format("{}.{} is not a list of names", Table, Key));
        std::vector<std::string> Names;
        for (const auto& Name : Row.value.GetArray())
        {
            if (!Name.IsString()) throw std::runtime_error(fmt::format("{}.{} is not a list of names", Table, Key));
            Names.emplace_back(Name.GetString(), Name.GetStringLength());
        }
        if (!Rows.emplace(Key, std::move(Names)).second)
            throw std::runtime_error(fmt::format("{} lists {} twice", Table, Key));
    }
    return Rows;
}

// Moves From's rows into To; a key already in To or in Other is an error.
void MergeWeaponRows(FWeaponNetFieldTables::FListMap& To, FWeaponNetFieldTables::FListMap&& From,
                     const FWeaponNetFieldTables::FListMap& Other, std::string_view Table)
{
    for (auto& [Key, Names] : From)
    {
        if (To.contains(Key) || Other.contains(Key))
            throw std::runtime_error(fmt::format("{} repeats the row {}", Table, Key));
        To.emplace(Key, std::move(Names));
    }
}

void CheckWeaponRows(const FWeaponNetFieldTables& Tables)
{
    for (const auto* Classes : {&Tables.ClassLevels, &Tables.ExtraClassLevels})
    {
        for (const auto& [Key, Levels] : *Classes)
        {
            if (Levels.empty() || Levels.front() != WeaponRootLevel)
                throw std::runtime_error(fmt::format("the levels of {} do not start at {}", Key, WeaponRootLevel));
        }
    }
    // Building a weapon chain does no sorting, so a level row out of chain
    // order would silently give the client's fields the wrong indices.
    for (const auto* Levels : {&Tables.LevelFields, &Tables.ExtraLevelFields})
    {
        for (const auto& [Key, Fields] : *Levels)
        {
            if (NativeClassNetCache::OwnFieldsSorted(Fields) != Fields ||
                NativeClassNetCache::FindOrderCollision(Fields))
                throw std::runtime_error(fmt::format("the fields of level {} are not in chain order", Key));
        }
    }
}

void AddWeaponFileRows(FWeaponNetFieldTables& Tables, const std::string& Text)
{
    rapidjson::Document Document;
    constexpr unsigned Flags =
        rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag | rapidjson::kParseIterativeFlag;
    Document.Parse<Flags>(Text.data(), Text.size());
    if (Document.HasParseError())
        throw std::runtime_error(fmt::format("{} at offset {}", rapidjson::GetParseError_En(Document.GetParseError()),
                                             Document.GetErrorOffset()));
    if (!Document.IsObject()) throw std::runtime_error("the file is not a JSON object");
    for (const auto& Member : Document.GetObject())
    {
        const std::string_view Name(Member.name.GetString(), Member.name.GetStringLength());
        if (Name != "ClassLevels" && Name != "ExtraClassLevels" && Name != "LevelFields" && Name != "ExtraLevelFields")
            throw std::runtime_error(fmt::format("unknown table {}", Name));
    }

    FWeaponNetFieldTables Merged = Tables;
    FWeaponNetFieldTables::FListMap Extra = ReadWeaponListTable(Document, "ExtraClassLevels");
    MergeWeaponRows(Merged.ClassLevels, ReadWeaponListTable(Document, "ClassLevels"), Extra, "ClassLevels");
    MergeWeaponRows(Merged.ExtraClassLevels, std::move(Extra), Merged.ClassLevels, "ExtraClassLevels");
    Extra = ReadWeaponListTable(Document, "ExtraLevelFields");
    MergeWeaponRows(Merged.LevelFields, ReadWeaponListTable(Document, "LevelFields"), Extra, "LevelFields");
    MergeWeaponRows(Merged.ExtraLevelFields, std::move(Extra), Merged.LevelFields, "ExtraLevelFields");
    CheckWeaponRows(Merged);
    Tables = std::move(Merged);
}

const std::vector<std::string>* FindWeaponRow(const FWeaponNetFieldTables::FListMap& Rows, std::string_view Key)
{
    const auto Found = Rows.find(Key);
    return Found == Rows.end() ? nullptr : &Found->second;
}

// Builds or finds the chain of a level list; only under the cache's lock.
const FClassNetCache& WeaponChainForLocked(FWeaponChainCache& Cache, std::span<const std::string> LevelNames,
                                           const FClassNetCache& Base)
{
    // One reused buffer per thread: looking up a chain that exists allocates nothing.
    thread_local std::string Key;
    Key.clear();
    for (const std::string& Level : LevelNames)
    {
        if (!Key.empty()) Key.push_back('/');
        Key += Level;
    }
    if (const auto Found = Cache.ChainsByLevels.find(std::string_view(Key)); Found != Cache.ChainsByLevels.end())
        return Found->second.empty() ? Base : *Found->second.back();

    const FWeaponNetFieldTables& Tables = ZorvWeaponNetCaches::Tables();
    std::vector<std::unique_ptr<FClassNetCache>> Levels;
    const FClassNetCache* Chain = &Base;
    for (const std::string& Level : LevelNames)
    {
        const std::vector<std::string>* Fields = FindWeaponRow(Tables.LevelFields, Level);
        if (!Fields) Fields = FindWeaponRow(Tables.ExtraLevelFields, Level);
        // A level no table lists builds as an empty level.
        Levels.push_back(std::make_unique<FClassNetCache>(Chain, Fields ? *Fields : std::vector<std::string>{}));
        Chain = Levels.back().get();
    }
    Cache.ChainsByLevels.emplace(Key, std::move(Levels));
    return *Chain;
}

} // namespace

std::string FWeaponNetFieldTables::ToString() const
{
    return fmt::format("FWeaponNetFieldTables {{ ClassLevels = {}, ExtraClassLevels = {}, LevelFields = {}, "
                       "ExtraLevelFields = {} }}",
                       ClassLevels.size(), ExtraClassLevels.size(), LevelFields.size(), ExtraLevelFields.size());
}

std::filesystem::path ZorvWeaponNetCaches::DataFile()
{
    return ZenthNativeLibrary::ProgramFolder() / "Content" / "NetFields" / "WeaponNetFields.json";
}

FWeaponNetFieldTables ZorvWeaponNetCaches::ReadTables(const std::filesystem::path& File)
{
    FWeaponNetFieldTables Tables;
    AddNativeWeaponRows(Tables);

    std::error_code Error;
    if (!std::filesystem::exists(File, Error)) return Tables;
    std::ifstream Stream(File, std::ios::binary);
    std::ostringstream Text;
    Text << Stream.rdbuf();
    try
    {
        if (!Stream) throw std::runtime_error("the file cannot be read");
        AddWeaponFileRows(Tables, Text.str());
    }
    catch (const std::exception& Failure)
    {
        Log::Line(fmt::format("ZorvWeaponNetCaches: {} is not usable ({}) - only the native weapon levels are known.",
                              File.string(), Failure.what()));
    }
    return Tables;
}

const FWeaponNetFieldTables& ZorvWeaponNetCaches::Tables()
{
    static const FWeaponNetFieldTables Loaded = ReadTables(DataFile());
    return Loaded;
}

std::optional<std::string_view> ZorvWeaponNetCaches::ClassNameOfPath(std::optional<std::string_view> ClassPath)
{
    if (!ClassPath) return std::nullopt;
    const size_t Dot = ClassPath->rfind('.');
    return Dot == std::string_view::npos ? *ClassPath : ClassPath->substr(Dot + 1);
}

std::optional<std::string_view> ZorvWeaponNetCaches::ClassNameOf(const UClass* WeaponClass)
{
    if (!WeaponClass || !WeaponClass->ClassPath) return std::nullopt;
    return ClassNameOfPath(std::string_view(*WeaponClass->ClassPath));
}

const std::vector<std::string>* ZorvWeaponNetCaches::ClassLevelsOf(std::string_view ClassName)
{
    const FWeaponNetFieldTables& Loaded = Tables();
    if (const auto* Levels = FindWeaponRow(Loaded.ClassLevels, ClassName)) return Levels;
    return FindWeaponRow(Loaded.ExtraClassLevels, ClassName);
}

const FClassNetCache& ZorvWeaponNetCaches::For(const UClass* WeaponClass, const FClassNetCache& Base)
{
    return ForClassName(ClassNameOf(WeaponClass), Base);
}

const FClassNetCache& ZorvWeaponNetCaches::ForClassName(std::optional<std::string_view> ClassName,
                                                        const FClassNetCache& Base)
{
    if (ClassName)
    {
        if (const std::vector<std::string>* Levels = ClassLevelsOf(*ClassName)) return For(*Levels, Base);
        if (WeaponWarnedClasses().AddIfAbsent(*ClassName))
            Log::Line(fmt::format("ZorvWeaponNetCaches: no chain known for '{}' - falling back to the bare "
                                  "AZorvWeapon chain. Any client RPC addressed to this weapon may decode with the "
                                  "wrong field width. Re-run Tools/NetFieldVerify/gen_weapon_net_fields against a "
                                  "Dumper-7 dump taken while holding this weapon.",
                                  *ClassName));
    }
    static const std::string BareLevels[] = {std::string(WeaponRootLevel)};
    return For(BareLevels, Base);
}

const FClassNetCache& ZorvWeaponNetCaches::For(std::span<const std::string> LevelNames, const FClassNetCache& Base)
{
    FWeaponChainCache& Cache = WeaponChainCache();
    std::lock_guard Guard(Cache.Lock);
    return WeaponChainForLocked(Cache, LevelNames, Base);
}

bool ZorvWeaponNetCaches::IsRanged(const UClass* WeaponClass)
{
    return IsRangedClassName(ClassNameOf(WeaponClass));
}

bool ZorvWeaponNetCaches::IsRangedClassName(std::optional<std::string_view> ClassName)
{
    if (!ClassName) return false;
    const std::vector<std::string>* Levels = ClassLevelsOf(*ClassName);
    return Levels && std::find(Levels->begin(), Levels->end(), "ZorvWeaponRanged") != Levels->end();
}

} // namespace vorel
