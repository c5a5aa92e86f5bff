#include "Core/BitWriterMark.h"

#include "Core/BitUtil.h"
#include "Core/BitWriter.h"
#include "Core/Exceptions.h"

#include <fmt/format.h>

#include <cstring>

namespace vorel
{

FBitWriterMark::FBitWriterMark(const FBitWriter& Writer)
{
    Init(Writer);
}

void FBitWriterMark::Init(const FBitWriter& Writer)
{
    Overflowed = Writer.IsError;
    Num = Writer.Num;
}

void FBitWriterMark::Pop(FBitWriter& Writer) const
{
    if (Num < 0 || Num > Writer.Num)
        throw GravikNotSupportedException(
            fmt::format("FBitWriterMark.Pop: the mark (Num={}) lies beyond the writer (Num={}).", Num, Writer.Num));
    uint8_t* Data = Writer.Buffer.data();
    if ((Num & 7) != 0) Data[Num >> 3] &= FBitUtil::LowBitsTable[Num & 7];
    const int64_t From = (Num + 7) >> 3;
    const int64_t To = (Writer.Num + 7) >> 3;
    if (To > From) std::memset(Data + From, 0, size_t(To - From));
    Writer.IsError = Overflowed;
    Writer.Num = Num;
}

std::string FBitWriterMark::ToString() const
{
    return fmt::format("FBitWriterMark {{ Overflowed = {}, Num = {} }}", Overflowed ? "True" : "False", Num);
}

} // namespace vorel
