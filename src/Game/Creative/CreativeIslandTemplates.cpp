#include "Game/Creative/CreativeIslandTemplates.h"

#include "Core/Log.h"
#include "Core/ProgramFolder.h"
#include "Core/TransparentStringHash.h"
#include "Game/Creative/CreativeIslandTemplatePoints.h"
#include "Game/Creative/CreativeIslandTemplateRows.h"
#include "Game/Creative/CreativeSettings.h"
#include "Physics/CollisionSettings.h"
#include "Physics/LandscapeCollision.h"
#include "Physics/TriangleMeshCollision.h"
#include "Physics/WorldCollision.h"

#include <fmt/format.h>

#include <array>
#include <filesystem>
#include <system_error>

namespace vorel
{

namespace
{
FVector ToVector(const std::array<float, 3>& P) { return {P[0], P[1], P[2]}; }

std::vector<ZorvCreativeIslandTemplates::FTemplate> BuildRows()
{
    std::vector<ZorvCreativeIslandTemplates::FTemplate> Rows;
    Rows.reserve(CreativeIslandTemplateRows.size());
    for (size_t Index = 0; Index < CreativeIslandTemplateRows.size(); ++Index)
    {
        const FCreativeIslandTemplateRow& Row = CreativeIslandTemplateRows[Index];
        ZorvCreativeIslandTemplates::FTemplate T;
        T.Name = Row.Name;
        T.Title = Row.Title;
        T.Playset = Row.Playset;
        T.Level = Row.Level;
        T.Tiles = Row.Tiles;
        T.OffsetZ = Row.OffsetZ;
        if (!Row.ReturnPortal.empty()) T.ReturnPortal = std::string(Row.ReturnPortal);
        if (Index == CreativeDefaultTemplateRow)
        {
            T.ReturnPortalAt = ToVector(CreativeDefaultReturnPortalAt);
            for (const auto& P : CreativeDefaultSkyStarts) T.SkyStarts.push_back(ToVector(P));
        }
        else
        {
            const FCreativeIslandTemplatePoints& Points = GeneratedIslandTemplatePoints(Index);
            if (Points.ReturnPortalAt) T.ReturnPortalAt = ToVector(*Points.ReturnPortalAt);
            for (const auto& P : Points.SkyStarts) T.SkyStarts.push_back(ToVector(P));
        }
        const size_t Slash = T.Level.rfind('/');
        T.World = Slash == std::string::npos ? T.Level : T.Level.substr(Slash + 1);
        T.PlotPath = "/Game/Playgrounds/Items/Plots/" + T.Name + "." + T.Name;
        Rows.push_back(std::move(T));
    }
    return Rows;
}

const std::vector<ZorvCreativeIslandTemplates::FTemplate>& Table()
{
    static const std::vector<ZorvCreativeIslandTemplates::FTemplate> Rows = BuildRows();
    return Rows;
}

std::string Vectors(const std::vector<FVector>& Points)
{
    std::string Text = "[";
    for (size_t Index = 0; Index < Points.size(); ++Index)
        Text += (Index == 0 ? "" : ", ") + Points[Index].ToString();
    return Text + "]";
}

bool FileExists(const std::string& Path)
{
    std::error_code Error;
    return std::filesystem::is_regular_file(Path, Error);
}
} // namespace

std::string ZorvCreativeIslandTemplates::FTemplate::ToString() const
{
    return fmt::format("FTemplate {{ Name = {}, Title = {}, Playset = {}, Level = {}, Tiles = {}, OffsetZ = {}, "
                       "ReturnPortal = {}, ReturnPortalAt = {}, SkyStarts = {}, World = {}, PlotPath = {} }}",
                       Name, Title, Playset, Level, Tiles, OffsetZ, ReturnPortal.value_or("null"),
                       ReturnPortalAt ? ReturnPortalAt->ToString() : std::string("null"), Vectors(SkyStarts), World,
                       PlotPath);
}

std::span<const ZorvCreativeIslandTemplates::FTemplate> ZorvCreativeIslandTemplates::Rows() { return Table(); }

const ZorvCreativeIslandTemplates::FTemplate* ZorvCreativeIslandTemplates::Find(std::optional<std::string_view> Text)
{
    if (!Text || Text->empty()) return nullptr;
    const size_t Cut = Text->find_last_of("/.:");
    const std::string_view Name = Cut == std::string_view::npos ? *Text : Text->substr(Cut + 1);
    for (const FTemplate& Row : Table())
        if (FCaseFoldEqual{}(Row.Name, Name)) return &Row;
    return nullptr;
}

const ZorvCreativeIslandTemplates::FTemplate& ZorvCreativeIslandTemplates::Default()
{
    static const FTemplate* const Found = Find("Temperate_Medium");
    return Found != nullptr ? *Found : Table().front();
}

std::string ZorvCreativeIslandCollision::Folder()
{
    const RErederIzuravi& Settings = ZIvorevIzozuzo::Options();
    if (const std::optional<std::string>& Dir = Settings[CreativeSettings::IslandsDir]; Dir && !Dir->empty())
        return *Dir;
    const std::optional<std::string>& Landscape = Settings[CollisionSettings::HeightMapLandscape];
    const std::string Bake = Landscape && !Landscape->empty()
                                 ? *Landscape
                                 : (ProgramFolder() / "TerrainHeightMap.landscape.bin").string();
    const std::string Parent = std::filesystem::path(Bake).parent_path().string();
    if (Parent.empty()) return "CreativeIslands";
    return Parent.back() == '/' ? Parent + "CreativeIslands" : Parent + "/CreativeIslands";
}

void ZorvCreativeIslandCollision::Set(int32_t Plot, const ZorvCreativeIslandTemplates::FTemplate* Template,
                                      const FVector& Centre)
{
    const std::string Key = KeyOf(Plot);
    const float OffsetZ = Centre.Z + (Template != nullptr ? Template->OffsetZ : 0.0f);
    std::optional<std::string> Landscape;
    std::optional<std::string> Hulls;
    std::optional<std::string> Tris;
    std::string Dir;
    if (Template != nullptr)
    {
        Dir = Folder();
        const std::string Stem = Dir + "/" + Template->World;
        Landscape = Stem + ".landscape.bin";
        Hulls = Stem + ".hulls.bin";
        Tris = Stem + ".tris.bin";
    }
    FLandscapeCollision::SetDynamic(Key, Landscape, Centre.X, Centre.Y, OffsetZ);
    WorldCollision::SetDynamic(Key, Hulls, Centre.X, Centre.Y, OffsetZ);
    FTriangleMeshCollision::SetDynamic(Key, Tris, Centre.X, Centre.Y, OffsetZ);
    if (Template == nullptr) return;

    std::string Kinds;
    const auto Note = [&](const std::string& Path, std::string_view Kind) {
        if (!FileExists(Path)) return;
        if (!Kinds.empty()) Kinds += ", ";
        Kinds += Kind;
    };
    Note(*Landscape, "landscape");
    Note(*Hulls, "hulls");
    Note(*Tris, "tris");
    if (!Kinds.empty())
        Log::Format("ZorvCreativeIslandCollision: plot {} is {} ({}).", Plot + 1, Template->World, Kinds);
    else
        Log::Format("ZorvCreativeIslandCollision: no bake for {} in {} - plot {}'s island blocks nothing on this "
                    "server.",
                    Template->World, Dir, Plot + 1);
}

} // namespace vorel
