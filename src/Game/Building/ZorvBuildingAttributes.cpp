#include "Game/Building/ZorvBuildingAttributes.h"

#include "Core/NumberText.h"
#include "Game/Building/BuildingActor.h"

#include <fmt/format.h>

namespace vorel
{

std::string FBuildingAttributeRow::ToString() const
{
    return fmt::format("FBuildingAttributeRow {{ MaxHealth = {}, BuildTime = {} }}", MaxHealth,
                       FormatFixed(BuildTime, 2));
}

const ZorvBuildingAttributes::FByClass& ZorvBuildingAttributes::ByClass()
{
    static const FByClass Table = [] {
        FByClass Rows;
        Rows.reserve(GBuildingAttributeRowCount);
        for (size_t Index = 0; Index < GBuildingAttributeRowCount; ++Index)
        {
            const FBuildingAttributeRowSource& Source = GBuildingAttributeRows[Index];
            Rows.insert_or_assign(std::string(Source.ShortName), FBuildingAttributeRow{Source.MaxHealth, Source.BuildTime});
        }
        return Rows;
    }();
    return Table;
}

const FBuildingAttributeRow* ZorvBuildingAttributes::Find(std::string_view ShortName)
{
    const FByClass& Table = ByClass();
    const auto Found = Table.find(ShortName);
    return Found != Table.end() ? &Found->second : nullptr;
}

float ZorvBuildingAttributes::InitialHealthPercent(EBuildingMaterial Material)
{
    switch (Material)
    {
    case EBuildingMaterial::Wood: return 0.6f;
    case EBuildingMaterial::Stone: return 0.3333333f;
    case EBuildingMaterial::Metal: return 0.22f;
    default: return 0.6f;
    }
}

} // namespace vorel
