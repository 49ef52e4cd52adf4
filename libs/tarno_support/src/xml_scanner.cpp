#include "tarno_support/xml_scanner.h"

#include <vector>

namespace tarno_support {

namespace {

bool IsXmlBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsXmlWordChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

void XMLScanner::Open(const String& name)
{
    StdFile::Open(name, kText, kRead);
    line_ = "";
    position_ = 0;
    lineLength_ = 0;
    linesRead_ = 0;
    NextToken();
}

void XMLScanner::SkipBlanks()
{
    while (position_ < lineLength_ && IsXmlBlank(line_[position_]))
        ++position_;
}

void XMLScanner::NextToken()
{
    SkipBlanks();
    while (position_ >= lineLength_) {
        if (IsEof() || IsError()) {
            token_ = "";
            return;
        }
        line_ = ReadLine();
        ++linesRead_;
        position_ = 0;
        lineLength_ = line_.Length();
        SkipBlanks();
    }
    std::int32_t start = position_;
    if (IsXmlWordChar(line_[position_])) {
        while (position_ < lineLength_ && IsXmlWordChar(line_[position_]))
            ++position_;
        token_ = line_.SubString(start, position_);
        return;
    }
    // line_ always ends in a zero byte, so looking ahead past the end is safe.
    auto next = [&](std::int32_t k) { return position_ + k < lineLength_ ? line_[position_ + k] : '\0'; };
    std::int32_t length = 1;
    switch (line_[position_]) {
    case '-':
        if (next(1) == '-' && next(2) == '>')
            length = 3;
        break;
    case '/':
    case '?':
        if (next(1) == '>')
            length = 2;
        break;
    case '<':
        if (next(1) == '/' || next(1) == '?')
            length = 2;
        else if (next(1) == '!')
            length = next(2) == '-' && next(3) == '-' ? 4 : 2;
        break;
    default:
        break;
    }
    position_ += length;
    token_ = line_.SubString(start, position_);
}

void XMLScanner::SkipUntil(const char* token)
{
    do
        NextToken();
    while (!AtEnd() && !Is(token));
}

void XMLScanner::SkipSpecial()
{
    if (Is("<?"))
        SkipUntil("?>");
    else if (Is("<!--"))
        SkipUntil("-->");
    else if (Is("<!"))
        SkipUntil(">");
}

String XMLScanner::NextElementName()
{
    if (Is(">")) {
        NextToken();
        return String();
    }
    if (Is("/>") || Is("</"))
        return String();
    SkipSpecial();
    while (!AtEnd() && !Is("<"))
        NextToken();
    if (AtEnd())
        return String();
    NextToken();
    return token_;
}

String XMLScanner::NextAttributeName()
{
    NextToken();
    if (Is(">") || Is("/>"))
        return String();
    return token_;
}

String XMLScanner::AttributeValue()
{
    NextToken(); // "=" expected; parsing goes on without it
    NextToken();
    if (!Is("\""))
        return token_;
    for (std::int32_t i = position_; i < lineLength_; ++i) {
        if (line_[i] == '"') {
            String value = line_.SubString(position_, i);
            position_ = i + 1;
            return value;
        }
    }
    // A value never spans lines: an unterminated one is empty.
    position_ = lineLength_;
    return String();
}

void XMLScanner::SkipAttributeValue()
{
    NextToken(); // "="
    NextToken(); // opening quote
    do
        NextToken();
    while (!AtEnd() && !Is("\""));
}

void XMLScanner::EndStartTag()
{
    if (IsTagEnd()) {
        if (Is(">"))
            NextToken();
        return;
    }
    while (!AtEnd()) {
        NextToken();
        if (IsTagEnd()) {
            if (Is(">"))
                NextToken();
            return;
        }
        SkipAttributeValue();
    }
}

void XMLScanner::SkipToEndTag(const String& name)
{
    // Nested elements are skipped with an explicit stack of open names, so a
    // deeply nested file cannot exhaust the call stack.
    std::vector<String> open;
    open.push_back(name);
    bool entering = true;
    while (!open.empty()) {
        if (AtEnd())
            return;
        if (entering) {
            entering = false;
            if (Is("/>")) {
                NextToken();
                open.pop_back();
                continue;
            }
        }
        if (Is("</")) {
            NextToken();
            if (token_ == open.back()) {
                NextToken();
                if (Is(">")) {
                    NextToken();
                    open.pop_back();
                }
            }
            // Another name or a missing ">" is passed over.
        } else if (Is("<")) {
            NextToken();
            String nested = token_;
            EndStartTag();
            open.push_back(nested);
            entering = true;
        } else {
            NextToken();
        }
    }
}

void XMLScanner::SkipElement(const String& name)
{
    EndStartTag();
    SkipToEndTag(name);
}

} // namespace tarno_support
