// stand-in: subsystem 16 (creative devices and minigames)

#include "Game/Creative/CreativeSignals.h"

namespace vorel
{

namespace
{

bool CreativeSignalEndsWith(std::string_view Text, std::string_view Suffix)
{
    if (Text.size() < Suffix.size()) return false;
    const std::string_view Tail = Text.substr(Text.size() - Suffix.size());
    for (size_t I = 0; I < Suffix.size(); ++I)
    {
        char C = Tail[I];
        if (C >= 'A' && C <= 'Z') C = char(C - 'A' + 'a');
        if (C != Suffix[I]) return false;
    }
    return true;
}

} // namespace

int32_t ZorvCreativeSignals::KindOf(std::optional<std::string_view> ClassPath)
{
    if (!ClassPath) return 0;
    constexpr std::string_view Suffixes[] = {".bp_creative_trigger_c", ".bp_creative_button_c", ".bp_hudmessage_c",
                                             ".bp_creative_scoremanager_c"};
    for (size_t I = 0; I < std::size(Suffixes); ++I)
        if (CreativeSignalEndsWith(*ClassPath, Suffixes[I])) return int32_t(I + 1);
    return 0;
}

} // namespace vorel
