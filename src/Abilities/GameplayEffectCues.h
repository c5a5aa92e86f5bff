#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace vorel
{

class UObject;

// The gameplay cues an effect definition brings with it: for each effect,
// by name (without "Default__" and "_C", ignoring case), one or two cue tag
// names. Built once, on first use, and only read afterwards.
class ZorvGameplayEffectCues
{
public:
    // The cue tags of one row that have a net index, in row order: a lazy
    // sequence, each tag's index looked up when the walk reaches it.
    class FCueTags
    {
    public:
        explicit FCueTags(std::span<const std::string_view> InTags) : Tags(InTags) {}

        class FIterator
        {
        public:
            using value_type = std::string_view;
            using difference_type = std::ptrdiff_t;
            FIterator() = default;
            FIterator(std::span<const std::string_view> InTags, size_t InAt) : Tags(InTags), At(InAt) { Settle(); }
            std::string_view operator*() const { return Tags[At]; }
            FIterator& operator++()
            {
                ++At;
                Settle();
                return *this;
            }
            FIterator operator++(int)
            {
                FIterator Before = *this;
                ++*this;
                return Before;
            }
            bool operator==(const FIterator& Other) const { return At == Other.At; }

        private:
            // Moves past tags without a net index.
            void Settle();
            std::span<const std::string_view> Tags;
            size_t At = 0;
        };

        FIterator begin() const { return {Tags, 0}; }
        FIterator end() const { return {Tags, Tags.size()}; }

    private:
        std::span<const std::string_view> Tags;
    };

    // The cue tags with a net index of the effect definition: nothing for a
    // null definition, an empty name or a name without a row.
    static FCueTags For(const UObject* Definition);
    // The row of a trimmed effect name, ignoring case; empty when none.
    static std::span<const std::string_view> RowFor(std::string_view EffectName);
    // Number of rows.
    static size_t Num();
};

} // namespace vorel
