#pragma once

#include <cstdint>
#include <vector>

namespace vorel
{

// A value per channel index that grows to the highest index holding something
// other than the default, instead of being sized for the protocol's 32,767
// indices up front: a connection stays a few KiB before its channels. Reading
// an index never grows the table (the receive path reads indices a client
// chose); only storing a value other than the default does.
//
// Indexing gives a small reference that reads with Get and writes with Set, so
// the table reads and writes like the array it replaces.
template <typename T>
class TChannelIndexTable
{
public:
    class FRef
    {
    public:
        FRef(TChannelIndexTable& InTable, int32_t InIndex) : Table(InTable), Index(InIndex) {}
        operator T() const { return Table.Get(Index); }
        FRef& operator=(T Value)
        {
            Table.Set(Index, Value);
            return *this;
        }
        FRef& operator=(const FRef& Other) { return *this = static_cast<T>(Other); }
        // Prefix increment, as sequence counters are advanced.
        T operator++()
        {
            const T Value = static_cast<T>(Table.Get(Index) + 1);
            Table.Set(Index, Value);
            return Value;
        }

    private:
        TChannelIndexTable& Table;
        int32_t Index;
    };

    explicit TChannelIndexTable(T InDefault = T{}) : Default(InDefault) {}

    T Get(int32_t Index) const
    {
        return Index >= 0 && static_cast<size_t>(Index) < Values.size() ? Values[static_cast<size_t>(Index)] : Default;
    }

    void Set(int32_t Index, T Value)
    {
        if (Index < 0) return;
        const auto Slot = static_cast<size_t>(Index);
        if (Slot >= Values.size())
        {
            if (Value == Default) return;
            Values.resize(Slot + 1, Default);
        }
        Values[Slot] = Value;
    }

    FRef operator[](int32_t Index) { return FRef(*this, Index); }
    T operator[](int32_t Index) const { return Get(Index); }

    // Every index reads as Value again; the storage is kept for reuse.
    void Reset(T Value)
    {
        Default = Value;
        Values.clear();
    }

    // Indices backed by storage (the highest stored index plus one).
    size_t Num() const { return Values.size(); }

private:
    std::vector<T> Values;
    T Default;
};

} // namespace vorel
