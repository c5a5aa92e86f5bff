#pragma once

#include <cstdint>
#include <string>

namespace vorel
{

class FBitReader;
class FBitWriter;

// A gameplay prediction key: the number a client gave one of its requests
// (Current), the key it depends on (Base) and who made it. A new key carries
// nothing: IsValid false.
//
// Wire form, in order: 1 bit "sent"; if sent, 1 bit "has base" (Base > 0);
// always 1 bit ServerInitiated; if sent, 16 bits of Current; with a base, 16
// bits of Base. A key is sent when it is valid and the writing thread is not
// replicating for a connection that does not own the actor: the keys in an
// ability-system component's items mean something only to the client that
// made them, so every other connection reads each as absent.
struct FPredictionKey
{
    int16_t Current = 0;
    int16_t Base = 0;
    bool ServerInitiated = false;
    bool IsValid = false;

    static void Write(FBitWriter& Writer, const FPredictionKey& Key);
    // Reads the same layout and checks nothing; fields not read stay 0.
    // Running past the end throws as the bit reader does.
    static FPredictionKey NetSerializeRead(FBitReader& Reader);

    // "(no key)", or "Current=5 Base=0 ServerInitiated=False".
    std::string ToString() const;

    // The calling thread's flag: true while an actor channel replicates an
    // actor (or its ability-system component) for a connection that is not
    // the actor's net owner. False on every thread until set.
    static bool ReplicatingForNonOwner();
    static void SetReplicatingForNonOwner(bool bNonOwner);

    // Sets the flag for one channel call and puts the value it found back on
    // every way out; the two channel calls nest.
    class FReplicatingForNonOwnerScope
    {
    public:
        explicit FReplicatingForNonOwnerScope(bool bNonOwner) : bSaved(ReplicatingForNonOwner())
        {
            SetReplicatingForNonOwner(bNonOwner);
        }
        ~FReplicatingForNonOwnerScope() { SetReplicatingForNonOwner(bSaved); }
        FReplicatingForNonOwnerScope(const FReplicatingForNonOwnerScope&) = delete;
        FReplicatingForNonOwnerScope& operator=(const FReplicatingForNonOwnerScope&) = delete;

    private:
        bool bSaved;
    };

    bool operator==(const FPredictionKey&) const = default;
};

} // namespace vorel
