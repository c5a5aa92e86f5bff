#include "Abilities/DamageHooks.h"

#include "Core/RegisteredRows.h"

namespace vorel
{

FDamageHookRegistrar::FDamageHookRegistrar(const FDamageHookRow& Row)
{
    TRegisteredRows<FDamageHookRow>::Register(Row);
}

std::span<const FDamageHookRow* const> DamageHooks::Rows() { return TRegisteredRows<FDamageHookRow>::InOrder(); }

} // namespace vorel
