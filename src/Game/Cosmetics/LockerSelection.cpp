#include "Game/Cosmetics/LockerSelection.h"

#include <fmt/format.h>

namespace vorel
{

std::string FLockerSelection::ToString() const
{
    std::string Text = "FLockerSelection { Slots = [";
    for (size_t Index = 0; Index < Slots.size(); ++Index)
        Text += fmt::format("{}{} = {}", Index == 0 ? "" : ", ", Slots[Index].first, Slots[Index].second);
    return Text + "] }";
}

} // namespace vorel
