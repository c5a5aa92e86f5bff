#include "Core/ObjectPathSetting.h"

#include "Core/Log.h"

namespace vorel
{

bool FObjectPathSetting::IsUsable(std::string_view Path, EObjectPathKind Kind)
{
    switch (Kind)
    {
    case EObjectPathKind::PackageObject: return Path.find('.') != std::string_view::npos;
    case EObjectPathKind::MapActor:
    {
        const size_t Slash = Path.rfind('/');
        const size_t From = Slash == std::string_view::npos ? 0 : Slash + 1;
        return Path.find('.', From) != std::string_view::npos;
    }
    }
    return false;
}

std::string FObjectPathSetting::Resolve(std::string_view Owner, std::string_view Key,
                                        std::optional<std::string_view> Value, std::string_view Default,
                                        EObjectPathKind Kind)
{
    if (!Value) return std::string(Default);
    if (IsUsable(*Value, Kind)) return std::string(*Value);

    const std::string_view Shape = Kind == EObjectPathKind::MapActor ? "map-actor" : "package.object";
    const std::string_view Why = Value->empty()                         ? "it is empty"
                                 : Kind == EObjectPathKind::MapActor ? "no '.' after the last '/'"
                                                                       : "it has no '.'";
    Log::Format("{}: {}='{}' is not a usable {} path ({}) - using the default '{}'", Owner, Key, *Value, Shape, Why,
                Default);
    return std::string(Default);
}

} // namespace vorel
