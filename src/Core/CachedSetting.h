#pragma once

#include <optional>
#include <utility>

namespace vorel
{

// A setting that a world, driver or connection reads from its settings the
// first time it needs it and never again: the (read flag, value) pair those
// owners keep. Used only from the owner's thread, so it takes no lock; a
// process-wide value shared between threads uses TPublishedOnce instead.
//
//     TCachedSetting<bool> RepTick;
//     if (RepTick.Get([&] { return WorldOptions()[NetSettings::RepTick]; })) ...
template <typename T>
class TCachedSetting
{
public:
    template <typename FRead>
    const T& Get(FRead&& Read)
    {
        if (!Value) Value.emplace(std::forward<FRead>(Read)());
        return *Value;
    }

    bool IsRead() const { return Value.has_value(); }

private:
    std::optional<T> Value;
};

} // namespace vorel
