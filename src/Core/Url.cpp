#include "Core/Url.h"

#include <algorithm>

namespace vorel
{

namespace
{

char Lower(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

bool StartsWithIgnoringCase(std::string_view Text, std::string_view Prefix)
{
    return Text.size() >= Prefix.size() &&
           std::equal(Prefix.begin(), Prefix.end(), Text.begin(), [](char A, char B) { return Lower(A) == Lower(B); });
}

} // namespace

FUrl FUrl::FromString(std::string_view Text)
{
    FUrl Url;
    if (const size_t Hash = Text.find('#'); Hash != std::string_view::npos)
    {
        Url.Portal = std::string(Text.substr(Hash + 1));
        Text = Text.substr(0, Hash);
    }
    size_t Question = Text.find('?');
    Url.Map = std::string(Text.substr(0, Question));
    while (Question != std::string_view::npos)
    {
        const size_t Start = Question + 1;
        Question = Text.find('?', Start);
        const std::string_view Piece =
            Text.substr(Start, Question == std::string_view::npos ? std::string_view::npos : Question - Start);
        // "??" and a trailing "?" leave empty pieces, which are no options.
        if (!Piece.empty()) Url.Options.emplace_back(Piece);
    }
    return Url;
}

std::string FUrl::ToString(bool bFullyQualified) const
{
    std::string Text;
    if (bFullyQualified || Protocol != DefaultProtocol)
    {
        Text += Protocol;
        Text += ':';
        if (Host != DefaultHost || Port != DefaultPort)
        {
            Text += "//";
            // An IPv6 address needs brackets so that its colons are not read as the port's.
            const bool bBracket = Host.find(':') != std::string::npos;
            if (bBracket) Text += '[';
            Text += Host;
            if (bBracket) Text += ']';
            if (Port != DefaultPort)
            {
                Text += ':';
                Text += std::to_string(Port);
            }
            Text += '/';
        }
    }
    Text += Map;
    Text += OptionsToString();
    if (!Portal.empty())
    {
        Text += '#';
        Text += Portal;
    }
    return Text;
}

std::string FUrl::OptionsToString() const
{
    std::string Text;
    for (const std::string& Option : Options)
    {
        Text += '?';
        Text += Option;
    }
    return Text;
}

std::optional<std::string> FUrl::GetOption(std::string_view Key, std::optional<std::string> Default) const
{
    if (Key.empty()) return Default;
    for (const std::string& Option : Options)
    {
        const std::string_view Text(Option);
        if (!Text.starts_with(Key)) continue;
        if (Key.back() == '=') return std::string(Text.substr(Key.size()));
        if (Text.size() == Key.size()) return std::string();
        if (Text[Key.size()] == '=') return std::string(Text.substr(Key.size()));
        // "Names=x" merely begins with "Name": not this option; search on.
    }
    return Default;
}

int32_t FUrl::RemoveOption(std::string_view Key)
{
    const auto Matches = [Key](const std::string& Option) {
        return StartsWithIgnoringCase(Option, Key) && (Option.size() == Key.size() || Option[Key.size()] == '=');
    };
    const auto Removed = std::erase_if(Options, Matches);
    return static_cast<int32_t>(Removed);
}

} // namespace vorel
