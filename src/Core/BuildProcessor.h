#pragma once

#include <string_view>

namespace vorel
{

// The processor family this program was compiled for, in the two forms the
// reports and library names use: the runtime-identifier form ("x64",
// "arm64") and the architecture form ("X64", "Arm64").
struct FBuildProcessor
{
#if defined(__x86_64__)
    static constexpr std::string_view Name = "x64";
    static constexpr std::string_view Architecture = "X64";
#elif defined(__aarch64__)
    static constexpr std::string_view Name = "arm64";
    static constexpr std::string_view Architecture = "Arm64";
#elif defined(__i386__)
    static constexpr std::string_view Name = "x86";
    static constexpr std::string_view Architecture = "X86";
#elif defined(__arm__)
    static constexpr std::string_view Name = "arm";
    static constexpr std::string_view Architecture = "Arm";
#else
    static constexpr std::string_view Name = "unknown";
    static constexpr std::string_view Architecture = "Unknown";
#endif
};

} // namespace vorel
