#include "Game/Vehicles/VehicleSettings.h"

#include "Core/InvariantNumber.h"

#include <string_view>
#include <vector>

namespace vorel::VehicleSettings
{

FSettingTriple ParseSettingTriple(const std::string* Text)
{
    FSettingTriple Triple;
    if (Text == nullptr || Text->empty()) return Triple;
    std::vector<std::string_view> Entries;
    std::string_view Rest = *Text;
    for (;;)
    {
        const size_t Comma = Rest.find(',');
        const std::string_view Entry = FInvariantNumber::Trim(Rest.substr(0, Comma));
        if (!Entry.empty()) Entries.push_back(Entry);
        if (Comma == std::string_view::npos) break;
        Rest.remove_prefix(Comma + 1);
    }
    std::array<float, 3> Values{};
    bool bParsed = Entries.size() == Values.size();
    for (size_t Index = 0; bParsed && Index < Values.size(); ++Index)
    {
        const std::optional<float> Value = ParseSettingFloat(Entries[Index]);
        bParsed = Value.has_value();
        if (bParsed) Values[Index] = *Value;
    }
    if (bParsed)
        Triple.Values = Values;
    else
        Triple.bMalformed = true;
    return Triple;
}

} // namespace vorel::VehicleSettings
