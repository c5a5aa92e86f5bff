#include "Core/Guid.h"

#include <fmt/format.h>

#include <random>

namespace vorel
{

FGuid FGuid::NewGuid()
{
    thread_local std::mt19937_64 Generator{std::random_device{}()};
    FGuid Guid;
    do
    {
        const uint64_t High = Generator();
        Guid = FromBits(High, Generator());
    } while (!Guid.IsValid());
    return Guid;
}

std::string FGuid::ToString() const { return fmt::format("{:08X}{:08X}{:08X}{:08X}", A, B, C, D); }

} // namespace vorel
