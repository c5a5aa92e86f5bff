#include "Core/ConcurrentCaseFoldSet.h"

#include <mutex>

namespace vorel
{

bool FConcurrentCaseFoldSet::Add(std::string_view Text)
{
    {
        std::shared_lock Reading(Lock);
        if (Items.find(Text) != Items.end()) return false;
    }
    std::unique_lock Writing(Lock);
    return Items.emplace(Text).second;
}

bool FConcurrentCaseFoldSet::Contains(std::string_view Text) const
{
    std::shared_lock Reading(Lock);
    return Items.find(Text) != Items.end();
}

size_t FConcurrentCaseFoldSet::Num() const
{
    std::shared_lock Reading(Lock);
    return Items.size();
}

} // namespace vorel
