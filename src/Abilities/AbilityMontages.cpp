#include "Abilities/AbilityMontages.h"

#include "Abilities/AbilityClassName.h"
#include "Core/Object.h"
#include "Core/TransparentStringHash.h"
#include "Data/AbilityMontageRows.h"

#include <algorithm>
#include <unordered_map>

namespace vorel
{

namespace
{
using FMontageMap = std::unordered_map<std::string_view, ZorvAbilityMontages::FMontages, FCaseFoldHash, FCaseFoldEqual>;

const FMontageMap& MontagesByAbility()
{
    static const FMontageMap Map = [] {
        FMontageMap Built;
        Built.reserve(GAbilityMontageRowCount);
        for (size_t Index = 0; Index < GAbilityMontageRowCount; ++Index)
        {
            const FAbilityMontageRow& Row = GAbilityMontageRows[Index];
            Built.insert_or_assign(Row.Ability, ZorvAbilityMontages::FMontages(&GAbilityMontagePaths[Row.First], Row.Count));
        }
        return Built;
    }();
    return Map;
}
} // namespace

ZorvAbilityMontages::FMontages ZorvAbilityMontages::ForName(std::string_view Name)
{
    const std::string_view Trimmed = TrimDefaultObjectName(Name);
    if (Trimmed.empty() || ContainsCaseFold(Trimmed, "Emote") || ContainsCaseFold(Trimmed, "Reload")) return {};
    const FMontageMap& Map = MontagesByAbility();
    const auto Found = Map.find(Trimmed);
    return Found != Map.end() ? Found->second : FMontages();
}

ZorvAbilityMontages::FMontages ZorvAbilityMontages::For(const UObject* Ability)
{
    if (Ability == nullptr) return {};
    return ForName(Ability->Name.ToString());
}

bool ZorvAbilityMontages::IsWindup(std::string_view Montage)
{
    return ContainsCaseFold(Montage, "IntroAnLoop") || ContainsCaseFold(Montage, "_Cook_Intro");
}

std::optional<std::string_view> ZorvAbilityMontages::OnActivate(FMontages Montages)
{
    if (Montages.empty()) return std::nullopt;
    const auto Windup = std::find_if(Montages.begin(), Montages.end(), &IsWindup);
    return Windup != Montages.end() ? *Windup : Montages.front();
}

std::optional<std::string_view> ZorvAbilityMontages::OnRelease(FMontages Montages)
{
    if (std::none_of(Montages.begin(), Montages.end(), &IsWindup)) return std::nullopt;
    const auto Release = std::find_if(Montages.begin(), Montages.end(), [](std::string_view Montage) {
        return !IsWindup(Montage) && (ContainsCaseFold(Montage, "Outro") || ContainsCaseFold(Montage, "Throw"));
    });
    return Release != Montages.end() ? std::optional<std::string_view>(*Release) : std::nullopt;
}

size_t ZorvAbilityMontages::Num()
{
    return MontagesByAbility().size();
}

} // namespace vorel
