#include "Net/Packets/Zenth/ZenthNativeLibrary.h"

#include "Core/BuildProcessor.h"
#include "Core/ProgramFolder.h"
#include "Net/Packets/Zenth/ZenthErrors.h"

#include <dlfcn.h>
#include <unistd.h>

#include <memory>
#include <mutex>

namespace vorel
{

namespace
{
// Libraries stay loaded for the life of the process (their blocks and
// per-thread data are in use until it ends); kept reachable so leak checkers
// do not report them.
std::mutex LibrariesLock;
std::vector<std::unique_ptr<ZenthNativeLibrary>>* Libraries = new std::vector<std::unique_ptr<ZenthNativeLibrary>>;

void* Resolve(void* Handle, const char* Name, const std::string& Path, bool bRequired)
{
    void* Symbol = dlsym(Handle, Name);
    if (!Symbol && bRequired)
        throw ZenthEntryPointNotFoundException(std::string("Unable to find an entry point named '") + Name +
                                               "' in " + Path);
    return Symbol;
}

std::string LastLoadError()
{
    const char* Text = dlerror();
    return Text ? Text : "unknown error";
}
} // namespace

const std::vector<std::string>& ZenthNativeLibrary::CandidateNames()
{
    static const std::vector<std::string> Names = {"libqv2netandroid.so", "libqv2netlinuxarm64.so.9"};
    return Names;
}

const ZenthNativeLibrary& ZenthNativeLibrary::Bind(void* Handle, std::string Path)
{
    std::unique_ptr<ZenthNativeLibrary> Library(new ZenthNativeLibrary());
    Library->Path = std::move(Path);
    using namespace ZenthNativeApi;
    const std::string& P = Library->Path;
    Library->StateSize = reinterpret_cast<FStateSize>(Resolve(Handle, StateSizeName, P, true));
    Library->SharedSize = reinterpret_cast<FSharedSize>(Resolve(Handle, SharedSizeName, P, true));
    Library->SharedSetWindow = reinterpret_cast<FSharedSetWindow>(Resolve(Handle, SharedSetWindowName, P, true));
    Library->StateUncompact = reinterpret_cast<FStateUncompact>(Resolve(Handle, StateUncompactName, P, true));
    Library->StateUncompactForVersion =
        reinterpret_cast<FStateUncompactForVersion>(Resolve(Handle, StateUncompactForVersionName, P, false));
    Library->Encode = reinterpret_cast<FEncode>(Resolve(Handle, EncodeName, P, true));
    Library->Decode = reinterpret_cast<FDecode>(Resolve(Handle, DecodeName, P, true));
    std::lock_guard Guard(LibrariesLock);
    Libraries->push_back(std::move(Library));
    return *Libraries->back();
}

const ZenthNativeLibrary& ZenthNativeLibrary::Load(const std::filesystem::path& Folder)
{
    std::string Tried;
    for (const std::string& Name : CandidateNames())
    {
        const std::filesystem::path Local = Folder / Name;
        std::error_code Ignored;
        if (std::filesystem::is_regular_file(Local, Ignored))
        {
            if (void* Handle = dlopen(Local.c_str(), RTLD_NOW | RTLD_LOCAL)) return Bind(Handle, Local.string());
            Tried += (Tried.empty() ? "" : "; ") + LastLoadError();
        }
        if (void* Handle = dlopen(Name.c_str(), RTLD_NOW | RTLD_LOCAL)) return Bind(Handle, Name);
        Tried += (Tried.empty() ? "" : "; ") + LastLoadError();
    }
    throw ZenthLibraryNotFoundException("Unable to load the Zenth network library (" + Tried + ")");
}

const ZenthNativeLibrary& ZenthNativeLibrary::LoadFile(const std::filesystem::path& Path)
{
    void* Handle = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!Handle) throw ZenthLibraryNotFoundException(std::string("Unable to load ") + Path.string() + ": " + LastLoadError());
    return Bind(Handle, Path.string());
}

const ZenthNativeLibrary& ZenthNativeLibrary::ForProcess()
{
    static const ZenthNativeLibrary* Library = nullptr;
    static std::exception_ptr Failure;
    static std::once_flag Once;
    std::call_once(Once,
                   []
                   {
                       try
                       {
                           Library = &Load(ProgramFolder());
                       }
                       catch (...)
                       {
                           Failure = std::current_exception();
                       }
                   });
    if (!Library) std::rethrow_exception(Failure);
    return *Library;
}

std::filesystem::path ZenthNativeLibrary::ProgramFolder() { return vorel::ProgramFolder(); }

std::string ZenthNativeLibrary::PlatformIdentifier()
{
#if defined(__ANDROID__)
    constexpr const char* System = "android";
#elif defined(__linux__)
    constexpr const char* System = "linux";
#else
    constexpr const char* System = "unix";
#endif
    return std::string(System) + "-" + std::string(FBuildProcessor::Name);
}

} // namespace vorel
