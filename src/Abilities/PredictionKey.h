#pragma once

// stand-in: subsystem 10 (abilities, health and damage)

#include <cstdint>

namespace vorel
{

class FBitWriter;

// A client prediction key: the key the client made (Current), the key it
// was based on and who made it. A stand-in with the wire form the
// replication engine relies on until the ability system lands.
struct FPredictionKey
{
    int16_t Current = 0;
    int16_t Base = 0;
    bool bIsServerInitiated = false;

    bool IsValidKey() const { return Current > 0; }

    // While the calling thread omits prediction keys (connections that do
    // not own the actor), every key goes out as absent: bit 0 and the
    // server-initiated bit. Otherwise a valid key is bit 1, the has-base bit,
    // the server-initiated bit, 16 bits of Current and, with a base, 16 bits
    // of Base; an invalid one is absent.
    static void Write(FBitWriter& Writer, const FPredictionKey& Key);

    // The calling thread's omit flag; clear by default.
    static bool OmitOnThisThread();
    static void SetOmitOnThisThread(bool bOmit);
    // Sets the flag and restores the one before on every path out.
    class FOmitOnThisThreadScope
    {
    public:
        explicit FOmitOnThisThreadScope(bool bOmit) : bSaved(OmitOnThisThread()) { SetOmitOnThisThread(bOmit); }
        ~FOmitOnThisThreadScope() { SetOmitOnThisThread(bSaved); }
        FOmitOnThisThreadScope(const FOmitOnThisThreadScope&) = delete;
        FOmitOnThisThreadScope& operator=(const FOmitOnThisThreadScope&) = delete;

    private:
        bool bSaved;
    };

    bool operator==(const FPredictionKey&) const = default;
};

} // namespace vorel
