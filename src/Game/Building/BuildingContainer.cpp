#include "Game/Building/BuildingContainer.h"

namespace vorel
{

bool ABuildingContainer::Search()
{
    if (bAlreadySearched) return false;
    bAlreadySearched = true;
    ++SearchAnimationCount;
    return true;
}

} // namespace vorel
