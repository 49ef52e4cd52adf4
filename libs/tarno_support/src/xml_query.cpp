// Path queries over an XMLTree, with a small cache of matched prefixes that
// lets a walk over numbered siblings resume after the last one found.

#include <cstdint>

#include "tarno_support/xml_tree.h"

namespace tarno_support {

namespace {

// Character at i, or 0 past the end.
char At(const String& path, std::int32_t i)
{
    return i >= 0 && i < path.Length() ? path[i] : '\0';
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameStart(char c) { return IsLetter(c) || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

String Rest(const String& path, std::int32_t from)
{
    return path.SubString(from, path.Length());
}

[[noreturn]] void PathError(const char* phrase, const String& path, std::int32_t from)
{
    throw String(phrase) + Rest(path, from);
}

String ReadName(const String& path, std::int32_t& pos)
{
    if (!IsNameStart(At(path, pos)))
        PathError("ID expected ", path, pos);
    std::int32_t start = pos;
    while (IsNameChar(At(path, pos)))
        ++pos;
    return path.SubString(start, pos);
}

// Digits at pos as a saturated 32-bit number.
std::int32_t ReadNumber(const String& path, std::int32_t& pos)
{
    std::int64_t n = 0;
    while (IsDigit(At(path, pos))) {
        n = n * 10 + (At(path, pos) - '0');
        if (n > INT32_MAX)
            n = INT32_MAX;
        ++pos;
    }
    return static_cast<std::int32_t>(n);
}

void SkipBlanks(const String& path, std::int32_t& pos)
{
    while (At(path, pos) == ' ')
        ++pos;
}

bool StartsWith(const String& path, const String& prefix)
{
    if (prefix.Length() > path.Length())
        return false;
    for (std::int32_t i = 0; i < prefix.Length(); ++i)
        if (path[i] != prefix[i])
            return false;
    return true;
}

bool HasAttribute(const XMLElem& element, const String& name, const String& value)
{
    for (const XMLAttr* a = element.FirstAttribute(); a; a = a->Next())
        if (a->Name() == name && a->Value() == value)
            return true;
    return false;
}

} // namespace

void XMLTree::ClearPathCache() const
{
    for (auto& entry : cache_)
        entry = XMLPathCacheEntry{};
    cursor_ = 0;
}

void XMLTree::RememberPrefix(const XMLElem& element, const String& path, std::int32_t length) const
{
    if (cache_[(cursor_ + kCacheSize - 1) % kCacheSize].element == &element)
        return;
    cache_[cursor_] = XMLPathCacheEntry{&element, path.SubString(0, length), 0};
    cursor_ = (cursor_ + 1) % kCacheSize;
}

bool XMLTree::Match(const XMLElem& element, const String& path, std::int32_t pos, std::int32_t index, String& output) const
{
    if (pos > 0 && index == 0)
        RememberPrefix(element, path, pos);
    char c = At(path, pos);
    if (c == '/') {
        ++pos;
        if (At(path, pos) == '/')
            ++pos;
        if (At(path, pos) == '@') {
            ++pos;
            String name = ReadName(path, pos);
            for (const XMLAttr* a = element.FirstAttribute(); a; a = a->Next()) {
                if (a->Name() == name) {
                    output = a->Value();
                    return true;
                }
            }
            return false;
        }
        String name = ReadName(path, pos);
        output = "";
        std::int32_t count = 0;
        for (const XMLElem* child = element.FirstChild(); child; child = child->NextSibling()) {
            if (child->Name() == name && Match(*child, path, pos, ++count, output))
                return true;
        }
        return false;
    }
    if (c == '[' && At(path, pos + 1) == '@') {
        ++pos;
        if (!EvaluatePredicate(element, path, pos))
            return false;
        return Match(element, path, pos, 0, output);
    }
    if (c == '[' && IsDigit(At(path, pos + 1))) {
        ++pos;
        std::int32_t n = ReadNumber(path, pos);
        if (At(path, pos) != ']')
            PathError("] expected ", path, pos);
        if (n != index)
            return false;
        return Match(element, path, pos + 1, 0, output);
    }
    return false;
}

bool XMLTree::EvaluatePredicate(const XMLElem& element, const String& path, std::int32_t& pos) const
{
    bool result = true;
    bool pending = false;
    String op;
    for (;;) {
        SkipBlanks(path, pos);
        if (At(path, pos) != '@')
            PathError("\"@\" expected ", path, pos);
        ++pos;
        String name = ReadName(path, pos);
        if (At(path, pos) != '=')
            PathError("= expected ", path, pos);
        ++pos;
        String value;
        char first = At(path, pos);
        if (first == '"') {
            std::int32_t end = pos + 1;
            while (end < path.Length() && path[end] != '"')
                ++end;
            if (end >= path.Length())
                PathError("no closing \"", path, pos);
            value = path.SubString(pos + 1, end);
            pos = end + 1;
        } else if (IsNameStart(first)) {
            std::int32_t start = pos++;
            while (IsDigit(At(path, pos)))
                ++pos;
            value = path.SubString(start, pos);
        } else {
            PathError("\" expected ", path, pos);
        }
        bool comparison = HasAttribute(element, name, value);
        if (!pending)
            result = comparison;
        else if (op == "and")
            result = result && comparison;
        else if (op == "or")
            result = result || comparison;
        else
            PathError("\"]\", \"or\", \"and\" expected ", path, pos);

        SkipBlanks(path, pos);
        std::int32_t start = pos;
        if (pos < path.Length()) {
            ++pos;
            while (IsNameChar(At(path, pos)))
                ++pos;
        }
        op = path.SubString(start, pos);
        if (op == "]")
            return result;
        pending = true;
    }
}

bool XMLTree::ResumeAtSibling(const XMLElem& element, const String& path, std::int32_t pos, std::int32_t n, String& output) const
{
    std::int32_t p = pos;
    if (At(path, p) != '[' || !IsDigit(At(path, p + 1)))
        return Match(root_, path, 0, 0, output);
    ++p;
    std::int32_t m = ReadNumber(path, p);
    if (At(path, p) != ']')
        return Match(root_, path, 0, 0, output);
    if (m == n)
        return Match(element, path, p + 1, 0, output);
    if (m < n)
        return Match(root_, path, 0, 0, output);

    std::int32_t slash = pos - 1;
    while (slash >= 0 && path[slash] != '/')
        --slash;
    String stepName = path.SubString(slash + 1, pos);
    std::int32_t count = n;
    for (const XMLElem* sibling = element.NextSibling(); sibling; sibling = sibling->NextSibling()) {
        if (sibling->Name() == stepName && Match(*sibling, path, pos, ++count, output))
            return true;
    }
    return Match(root_, path, 0, 0, output);
}

bool XMLTree::Find(const String& path, String& output) const
{
    for (int k = 1; k <= kCacheSize; ++k) {
        const XMLPathCacheEntry& entry = cache_[(cursor_ - k + 2 * kCacheSize) % kCacheSize];
        if (!entry.element || entry.prefix.IsEmpty())
            continue;
        const String& prefix = entry.prefix;
        std::int32_t n = -1;
        String reduced = prefix;
        if (prefix[prefix.Length() - 1] == ']') {
            std::int32_t open = prefix.Length() - 1;
            while (open >= 0 && prefix[open] != '[')
                --open;
            n = 0;
            if (open >= 0) {
                std::int32_t number = 0;
                if (ParseLong(prefix.SubString(open + 1, prefix.Length() - 1).Text(), number))
                    n = number;
                reduced = prefix.SubString(0, open);
            }
        }
        if (n == 0 || !StartsWith(path, reduced))
            continue;
        if (n == -1)
            return Match(*entry.element, path, reduced.Length(), 0, output);
        return ResumeAtSibling(*entry.element, path, reduced.Length(), n, output);
    }
    return Match(root_, path, 0, 0, output);
}

String XMLTree::GetString(const String& path, const String& defaultValue) const
{
    String value;
    return Find(path, value) ? value : defaultValue;
}

String XMLTree::GetString(const String& path, const char* defaultValue) const
{
    String value;
    return Find(path, value) ? value : String(defaultValue);
}

std::int32_t XMLTree::GetLong(const String& path, std::int32_t defaultValue) const
{
    String value;
    std::int32_t number = defaultValue;
    if (Find(path, value) && !value.IsEmpty() && ParseLong(value.Text(), number))
        return number;
    return defaultValue;
}

bool XMLTree::GetBool(const String& path, bool defaultValue) const
{
    String value;
    if (!Find(path, value))
        return defaultValue;
    value.ToLower();
    if (value == "yes" || value == "true")
        return true;
    if (value == "no" || value == "false")
        return false;
    return defaultValue;
}

} // namespace tarno_support
