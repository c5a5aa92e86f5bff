#include "Game/Cosmetics/LockerSelection.h"

#include <fmt/format.h>

namespace vorel
{

namespace
{

std::string LockerIdText(const std::optional<std::string>& Id) { return Id ? *Id : std::string("null"); }

std::string LockerStylesText(const std::vector<FLockerStyle>& Styles)
{
    std::string Text = "[";
    for (size_t Index = 0; Index < Styles.size(); ++Index)
        Text += fmt::format("{}{}={}", Index == 0 ? "" : ", ", Styles[Index].Channel, Styles[Index].Option);
    return Text + "]";
}

} // namespace

std::string FLockerSelection::ToString() const
{
    return fmt::format("FLockerSelection {{ CharacterId = {}, BackpackId = {}, PickaxeId = {}, GliderId = {}, "
                       "CharacterStyles = {}, BackpackStyles = {}, PickaxeStyles = {}, GliderStyles = {} }}",
                       LockerIdText(CharacterId), LockerIdText(BackpackId), LockerIdText(PickaxeId),
                       LockerIdText(GliderId), LockerStylesText(CharacterStyles), LockerStylesText(BackpackStyles),
                       LockerStylesText(PickaxeStyles), LockerStylesText(GliderStyles));
}

} // namespace vorel
