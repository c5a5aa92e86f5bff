#include "Core/Log.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <unordered_set>

namespace vorel
{

namespace
{
std::atomic<bool> GSilenced{false};
std::mutex GSinkLock;
Log::FSink GSink;

std::mutex GOnceLock;
std::unordered_set<std::string>& OnceKeys()
{
    static std::unordered_set<std::string> Keys;
    return Keys;
}

bool FirstTime(std::string Key)
{
    std::lock_guard Guard(GOnceLock);
    return OnceKeys().insert(std::move(Key)).second;
}
} // namespace

std::atomic<bool> Log::GQuiet{false};

void Log::Line(std::string_view Text)
{
    if (IsSilenced()) return;
    std::lock_guard Guard(GSinkLock);
    if (GSink)
    {
        GSink(Text);
        return;
    }
    if (GSilenced.load(std::memory_order_relaxed)) return;
    std::fwrite(Text.data(), 1, Text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void Log::OncePerCallSite(std::string_view Text, std::source_location Site)
{
    if (FirstTime(CallSite(Site))) Line(Text);
}

void Log::OncePerKey(std::string_view Key, std::string_view Text)
{
    if (FirstTime("key:" + std::string(Key))) Line(Text);
}

void Log::SetSilenced(bool bSilenced)
{
    std::lock_guard Guard(GSinkLock);
    GSilenced.store(bSilenced);
    GQuiet.store(bSilenced && !GSink, std::memory_order_relaxed);
}

void Log::SetSink(FSink Sink)
{
    std::lock_guard Guard(GSinkLock);
    GSink = std::move(Sink);
    GQuiet.store(GSilenced.load(std::memory_order_relaxed) && !GSink, std::memory_order_relaxed);
}

std::string_view Log::BareFunctionName(std::string_view Signature)
{
    // "void vorel::UNetConnection::ReceivedPacket(vorel::FBitReader&, bool)":
    // the name is what stands between the last scope or space and the first
    // parameter list (a lambda's text follows its function's list). clang
    // names an anonymous namespace "(anonymous namespace)" within the scopes,
    // which is not a parameter list.
    constexpr std::string_view Anonymous = "(anonymous namespace)";
    size_t List = Signature.find('(');
    while (List != std::string_view::npos && Signature.substr(List).starts_with(Anonymous))
        List = Signature.find('(', List + Anonymous.size());
    std::string_view Name = Signature.substr(0, List);
    if (const size_t Scope = Name.rfind("::"); Scope != std::string_view::npos) Name.remove_prefix(Scope + 2);
    if (const size_t Space = Name.rfind(' '); Space != std::string_view::npos) Name.remove_prefix(Space + 1);
    return Name.empty() ? Signature : Name;
}

std::string Log::CallSite(std::source_location Site)
{
    return fmt::format("{}:{} ({})", std::filesystem::path(Site.file_name()).filename().string(), Site.line(),
                       BareFunctionName(Site.function_name()));
}

struct FLogCapture::FState
{
    std::mutex Lock;
    std::string Lines;
};

FLogCapture::FLogCapture() : State(new FState), bWasSilenced(Log::IsSilenced())
{
    // A capture counts what one test triggers, from a fresh peer-line budget.
    FPeerLog::Reset();
    Log::SetSink([S = State](std::string_view Text) {
        std::lock_guard Guard(S->Lock);
        S->Lines.append(Text);
        S->Lines.push_back('\n');
    });
}

FLogCapture::~FLogCapture()
{
    Log::SetSink(nullptr);
    delete State;
}

std::string FLogCapture::Text() const
{
    std::lock_guard Guard(State->Lock);
    return State->Lines;
}

bool FLogCapture::Contains(std::string_view Needle) const { return Text().find(Needle) != std::string::npos; }

size_t FLogCapture::CountOf(std::string_view Needle) const
{
    const std::string All = Text();
    size_t Count = 0;
    for (size_t At = All.find(Needle); At != std::string::npos; At = All.find(Needle, At + Needle.size())) ++Count;
    return Count;
}

} // namespace vorel
