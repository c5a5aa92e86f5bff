// stand-in: subsystem 17 (special items and powers)

#include "Game/Gadgets/GadgetTicks.h"

#include "Core/Object.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace vorel
{

bool ZorvShadowForms::DestroysOnDrop(const UObject* ItemDefinition)
{
    // The shadow-form items of the item universe are the ones named so.
    if (ItemDefinition == nullptr) return false;
    constexpr std::string_view Marker = "shadow";
    const std::string Name = ItemDefinition->Name.ToString();
    return std::search(Name.begin(), Name.end(), Marker.begin(), Marker.end(), [](char A, char B) {
               return std::tolower(static_cast<unsigned char>(A)) == B;
           }) != Name.end();
}

} // namespace vorel
