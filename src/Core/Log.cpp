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

void Log::Line(std::string_view Text)
{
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

void Log::SetSilenced(bool bSilenced) { GSilenced.store(bSilenced); }
bool Log::IsSilenced()
{
    // A capturing sink always wants the lines.
    if (!GSilenced.load(std::memory_order_relaxed)) return false;
    std::lock_guard Guard(GSinkLock);
    return !GSink;
}

void Log::SetSink(FSink Sink)
{
    std::lock_guard Guard(GSinkLock);
    GSink = std::move(Sink);
}

std::string Log::CallSite(std::source_location Site)
{
    return fmt::format("{}:{} ({})", std::filesystem::path(Site.file_name()).filename().string(), Site.line(),
                       Site.function_name());
}

struct FLogCapture::FState
{
    std::mutex Lock;
    std::string Lines;
};

FLogCapture::FLogCapture() : State(new FState), bWasSilenced(Log::IsSilenced())
{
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
