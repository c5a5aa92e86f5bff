#include "Replication/RepChangeList.h"

namespace vorel
{

std::vector<std::string> FRepChangeList::Names() const
{
    std::vector<std::string> Out;
    Out.reserve(Count);
    for (const FRepChange& Change : *this) Out.push_back(*Change.Name);
    return Out;
}

} // namespace vorel
