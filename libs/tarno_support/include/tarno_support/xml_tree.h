#pragma once
// XML document model: elements with attributes, a lenient reader and path queries.

#include <cstdint>
#include <memory>

#include "tarno_support/string.h"

namespace tarno_support {

class XMLScanner;

// One attribute; owns the rest of its element's attribute list.
class XMLAttr {
public:
    XMLAttr(const String& name, const String& value) : name_(name), value_(value) {}
    XMLAttr(const XMLAttr&) = delete;
    XMLAttr& operator=(const XMLAttr&) = delete;
    virtual ~XMLAttr();

    const String& Name() const { return name_; }
    const String& Value() const { return value_; } // raw text between the quotes
    const XMLAttr* Next() const { return next_.get(); }

private:
    friend class XMLElem;
    String name_;
    String value_;
    std::unique_ptr<XMLAttr> next_;
};

// One element; owns its attributes, its children and its following siblings.
// Long chains are released without deep recursion.
class XMLElem {
public:
    explicit XMLElem(const String& name = String()) : name_(name) {}
    XMLElem(const XMLElem&) = delete;
    XMLElem& operator=(const XMLElem&) = delete;
    virtual ~XMLElem();

    const String& Name() const { return name_; }
    const XMLAttr* FirstAttribute() const { return firstAttribute_.get(); }
    const XMLElem* FirstChild() const { return firstChild_.get(); }
    const XMLElem* NextSibling() const { return nextSibling_.get(); }

    // Appends at the end of the list, keeping document order.
    XMLElem* AppendChild(const String& name);
    XMLAttr* AppendAttribute(const String& name, const String& value);

    // Destroys attributes, children and following siblings; the name stays.
    void Clear();

private:
    String name_;
    std::unique_ptr<XMLAttr> firstAttribute_;
    std::unique_ptr<XMLElem> firstChild_;
    std::unique_ptr<XMLElem> nextSibling_;
    XMLAttr* lastAttribute_ = nullptr;
    XMLElem* lastChild_ = nullptr;
};

// A document: the root (empty name) holds the top-level elements.
//
// Paths: steps "/" or "//" to a direct child by name, each optionally with
// "[n]" (n-th of that name, from 1) or a predicate "[@a=\"v\" and @b=x1 ...]"
// whose "and"/"or" apply strictly left to right; a path ends in "/@name".
// A malformed path throws a String; missing data gives no value.
class XMLTree {
public:
    // Elements nested deeper than this are skipped while reading.
    static constexpr int kMaxDepth = 256;

    XMLTree() = default;
    XMLTree(const XMLTree&) = delete;
    XMLTree& operator=(const XMLTree&) = delete;
    virtual ~XMLTree() = default;

    // Replaces the content with the file's; syntax errors never fail.
    // False (and an empty tree) when the file cannot be opened or closed.
    bool Load(const String& fileName);

    const XMLElem& Root() const { return root_; }

    bool Find(const String& path, String& output) const;
    String GetString(const String& path, const String& defaultValue) const;
    String GetString(const String& path, const char* defaultValue) const;
    std::int32_t GetLong(const String& path, std::int32_t defaultValue) const;
    bool GetBool(const String& path, bool defaultValue) const;

    // Forgets the remembered path prefixes; answers do not change.
    void ClearPathCache() const;

private:
    struct XMLPathCacheEntry {
        const XMLElem* element = nullptr;
        String prefix;
        std::int32_t index = 0;
    };
    static constexpr int kCacheSize = 5;

    void ParseChildren(XMLScanner& scanner, XMLElem& parent, int depth);
    void ParseAttributes(XMLScanner& scanner, XMLElem& element);

    bool Match(const XMLElem& element, const String& path, std::int32_t position, std::int32_t index, String& output) const;
    bool EvaluatePredicate(const XMLElem& element, const String& path, std::int32_t& position) const;
    bool ResumeAtSibling(const XMLElem& element, const String& path, std::int32_t position, std::int32_t n, String& output) const;
    void RememberPrefix(const XMLElem& element, const String& path, std::int32_t length) const;

    XMLElem root_;
    mutable std::int32_t cursor_ = 0;
    mutable XMLPathCacheEntry cache_[kCacheSize];
};

} // namespace tarno_support
