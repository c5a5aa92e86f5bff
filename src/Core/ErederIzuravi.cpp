#include "Core/ErederIzuravi.h"

#include "Core/CoreSettings.h"
#include "Core/GameModePresets.h"
#include "Core/InvariantNumber.h"
#include "Core/LocalFiles.h"
#include "Core/Log.h"
#include "Core/PublishedOnce.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <unordered_set>

extern char** environ;

namespace vorel
{

namespace
{

const std::string* Lookup(const FEnvironment& Environment, std::string_view Name)
{
    for (const FSettingPair& Variable : Environment)
        if (Variable.first == Name) return &Variable.second;
    return nullptr;
}

bool IsBlankText(std::string_view Text)
{
    return std::all_of(Text.begin(), Text.end(), [](char C) { return FInvariantNumber::IsBlank(C); });
}

// An existing file that is not a folder; anything that cannot be looked at
// counts as missing, as for a file that is simply not there.
bool IsExistingFile(const std::string& Path)
{
    std::error_code Error;
    const auto Status = std::filesystem::status(Path, Error);
    return !Error && std::filesystem::exists(Status) && !std::filesystem::is_directory(Status);
}

// JSON nesting beyond this is refused rather than walked; the settings file is
// one flat object, so only a broken or hostile file comes near it.
constexpr int MaxJsonDepth = 64;

// Collects the top-level properties of the settings file. Numbers arrive as
// the text the file holds (the reader is told to keep them as strings), so
// "1.50" stays "1.50" and "1e3" stays "1e3".
class FTopLevelPairs : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, FTopLevelPairs>
{
public:
    FSettingPairs Pairs;
    bool bRootIsObject = false;
    bool bTooDeep = false;
    // Set when the text being read has its numbers masked (MaskNumbers): the
    // original text of each by the offset just past its mask, and the stream.
    const std::unordered_map<size_t, std::string_view>* MaskedNumbers = nullptr;
    const rapidjson::MemoryStream* MaskedStream = nullptr;

    bool Null() { return true; }
    bool Bool(bool bValue) { return Take(bValue ? "true" : "false"); }
    bool RawNumber(const char* Text, rapidjson::SizeType Length, bool)
    {
        if (MaskedNumbers)
        {
            // A masked number is one "0": the stream stands just past it.
            const auto Found = MaskedNumbers->find(MaskedStream->Tell());
            if (Found != MaskedNumbers->end()) return Take(Found->second);
        }
        return Take({Text, Length});
    }
    bool String(const char* Text, rapidjson::SizeType Length, bool) { return Take({Text, Length}); }
    bool Key(const char* Text, rapidjson::SizeType Length, bool)
    {
        if (Depth == 1) PendingKey.assign(Text, Length);
        return true;
    }
    bool StartObject()
    {
        if (Depth == 0) bRootIsObject = true;
        return Open();
    }
    bool StartArray() { return Open(); }
    bool EndObject(rapidjson::SizeType)
    {
        --Depth;
        return true;
    }
    bool EndArray(rapidjson::SizeType)
    {
        --Depth;
        return true;
    }

private:
    int Depth = 0;
    std::string PendingKey;

    bool Open()
    {
        if (++Depth > MaxJsonDepth)
        {
            bTooDeep = true;
            return false;
        }
        return true;
    }
    bool Take(std::string_view Value)
    {
        // Only values directly inside the top-level object are settings;
        // nested objects and arrays are skipped whole.
        if (Depth == 1 && bRootIsObject) Pairs.emplace_back(PendingKey, std::string(Value));
        return true;
    }
};

// The length of the JSON number at the start of Text (-?(0|[1-9]d*)(.d+)?([eE][+-]?d+)?),
// 0 when none starts there.
size_t JsonNumberLength(std::string_view Text)
{
    const auto Digits = [&](size_t At) {
        size_t End = At;
        while (End < Text.size() && Text[End] >= '0' && Text[End] <= '9') ++End;
        return End;
    };
    size_t At = !Text.empty() && Text[0] == '-' ? 1 : 0;
    if (At >= Text.size() || Text[At] < '0' || Text[At] > '9') return 0;
    At = Text[At] == '0' ? At + 1 : Digits(At);
    if (At + 1 < Text.size() && Text[At] == '.' && Text[At + 1] >= '0' && Text[At + 1] <= '9') At = Digits(At + 1);
    if (At < Text.size() && (Text[At] == 'e' || Text[At] == 'E'))
    {
        size_t Exponent = At + 1;
        if (Exponent < Text.size() && (Text[Exponent] == '+' || Text[Exponent] == '-')) ++Exponent;
        if (Exponent < Text.size() && Text[Exponent] >= '0' && Text[Exponent] <= '9') At = Digits(Exponent);
    }
    return At;
}

// The reader refuses a number too large for a double even when it hands
// numbers over as text, but a settings value is text and a number in the file
// is kept exactly as written, whatever its size. So a file refused for that is
// read again from a copy in which every number outside strings and comments is
// a "0" padded with blanks to its length (so every offset and any other
// fault's position stay as they were); Originals maps the offset just past each
// mask to the number's own text.
std::string MaskNumbers(std::string_view Json, std::unordered_map<size_t, std::string_view>& Originals)
{
    std::string Masked(Json);
    const auto IsLetter = [](char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); };
    size_t At = 0;
    while (At < Json.size())
    {
        const char C = Json[At];
        if (C == '"')
        {
            for (++At; At < Json.size() && Json[At] != '"'; ++At)
                if (Json[At] == '\\') ++At;
            ++At;
        }
        else if (Json.substr(At, 2) == "//")
        {
            At = Json.find('\n', At);
        }
        else if (Json.substr(At, 2) == "/*")
        {
            At = Json.find("*/", At + 2);
            if (At != std::string_view::npos) At += 2;
        }
        else if (IsLetter(C))
        {
            while (At < Json.size() && IsLetter(Json[At])) ++At; // true, false, null
        }
        else if (const size_t Length = JsonNumberLength(Json.substr(At)); Length > 0)
        {
            Originals.emplace(At + 1, Json.substr(At, Length));
            Masked[At] = '0';
            std::fill(Masked.begin() + static_cast<std::ptrdiff_t>(At + 1),
                      Masked.begin() + static_cast<std::ptrdiff_t>(At + Length), ' ');
            At += Length;
        }
        else
        {
            ++At;
        }
    }
    return Masked;
}

std::string Position(std::string_view Text, size_t Offset)
{
    Offset = std::min(Offset, Text.size());
    const std::string_view Before = Text.substr(0, Offset);
    const size_t Line = static_cast<size_t>(std::count(Before.begin(), Before.end(), '\n')) + 1;
    const size_t LineStart = Before.rfind('\n');
    const size_t Column = Offset - (LineStart == std::string_view::npos ? 0 : LineStart + 1) + 1;
    return fmt::format("line {}, column {}", Line, Column);
}

// The settings file is one flat object of a few hundred keys at most; a file
// larger than this is not one, and reading on would only cost memory and time.
constexpr size_t MaxSettingsFileBytes = 1024 * 1024;

void LogUnreadable(const std::string& Path, std::string_view Reason)
{
    Log::Line(fmt::format("RErederIzuravi: {} could not be read and was ignored: {}", Path, Reason));
}

std::atomic<uint64_t> GTextLookups{0};

const std::string* FindInMap(const RErederIzuravi::FMap& Map, std::string_view Key)
{
    const auto Found = Map.find(Key);
    return Found == Map.end() ? nullptr : &Found->second;
}

// The settings file's pairs, loaded by the process's first FromEnvironment and
// kept for the life of the process: an edit of the file during a run changes
// nothing.
TPublishedOnce<FSettingPairs>& ProcessFileValues()
{
    static TPublishedOnce<FSettingPairs> Values;
    return Values;
}

} // namespace

RErederIzuravi::RErederIzuravi()
{
    static const std::shared_ptr<const FData> Empty = std::make_shared<const FData>();
    Data = Empty;
}

RErederIzuravi::RErederIzuravi(FMap InValues) : Data(std::make_shared<const FData>(std::move(InValues))) {}

RErederIzuravi::RErederIzuravi(std::initializer_list<FSettingPair> InValues)
{
    FMap Map;
    for (const FSettingPair& Pair : InValues) Map.insert_or_assign(Pair.first, Pair.second);
    Data = std::make_shared<const FData>(std::move(Map));
}

uint64_t RErederIzuravi::TextLookups() { return GTextLookups.load(std::memory_order_relaxed); }

const std::string* RErederIzuravi::Find(std::string_view Key) const
{
    GTextLookups.fetch_add(1, std::memory_order_relaxed);
    return FindInMap(Data->Map, Key);
}

FSettingTable RErederIzuravi::ResolveTable() const
{
    return FSettingTable([this](std::string_view Key) {
        GTextLookups.fetch_add(1, std::memory_order_relaxed);
        return FindInMap(Data->Map, Key);
    });
}

std::optional<std::string> RErederIzuravi::Get(std::string_view Key) const
{
    if (const std::string* Value = Find(Key)) return *Value;
    return std::nullopt;
}

int32_t RErederIzuravi::Int(std::string_view Key, int32_t Default) const
{
    const std::string* Value = Find(Key);
    return Value ? FInvariantNumber::ParseInt32(*Value).value_or(Default) : Default;
}

float RErederIzuravi::Float(std::string_view Key, float Default) const
{
    const std::string* Value = Find(Key);
    if (!Value) return Default;
    // A number too large for a float gives the default, as an unparsable one
    // does, not an infinity (ParseSettingFloat).
    return ParseSettingFloat(*Value).value_or(Default);
}

bool RErederIzuravi::Flag(std::string_view Key, bool Default) const
{
    const std::string* Value = Find(Key);
    if (!Value) return Default;
    if (*Value == "0") return false;
    if (*Value == "1") return true;
    return Default;
}

bool RErederIzuravi::IsOnUnlessZero(std::string_view Key) const
{
    const std::string* Value = Find(Key);
    return !Value || *Value != "0";
}

bool RErederIzuravi::IsOnOnlyIfOne(std::string_view Key) const
{
    const std::string* Value = Find(Key);
    return Value && *Value == "1";
}

RErederIzuravi RErederIzuravi::With(std::span<const FSettingOverride> Overrides) const
{
    FMap Copy = Data->Map;
    for (const auto& [Key, Value] : Overrides)
    {
        if (Value) Copy.insert_or_assign(Key, *Value);
        else Copy.erase(Key);
    }
    return RErederIzuravi(std::move(Copy));
}

RErederIzuravi RErederIzuravi::With(std::initializer_list<FSettingOverride> Overrides) const
{
    return With(std::span<const FSettingOverride>(Overrides.begin(), Overrides.size()));
}

bool RErederIzuravi::operator==(const RErederIzuravi& Other) const
{
    return Data == Other.Data || Data->Map == Other.Data->Map;
}

std::string RErederIzuravi::ToString() const { return fmt::format("RErederIzuravi {{ Count = {} }}", Count()); }

RErederIzuravi RErederIzuravi::FromSources(const FSettingPairs& FileValues, std::optional<std::string> Mode,
                                           const FEnvironment& Environment)
{
    FMap Map;
    for (const auto& [Key, Value] : FileValues) Map.insert_or_assign(Key, Value);

    if (!Mode)
    {
        if (const std::string* FromEnvironment = Lookup(Environment, CoreSettings::Mode.Key()))
            Mode = *FromEnvironment;
        else if (const auto FromFile = Map.find(CoreSettings::Mode.Key()); FromFile != Map.end())
            Mode = FromFile->second;
    }
    const bool bHasMode = Mode && !IsBlankText(*Mode);

    if (bHasMode)
    {
        if (const FGameModePreset* Preset = FGameModePresets::For(*Mode))
        {
            for (const FSettingView& Setting : Preset->Values)
                Map.insert_or_assign(std::string(Setting.Key), std::string(Setting.Value));
        }
        else
        {
            Log::Line(fmt::format("RErederIzuravi: MODE '{}' has no preset - only its rules (if any) change", *Mode));
        }
    }

    for (const auto& [Name, Value] : Environment) Map.insert_or_assign(Name, Value);

    if (bHasMode)
    {
        // An explicit mode argument wins over a MODE variable.
        Map.insert_or_assign(CoreSettings::Mode.Key(), *Mode);
        for (const FSettingView& Setting : FGameModePresets::Forced(*Mode))
        {
            auto Existing = Map.find(Setting.Key);
            if (Existing == Map.end())
            {
                Map.emplace(std::string(Setting.Key), std::string(Setting.Value));
                continue;
            }
            if (Existing->second != Setting.Value)
            {
                Log::Line(fmt::format("RErederIzuravi: MODE '{}' fixes {}={} (the environment said {}).", *Mode,
                                      Setting.Key, Setting.Value, Existing->second));
                Existing->second = std::string(Setting.Value);
            }
        }
    }
    return RErederIzuravi(std::move(Map));
}

RErederIzuravi RErederIzuravi::FromEnvironment(std::optional<std::string> Mode)
{
    const FEnvironment Environment = ProcessEnvironment();
    const FSettingPairs& FileValues =
        ProcessFileValues().Get([&Environment] { return ReadFile(FileLocation(Environment)); });
    return FromSources(FileValues, std::move(Mode), Environment);
}

RErederIzuravi RErederIzuravi::FromEnvironment(std::optional<std::string> Mode, const FEnvironment& Environment,
                                               const std::string& FilePath)
{
    return FromSources(ReadFile(FilePath), std::move(Mode), Environment);
}

std::string RErederIzuravi::FileLocation() { return FileLocation(ProcessEnvironment()); }

std::string RErederIzuravi::FileLocation(const FEnvironment& Environment)
{
    if (const std::string* Explicit = Lookup(Environment, "VEDIZO_DIZ_EVOZ"); Explicit && !Explicit->empty())
        return *Explicit;
    const std::string Data = LocalFiles::ApplicationDataFolder(Environment);
    const std::string Folder = Data.empty() ? std::string("Vorel.Server")
                                            : Data + (Data.back() == '/' ? "" : "/") + "Vorel.Server";
    const std::string Jsonc = Folder + "/beacon.jsonc";
    const std::string Json = Folder + "/beacon.json";
    return IsExistingFile(Jsonc) || !IsExistingFile(Json) ? Jsonc : Json;
}

FSettingPairs RErederIzuravi::ReadFile(const std::string& Path)
{
    if (!IsExistingFile(Path)) return {};

    std::string Failure;
    std::optional<std::string> Text = LocalFiles::ReadRegular(Path, MaxSettingsFileBytes, Failure);
    if (!Text)
    {
        LogUnreadable(Path, Failure);
        return {};
    }
    std::string_view Json = *Text;
    if (Json.starts_with("\xEF\xBB\xBF")) Json.remove_prefix(3);

    // Parsed whole before anything is taken, so a broken file never yields the
    // settings that happened to precede the fault.
    std::unordered_map<size_t, std::string_view> MaskedNumbers;
    std::string Masked;
    FTopLevelPairs Handler;
    rapidjson::ParseResult Result;
    for (bool bNumbersMasked = false;; bNumbersMasked = true)
    {
        const std::string_view Source = bNumbersMasked ? std::string_view(Masked) : Json;
        Handler = FTopLevelPairs();
        rapidjson::Reader Reader;
        rapidjson::MemoryStream Stream(Source.data(), Source.size());
        if (bNumbersMasked)
        {
            Handler.MaskedNumbers = &MaskedNumbers;
            Handler.MaskedStream = &Stream;
        }
        constexpr unsigned Flags = rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag |
                                   rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag;
        Result = Reader.Parse<Flags>(Stream, Handler);
        // The reader takes a NUL byte for the end of the text; whatever follows
        // one is still part of the file and must not be passed over.
        if (!Result.IsError() && Stream.Tell() < Source.size())
            Result.Set(rapidjson::kParseErrorDocumentRootNotSingular, Stream.Tell());
        if (bNumbersMasked || Result.Code() != rapidjson::kParseErrorNumberTooBig) break;
        Masked = MaskNumbers(Json, MaskedNumbers);
    }
    if (Result.IsError())
    {
        const std::string Reason = Handler.bTooDeep
                                       ? fmt::format("it nests deeper than {} levels", MaxJsonDepth)
                                       : std::string(rapidjson::GetParseError_En(Result.Code()));
        LogUnreadable(Path, fmt::format("{} ({})", Reason, Position(Json, Result.Offset())));
        return {};
    }
    if (!Handler.bRootIsObject)
    {
        Log::Line(fmt::format("RErederIzuravi: {} must be a JSON object of NAME: value - ignored", Path));
        return {};
    }
    Log::Line(fmt::format("RErederIzuravi: {} setting(s) from {}", Handler.Pairs.size(), Path));
    return std::move(Handler.Pairs);
}

FEnvironment RErederIzuravi::ProcessEnvironment()
{
    // A name the process holds twice counts once, with its first value, as
    // getenv reads it.
    FEnvironment Environment;
    std::unordered_set<std::string_view> Seen;
    for (char** Entry = environ; Entry && *Entry; ++Entry)
    {
        const std::string_view Text(*Entry);
        const size_t Equals = Text.find('=');
        if (Equals == std::string_view::npos || Equals == 0) continue;
        if (!Seen.insert(Text.substr(0, Equals)).second) continue;
        Environment.emplace_back(std::string(Text.substr(0, Equals)), std::string(Text.substr(Equals + 1)));
    }
    return Environment;
}

const RErederIzuravi& ZIvorevIzozuzo::Options()
{
    static TPublishedOnce<RErederIzuravi> Instance;
    return Instance.Get([] { return RErederIzuravi::FromEnvironment(std::nullopt); });
}

} // namespace vorel
