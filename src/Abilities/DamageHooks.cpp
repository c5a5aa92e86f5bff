#include "Abilities/DamageHooks.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorel
{

namespace
{

std::vector<const FDamageHookRow*>& DamageHookStaticRows()
{
    static std::vector<const FDamageHookRow*> Rows;
    return Rows;
}

std::atomic<bool> DamageHooksFrozen{false};

} // namespace

FDamageHookRegistrar::FDamageHookRegistrar(const FDamageHookRow& Row)
{
    if (DamageHooksFrozen.load())
        throw std::logic_error("DamageHooks: row registered after the first damage: " + std::string(Row.Name));
    DamageHookStaticRows().push_back(&Row);
}

std::span<const FDamageHookRow* const> DamageHooks::Rows()
{
    static const std::vector<const FDamageHookRow*> Sorted = [] {
        DamageHooksFrozen.store(true);
        std::vector<const FDamageHookRow*> Rows = DamageHookStaticRows();
        std::stable_sort(Rows.begin(), Rows.end(),
                         [](const FDamageHookRow* A, const FDamageHookRow* B) { return A->Order < B->Order; });
        return Rows;
    }();
    return Sorted;
}

} // namespace vorel
