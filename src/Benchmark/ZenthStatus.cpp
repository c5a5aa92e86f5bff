#include "Benchmark/ZenthStatus.h"

#include "Net/Packets/ZenthHandlerComponent.h"

namespace vorel
{

namespace
{
// The process's Zenth component: its one-time set-up picks the native library
// or the built-in coder the first time any getter is asked.
class FProcessZenthComponent final : public IZenthStatus
{
public:
    bool BenchmarkAvailable() const override { return ZenthHandlerComponent::BenchmarkAvailable(); }
    std::string DecoderKind() const override { return ZenthHandlerComponent::DecoderKind(); }
    std::string EncoderKind() const override { return ZenthHandlerComponent::EncoderKind(); }
    bool OutgoingCompressionEnabled() const override { return ZenthHandlerComponent::OutgoingCompressionEnabled(); }
};
} // namespace

const IZenthStatus& ZenthStatus()
{
    static const FProcessZenthComponent Component;
    return Component;
}

} // namespace vorel
