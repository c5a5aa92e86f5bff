#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vorel
{

// What a host's locker provider answers for an account: the cosmetic item
// chosen for each locker slot, as (slot, item path) pairs in the locker's
// order. The cosmetics subsystem resolves it into a loadout.
struct FLockerSelection
{
    std::vector<std::pair<std::string, std::string>> Slots;

    bool operator==(const FLockerSelection&) const = default;
    std::string ToString() const;
};

} // namespace vorel
