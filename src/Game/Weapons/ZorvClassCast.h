#pragma once

#include "Core/Class.h"
#include "Core/Object.h"

#include <utility>
#include <vector>

namespace vorel
{

// Cast<T> decided once per server class and thread: the walks of an
// explosion and a smash-through ask it of every network actor, and a
// dynamic_cast each is most of such a walk. An object without a server class
// is cast as usual.
template <typename T>
class TZorvClassCast
{
public:
    template <typename TObject>
    static T* Of(TObject* Object)
    {
        if (Object == nullptr) return nullptr;
        const UClass* Class = Object->Class;
        const FServerClass* Server = Class != nullptr ? Class->ServerClass : nullptr;
        if (Server == nullptr) return Cast<T>(Object);
        thread_local std::vector<std::pair<const FServerClass*, bool>> Known;
        for (const auto& [Each, bIsT] : Known)
            if (Each == Server) return bIsT ? static_cast<T*>(Object) : nullptr;
        T* Result = Cast<T>(Object);
        Known.emplace_back(Server, Result != nullptr);
        return Result;
    }
};

} // namespace vorel
