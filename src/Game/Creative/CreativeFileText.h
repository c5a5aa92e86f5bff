#pragma once

// The text rules the creative files share: fields split at one separator
// with empty fields kept, and UTF-8 read one character at a time.

#include <cstddef>
#include <cstdint>
#include <locale.h>
#include <optional>
#include <string_view>
#include <vector>

namespace vorel::CreativeFileText
{

// The fields of Text between each Separator, empty ones included.
std::vector<std::string_view> Split(std::string_view Text, char Separator);

// The lines of a text file: a byte-order mark left out, each line without
// its LF or CR LF; a last line without an end counts, an empty end does not.
std::vector<std::string_view> Lines(std::string_view Text);

// The character of Text starting at At, whose bytes are then passed; none
// for a byte that starts no well-formed, shortest-form character (only that
// byte is passed). Length is the character's byte count.
std::optional<char32_t> NextCharacter(std::string_view Text, size_t& At, size_t& Length);

// The C library's UTF-8 character classes, for letters and spaces of every
// script (the program's own locale stays "C", where only ASCII ones are);
// (locale_t) 0 when the system has none.
locale_t Utf8Classes();

} // namespace vorel::CreativeFileText
