#include "Benchmark/ZenthStatus.h"

namespace vorel
{

namespace
{
// Stands in for ZenthHandlerComponent's static getters until the component is
// built; then each operation forwards to the getter of the same name.
class FNoZenthComponent final : public IZenthStatus
{
public:
    bool BenchmarkAvailable() const override { return false; }
    std::string DecoderKind() const override { return "none"; }
    std::string EncoderKind() const override { return "none"; }
    bool OutgoingCompressionEnabled() const override { return false; }
};
} // namespace

const IZenthStatus& ZenthStatus()
{
    static const FNoZenthComponent Component;
    return Component;
}

} // namespace vorel
