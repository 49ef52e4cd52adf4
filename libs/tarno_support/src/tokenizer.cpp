#include "tarno_support/tokenizer.h"

#include <cstring>

namespace tarno_support {

Tokenizer::Tokenizer(const String& text) : extraWordChars_("-+_/:")
{
    text_ = text;
    position_ = 0;
}

bool Tokenizer::IsWordChar(char c) const
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    return c != 0 && std::strchr(extraWordChars_.Text(), c) != nullptr;
}

void Tokenizer::SkipBlanks()
{
    while (position_ < text_.Length() && IsBlank(text_[position_]))
        ++position_;
}

const String& Tokenizer::NextToken()
{
    SkipBlanks();
    std::int32_t start = position_;
    while (position_ < text_.Length() && IsWordChar(text_[position_]))
        ++position_;
    if (position_ == start && position_ < text_.Length())
        ++position_;
    token_ = text_.SubString(start, position_);
    return token_;
}

const String& Tokenizer::RestOfLine()
{
    SkipBlanks();
    std::int32_t start = position_;
    while (position_ < text_.Length() && text_[position_] != '\n')
        ++position_;
    token_ = text_.SubString(start, position_);
    return token_;
}

} // namespace tarno_support
