#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

// The entry points of the platform's native Zenth network library, all with
// the C calling convention. Sizes are signed integers of pointer width.
namespace ZenthNativeApi
{
using FStateSize = intptr_t (*)();
using FSharedSize = intptr_t (*)(int32_t HashTableBits);
// The window must stay in place for the life of the process.
using FSharedSetWindow = void (*)(void* Shared, int32_t HashTableBits, const void* Window, intptr_t WindowLength);
using FStateUncompact = void (*)(void* State, const void* Compacted);
// Non-zero on success.
using FStateUncompactForVersion = intptr_t (*)(void* State, const void* Compacted, int32_t StateVersion);
// The compressed length; the caller gives 2 x RawLength + 1024 bytes of output
// and uses the result only when it is above 0 and below RawLength.
using FEncode = intptr_t (*)(const void* State, const void* Shared, const void* Raw, intptr_t RawLength, void* Out);
// Non-zero on success; Out then holds RawLength bytes.
using FDecode = intptr_t (*)(const void* State, const void* Shared, const void* Compressed,
                             intptr_t CompressedLength, void* Out, intptr_t RawLength);

inline constexpr const char* StateSizeName = "ZenthNetwork1UDP_State_Size";
inline constexpr const char* SharedSizeName = "ZenthNetwork1_Shared_Size";
inline constexpr const char* SharedSetWindowName = "ZenthNetwork1_Shared_SetWindow";
inline constexpr const char* StateUncompactName = "ZenthNetwork1UDP_State_Uncompact";
inline constexpr const char* StateUncompactForVersionName = "ZenthNetwork1UDP_State_Uncompact_ForVersion";
inline constexpr const char* EncodeName = "ZenthNetwork1UDP_Encode";
inline constexpr const char* DecodeName = "ZenthNetwork1UDP_Decode";
} // namespace ZenthNativeApi

// A loaded native Zenth library. Encode and decode leave the state and shared
// blocks unchanged, so one pair per direction serves every thread without a lock.
// A library is never unloaded: the blocks it filled and its per-thread data
// live as long as the process.
class ZenthNativeLibrary
{
public:
    // Looked up in this order; each first as a file in the program's folder,
    // then through the system's ordinary library search.
    static const std::vector<std::string>& CandidateNames();

    // The first candidate that loads. Throws ZenthLibraryNotFoundException when
    // none does, ZenthEntryPointNotFoundException when it lacks an entry point.
    static const ZenthNativeLibrary& Load(const std::filesystem::path& ProgramFolder);
    // One given file (no search).
    static const ZenthNativeLibrary& LoadFile(const std::filesystem::path& Path);
    // The process-wide library from the program's folder, looked up once; later
    // calls give the same library or rethrow the same failure.
    static const ZenthNativeLibrary& ForProcess();

    // The folder of the running executable.
    static std::filesystem::path ProgramFolder();
    // Operating system and processor, such as "linux-arm64".
    static std::string PlatformIdentifier();

    const std::string& GetPath() const { return Path; }
    bool HasUncompactForVersion() const { return StateUncompactForVersion != nullptr; }

    ZenthNativeApi::FStateSize StateSize = nullptr;
    ZenthNativeApi::FSharedSize SharedSize = nullptr;
    ZenthNativeApi::FSharedSetWindow SharedSetWindow = nullptr;
    ZenthNativeApi::FStateUncompact StateUncompact = nullptr;
    ZenthNativeApi::FStateUncompactForVersion StateUncompactForVersion = nullptr; // optional
    ZenthNativeApi::FEncode Encode = nullptr;
    ZenthNativeApi::FDecode Decode = nullptr;

private:
    ZenthNativeLibrary() = default;
    static const ZenthNativeLibrary& Bind(void* Handle, std::string Path);

    std::string Path;
};

} // namespace vorel
