#pragma once

#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Creative/CreativePrefabs.h"
#include "World/WorldSubsystem.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorel
{

class ABuildingActor;
class APlayerState;
class UWorld;

// The island saves: what players built on a plot's island, and its settings,
// in one text file per island in the save folder. A plot that switches to an
// island reads its file and hands the parts to the spawn queue; while the
// island stays, its pieces are written back every 20 s of world time when
// they changed, and before the plot switches, the island is copied or a game
// starts on it. The folder and file-name rules serve the island lists too.
//
// Every file is written whole to a temporary name of its own writer, flushed
// and moved over the target in one rename, so a reader (another world of
// the process, or the next run) sees the old file or the new one, never a
// mix. Everything else runs on the world's tick thread.
class ZorvCreativeSaves
{
public:
    static constexpr float SaveInterval = 20.0f;
    static constexpr std::string_view Header =
        "# Vorel creative island v1 - class, location relative to the plot, rotation, scale, building type, "
        "device options";

    // One plot that held an island in this world.
    struct FPlotSave
    {
        std::optional<std::string> Account;
        std::optional<std::string> Island;
        // The whole save text last read, written or built for an empty island.
        std::optional<std::string> Text;
        // False after the save could not be read: the island is not saved
        // until another island comes onto the plot.
        bool Loaded = false;
    };

    // A saved actor's line as last made, with what it was made from.
    struct FCachedLine
    {
        std::string Line;
        FVector Location;
        FRotator Rotation;
        FVector Scale;
        FVector Centre;
        EZorvBuildingType Type = EZorvBuildingType::None;
        std::optional<std::vector<std::pair<std::string, std::string>>> Options;
        uint32_t Pass = 0;
        bool bMade = false;
    };

    struct FState : FWorldSubsystem
    {
        std::map<int32_t, FPlotSave> Plots;
        float NextSaveTime = 0.0f;
        // The lines of the actors saved, held weakly (a destroyed actor's
        // entry goes at the next pass), and the pass that last wrote each.
        std::unordered_map<TWeakObjectPtr<ABuildingActor>, FCachedLine> Lines;
        uint32_t Pass = 0;
    };

    // What a read of a save text found; a number that does not read fails
    // the whole read.
    struct FSaveRead
    {
        std::vector<ZorvCreativePrefabs::FPart> Parts;
        std::vector<std::string> Settings;
        std::optional<std::string> Error;
    };

    // CREATIVE_SAVES is not exactly "0".
    static bool Enabled(const UWorld& World);
    // CREATIVE_SAVE_DIR when set and not empty, else Vorel.Server/CreativeIslands
    // in the local application-data folder (relative to the current folder
    // when there is none).
    static std::string Folder(const UWorld& World);
    // Every UTF-16 code unit that is not a letter, a decimal digit, '-' or '_'
    // becomes '_' (a character beyond the basic plane gives two): no id can
    // name a path outside the folder.
    static std::string Safe(std::string_view Text);
    static std::string FileFor(const UWorld& World, std::string_view Account, std::string_view Island);
    // The older one-save-per-account file.
    static std::string LegacyFileFor(const UWorld& World, std::string_view Account);

    static void OnClaimed(UWorld& World, int32_t Plot, std::string_view Account, std::string_view Island,
                          const FVector& Centre, APlayerState* Owner);
    static void Save(UWorld& World, int32_t Plot, FPlotSave& Record, const FVector& Centre, bool bForce);
    static void Flush(UWorld& World, int32_t Plot);
    static void Reload(UWorld& World, int32_t Plot, APlayerState* Owner);
    static void Tick(UWorld& World);
    static void CopySave(UWorld& World, std::string_view Account, std::string_view From, std::string_view To);
    static bool AdoptLegacySave(UWorld& World, std::string_view Account, std::string_view Island);

    // The saved actors of a plot: live player-placed pieces, walls, traps and
    // barrels of the network-actor set within the plot's box.
    static std::vector<ABuildingActor*> ActorsOn(UWorld& World, int32_t Plot);
    // The same for every plot in one walk of the network actors.
    static std::array<std::vector<ABuildingActor*>, 12> ActorsByPlot(UWorld& World);

    // ---- The file format ----------------------------------------------------------------
    // The building type's member name, or its number when it has none.
    static std::string TypeName(uint8_t Type);
    // The value rounded to Decimals, without trailing zeros or point.
    static std::string Number(float Value, int32_t Decimals);
    static std::string LineFor(UWorld& World, const ABuildingActor& Actor, const FVector& Centre);
    static FSaveRead Read(std::string_view Text);

    // ---- Files ----------------------------------------------------------------------------
    // Writes the text to a temporary file unique to this writer, flushes it
    // and renames it over the path, making the folder when missing. The
    // problem ("kind: message") when it failed.
    static std::optional<std::string> WriteWhole(const std::string& Path, std::string_view Text);
    // The file's bytes, or the problem.
    static std::optional<std::string> ReadWhole(const std::string& Path, std::string& Problem);
};

} // namespace vorel
