#pragma once

#include <string>

namespace vorel
{

// What the system description asks of the Zenth packet-compression component.
// The component lives in the net stack; this seam keeps the benchmark's view
// of it in one place, and lets tests describe any machine.
class IZenthStatus
{
public:
    virtual ~IZenthStatus() = default;
    // The native library is loaded with its dictionary and model state for both
    // directions. May throw when the component's one-time start-up fails.
    virtual bool BenchmarkAvailable() const = 0;
    // "native", "managed" or "none".
    virtual std::string DecoderKind() const = 0;
    virtual std::string EncoderKind() const = 0;
    // False when the outgoing-compression switch is off or no encoder loaded.
    virtual bool OutgoingCompressionEnabled() const = 0;
};

// The component of this build. Until the Zenth component is part of it, this
// reports that no coder is loaded at all.
const IZenthStatus& ZenthStatus();

} // namespace vorel
