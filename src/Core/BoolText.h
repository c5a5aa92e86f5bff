#pragma once

namespace vorel
{

// A flag as the record and log texts print it: "True" or "False".
constexpr const char* BoolText(bool bValue) { return bValue ? "True" : "False"; }

} // namespace vorel
