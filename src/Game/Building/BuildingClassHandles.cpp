#include "Game/Building/BuildingClassHandles.h"

#include "Core/ErederIzuravi.h"
#include "Core/InvariantNumber.h"
#include "Core/Log.h"
#include "Core/TransparentStringHash.h"
#include "Core/Utf16.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingSettings.h"

#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorel
{

namespace
{

using FCaseFoldMap = std::unordered_map<std::string_view, std::string_view, FCaseFoldHash, FCaseFoldEqual>;

const FCaseFoldMap& ShapeAliases()
{
    static const FCaseFoldMap Aliases = {{"Wall", "Solid"}, {"Floor", "Floor"}, {"Stair", "StairW"}, {"Roof", "RoofC"}};
    return Aliases;
}

const FCaseFoldMap& MaterialCodes()
{
    static const FCaseFoldMap Codes = {{"Wood", "W"}, {"Stone", "S"}, {"Metal", "M"}};
    return Codes;
}

// A handle: a decimal uint32 with white space around it and an optional sign
// ("-0" is 0; any other negative number is none).
std::optional<uint32_t> ParseHandle(std::string_view Text)
{
    Text = FInvariantNumber::Trim(Text);
    bool bNegative = false;
    if (!Text.empty() && (Text[0] == '+' || Text[0] == '-'))
    {
        bNegative = Text[0] == '-';
        Text.remove_prefix(1);
    }
    if (Text.empty() || Text[0] < '0' || Text[0] > '9') return std::nullopt;
    uint32_t Value = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (Error != std::errc() || End != Text.data() + Text.size()) return std::nullopt;
    if (bNegative && Value != 0) return std::nullopt;
    return Value;
}

std::string ErrorText(int Number)
{
    return std::strerror(Number);
}

// The whole file, or the error that stopped the read.
bool ReadWholeFile(const std::string& Path, std::string& Bytes, std::string& Error)
{
    const int Descriptor = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (Descriptor < 0)
    {
        Error = ErrorText(errno);
        return false;
    }
    Bytes.clear();
    char Buffer[8192];
    for (;;)
    {
        const ssize_t Read = ::read(Descriptor, Buffer, sizeof(Buffer));
        if (Read == 0) break;
        if (Read < 0)
        {
            if (errno == EINTR) continue;
            Error = ErrorText(errno);
            ::close(Descriptor);
            return false;
        }
        Bytes.append(Buffer, size_t(Read));
    }
    ::close(Descriptor);
    return true;
}

} // namespace

FBuildingClassHandleTable::FBuildingClassHandleTable(std::vector<std::string> InSearchPaths)
    : Paths(std::move(InSearchPaths))
{
    if (Paths.empty()) throw std::invalid_argument("FBuildingClassHandleTable: no search path");
    Publish(std::make_shared<const FLoaded>());
}

UClass* FBuildingClassHandleTable::ClassFor(uint32_t Handle)
{
    std::lock_guard Guard(Lock);
    ReloadIfChangedLocked();
    const auto Found = LockedView->Classes.find(Handle);
    return Found != LockedView->Classes.end() ? Found->second : nullptr;
}

std::shared_ptr<const FBuildingClassHandleTable::FHandleMap> FBuildingClassHandleTable::Handles() const
{
    std::shared_ptr<const FLoaded> Table = Current.load();
    const FHandleMap* Handles = &Table->Paths;
    return std::shared_ptr<const FHandleMap>(std::move(Table), Handles);
}

void FBuildingClassHandleTable::Publish(std::shared_ptr<const FLoaded> Table)
{
    LockedView = Table.get();
    Current.store(std::move(Table));
}

void FBuildingClassHandleTable::ReloadIfChanged()
{
    std::lock_guard Guard(Lock);
    ReloadIfChangedLocked();
}

std::string FBuildingClassHandleTable::FindTable(std::optional<FStamp>& Found) const
{
    for (const std::string& Path : Paths)
    {
        struct stat Status{};
        if (::stat(Path.c_str(), &Status) == 0 && S_ISREG(Status.st_mode))
        {
            Found = FStamp{Status.st_mtim, int64_t(Status.st_size)};
            return Path;
        }
    }
    Found.reset();
    return Paths.front();
}

std::string FBuildingClassHandleTable::TablePath() const
{
    std::optional<FStamp> Found;
    return FindTable(Found);
}

void FBuildingClassHandleTable::ReloadIfChangedLocked()
{
    std::optional<FStamp> Stamp;
    const std::string Path = FindTable(Stamp);
    if (Stamp)
    {
        bMissingReported = false;
        if (Stamp->Length == Loaded.Length && Stamp->WriteTime.tv_sec == Loaded.WriteTime.tv_sec &&
            Stamp->WriteTime.tv_nsec == Loaded.WriteTime.tv_nsec)
            return;
        std::string Bytes;
        std::string Error;
        if (!ReadWholeFile(Path, Bytes, Error))
        {
            // The table stays as it was, and the stamp too, so the next
            // request tries again.
            ReportReadError(Path, Error);
            return;
        }
        LastReadError.clear();
        auto Table = std::make_shared<FLoaded>();
        Table->Paths = Parse(SplitLines(Bytes));
        for (const auto& [Handle, ClassPath] : Table->Paths)
        {
            UClass* PieceClass = nullptr;
            try
            {
                PieceClass = ABuildingActor::ClassForPath(ClassPath);
            }
            catch (const std::invalid_argument&)
            {
                // A full path written without a class part names no class.
            }
            Table->Classes.emplace(Handle, PieceClass);
        }
        const size_t Count = Table->Paths.size();
        Publish(std::move(Table));
        Loaded = *Stamp;
        Log::Format("BuildingClassHandles: loaded {} handle(s) from {}", Count, Path);
        return;
    }
    if (Loaded.Length != -1)
    {
        // A table whose file went away is dropped.
        Publish(std::make_shared<const FLoaded>());
        Loaded = FStamp{};
    }
    if (bMissingReported) return;
    bMissingReported = true;
    Log::Format("\aBuildingClassHandles: no table found - looked in [{}]. Every handle reads as uncalibrated until "
                "one of those exists.",
                fmt::join(Paths, ", "));
}

void FBuildingClassHandleTable::ReportReadError(const std::string& Path, const std::string& Error)
{
    if (Error == LastReadError) return;
    LastReadError = Error;
    Log::Format("BuildingClassHandles: cannot read {} - {}; keeping the {} handle(s) loaded before, trying again on "
                "the next request",
                Path, Error, LockedView->Paths.size());
}

std::vector<std::string> FBuildingClassHandleTable::SplitLines(std::string_view Bytes)
{
    std::string Text;
    const auto Starts = [&](std::string_view Mark) { return Bytes.substr(0, Mark.size()) == Mark; };
    if (Starts("\xEF\xBB\xBF"))
    {
        Text = Bytes.substr(3);
    }
    else if (Starts("\xFF\xFE") || Starts("\xFE\xFF"))
    {
        const bool bBigEndian = Bytes[0] == '\xFE';
        std::string Units(Bytes.substr(2, (Bytes.size() - 2) & ~size_t(1)));
        if (bBigEndian)
            for (size_t Index = 0; Index + 1 < Units.size(); Index += 2) std::swap(Units[Index], Units[Index + 1]);
        Text = FUtf16::FromLittleEndianUnits(reinterpret_cast<const uint8_t*>(Units.data()), Units.size() / 2);
    }
    else
    {
        Text = Bytes;
    }
    std::vector<std::string> Lines;
    size_t Start = 0;
    for (size_t Index = 0; Index < Text.size(); ++Index)
    {
        if (Text[Index] != '\n' && Text[Index] != '\r') continue;
        Lines.emplace_back(Text, Start, Index - Start);
        if (Text[Index] == '\r' && Index + 1 < Text.size() && Text[Index + 1] == '\n') ++Index;
        Start = Index + 1;
    }
    if (Start < Text.size()) Lines.emplace_back(Text, Start);
    return Lines;
}

FBuildingClassHandleTable::FHandleMap FBuildingClassHandleTable::Parse(std::span<const std::string> Lines)
{
    FHandleMap Handles;
    for (const std::string& Line : Lines)
    {
        const std::string_view Whole = FInvariantNumber::Trim(Line);
        std::string_view Content = Whole.substr(0, Whole.find('#'));
        Content = FInvariantNumber::Trim(Content);
        if (Content.empty()) continue;
        const size_t Equals = Content.find('=');
        if (Equals == std::string_view::npos)
        {
            Log::Format("BuildingClassHandles: ignoring malformed line '{}' (expected 'handle = piece')", Whole);
            continue;
        }
        const std::string_view HandleText = FInvariantNumber::Trim(Content.substr(0, Equals));
        const std::optional<uint32_t> Handle = ParseHandle(HandleText);
        if (!Handle)
        {
            Log::Format("BuildingClassHandles: ignoring line '{}' - '{}' is not a handle number", Whole, HandleText);
            continue;
        }
        std::optional<std::string> Path = ResolvePath(FInvariantNumber::Trim(Content.substr(Equals + 1)));
        if (!Path)
        {
            Log::Format("BuildingClassHandles: ignoring line '{}' - cannot resolve the piece it names", Whole);
            continue;
        }
        Handles.insert_or_assign(*Handle, std::move(*Path));
    }
    return Handles;
}

std::optional<std::string> FBuildingClassHandleTable::ResolvePath(std::string_view Piece)
{
    if (Piece.starts_with('/')) return std::string(Piece);
    std::vector<std::string_view> Parts;
    for (size_t Start = 0;;)
    {
        const size_t Colon = Piece.find(':', Start);
        const std::string_view Part =
            FInvariantNumber::Trim(Piece.substr(Start, Colon == std::string_view::npos ? Colon : Colon - Start));
        if (!Part.empty()) Parts.push_back(Part);
        if (Colon == std::string_view::npos) break;
        Start = Colon + 1;
    }
    std::string_view Material = "Wood";
    std::string_view Shape;
    std::string_view Level = "L1";
    switch (Parts.size())
    {
    case 1: Shape = Parts[0]; break;
    case 2: Material = Parts[0]; Shape = Parts[1]; break;
    case 3: Material = Parts[0]; Shape = Parts[1]; Level = Parts[2]; break;
    default: return std::nullopt;
    }
    const auto Code = MaterialCodes().find(Material);
    if (Code == MaterialCodes().end()) return std::nullopt;
    if (const auto Alias = ShapeAliases().find(Shape); Alias != ShapeAliases().end()) Shape = Alias->second;
    if (Shape.empty() || Shape.find_first_of("/.") != std::string_view::npos) return std::nullopt;
    while (!Level.empty() && (Level.front() == 'L' || Level.front() == 'l')) Level.remove_prefix(1);
    if (Level.size() != 1 || Level[0] < '0' || Level[0] > '9') return std::nullopt;
    const std::string Name = fmt::format("PBWA_{}{}_{}", Code->second, Level, Shape);
    return fmt::format("/Game/Building/ActorBlueprints/Player/{}/L{}/{}.{}_C", Material, Level, Name, Name);
}

std::vector<std::string> BuildingClassHandles::SearchPathsFor(const std::string* Setting, std::string_view ProgramFolder)
{
    if (Setting != nullptr && !Setting->empty()) return {*Setting};
    std::string Beside(ProgramFolder);
    if (!Beside.empty() && !Beside.ends_with('/')) Beside += '/';
    return {Beside + "BuildingClassHandles.txt", "BuildingClassHandles.txt"};
}

FBuildingClassHandleTable& BuildingClassHandles::Table()
{
    static FBuildingClassHandleTable Process = [] {
        std::error_code Error;
        const std::filesystem::path Executable = std::filesystem::read_symlink("/proc/self/exe", Error);
        const std::string Folder = Error ? std::string() : Executable.parent_path().string();
        return FBuildingClassHandleTable(
            SearchPathsFor(ZIvorevIzozuzo::Options().TextOf(BuildingSettings::ClassHandles), Folder));
    }();
    return Process;
}

} // namespace vorel
