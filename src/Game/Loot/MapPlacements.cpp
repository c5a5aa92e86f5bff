#include "Game/Loot/MapPlacements.h"

#include "Core/Log.h"
#include "Core/ProgramFolder.h"
#include "Core/TextLines.h"

#include <fmt/format.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vorel
{

namespace
{

bool ParsePlacementFloat(std::string_view Text, float& Out)
{
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Out);
    return Error == std::errc() && End == Text.data() + Text.size();
}

} // namespace

std::string FMapPlacement::ToString() const
{
    return fmt::format("FMapPlacement {{ Level = {}, Actor = {}, Location = {} }}", Level, Actor, Location.ToString());
}

std::vector<FMapPlacement> MapPlacements::Parse(std::string_view Text, size_t Rows)
{
    std::vector<FMapPlacement> Table;
    ForEachTextLine(Text, [&](std::string_view Line, size_t LineNumber) {
        std::string_view Fields[5];
        size_t Count = 0;
        for (size_t Start = 0;; ++Count)
        {
            const size_t Tab = Line.find('\t', Start);
            if (Count < 5) Fields[Count] = Line.substr(Start, Tab == std::string_view::npos ? Tab : Tab - Start);
            if (Tab == std::string_view::npos)
            {
                ++Count;
                break;
            }
            Start = Tab + 1;
        }
        FMapPlacement Row;
        if (Count != 5 || Fields[0].empty() || Fields[1].empty() || !ParsePlacementFloat(Fields[2], Row.Location.X) ||
            !ParsePlacementFloat(Fields[3], Row.Location.Y) || !ParsePlacementFloat(Fields[4], Row.Location.Z))
            throw std::runtime_error(fmt::format("line {}: expected 'level<TAB>actor<TAB>x<TAB>y<TAB>z'", LineNumber));
        Row.Level = std::string(Fields[0]);
        Row.Actor = std::string(Fields[1]);
        Table.push_back(std::move(Row));
    });
    if (Table.size() != Rows) throw std::runtime_error(fmt::format("{} rows, not {}", Table.size(), Rows));
    return Table;
}

std::vector<FMapPlacement> MapPlacements::Load(std::string_view File, size_t Rows, std::string_view Owner)
{
    const std::optional<std::string> Text = ReadBeside(File);
    if (!Text)
    {
        Log::Format("{}: no {} beside the program - none of its placements are used", Owner, File);
        return {};
    }
    try
    {
        return Parse(*Text, Rows);
    }
    catch (const std::exception& Error)
    {
        Log::Format("{}: {} {} - none of its placements are used", Owner, File, Error.what());
        return {};
    }
}

bool MapPlacements::ParseFloat(std::string_view Text, float& Out) { return ParsePlacementFloat(Text, Out); }

std::optional<std::string> MapPlacements::ReadBeside(std::string_view File)
{
    for (const std::filesystem::path& Where : {ProgramFolder() / File, std::filesystem::path(File)})
    {
        std::ifstream Stream(Where, std::ios::binary);
        if (!Stream) continue;
        std::ostringstream Text;
        Text << Stream.rdbuf();
        return std::move(Text).str();
    }
    return std::nullopt;
}

std::vector<std::pair<size_t, std::vector<std::string_view>>> MapPlacements::SplitRows(std::string_view Text,
                                                                                        size_t Fields)
{
    std::vector<std::pair<size_t, std::vector<std::string_view>>> Rows;
    ForEachTextLine(Text, [&](std::string_view Line, size_t LineNumber) {
        std::vector<std::string_view> Row;
        for (size_t Start = 0;;)
        {
            const size_t Tab = Line.find('\t', Start);
            Row.push_back(Line.substr(Start, Tab == std::string_view::npos ? Tab : Tab - Start));
            if (Tab == std::string_view::npos || Row.size() > Fields) break;
            Start = Tab + 1;
        }
        if (Row.size() != Fields)
            throw std::runtime_error(fmt::format("line {}: {} fields, not {}", LineNumber, Row.size(), Fields));
        Rows.emplace_back(LineNumber, std::move(Row));
    });
    return Rows;
}

} // namespace vorel
