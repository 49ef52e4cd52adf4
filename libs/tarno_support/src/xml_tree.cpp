#include "tarno_support/xml_tree.h"

#include "tarno_support/xml_scanner.h"

namespace tarno_support {

namespace {

// Releases a list one node at a time: each node is detached from its
// successor before it is destroyed, so destruction never recurses along it.
template <class Node>
void ReleaseChain(std::unique_ptr<Node>& head, std::unique_ptr<Node> Node::*next)
{
    while (head)
        head = std::move((*head).*next);
}

// Appends a node at the end of a list whose last node is remembered.
template <class Node>
Node* AppendNode(std::unique_ptr<Node>& first, Node*& last, std::unique_ptr<Node> Node::*next, std::unique_ptr<Node> node)
{
    Node* added = node.get();
    (last ? (*last).*next : first) = std::move(node);
    last = added;
    return added;
}

} // namespace

XMLAttr::~XMLAttr()
{
    ReleaseChain(next_, &XMLAttr::next_);
}

XMLElem::~XMLElem()
{
    ReleaseChain(nextSibling_, &XMLElem::nextSibling_);
}

XMLElem* XMLElem::AppendChild(const String& name)
{
    return AppendNode(firstChild_, lastChild_, &XMLElem::nextSibling_, std::make_unique<XMLElem>(name));
}

XMLAttr* XMLElem::AppendAttribute(const String& name, const String& value)
{
    return AppendNode(firstAttribute_, lastAttribute_, &XMLAttr::next_, std::make_unique<XMLAttr>(name, value));
}

void XMLElem::Clear()
{
    firstAttribute_.reset();
    firstChild_.reset();
    ReleaseChain(nextSibling_, &XMLElem::nextSibling_);
    lastAttribute_ = nullptr;
    lastChild_ = nullptr;
}

bool XMLTree::Load(const String& fileName)
{
    XMLScanner scanner;
    try {
        scanner.Open(fileName);
        root_.Clear();
        ClearPathCache();
        ParseChildren(scanner, root_, 0);
        scanner.Close();
        return true;
    } catch (const String&) {
        root_.Clear();
        ClearPathCache();
        return false;
    }
}

void XMLTree::ParseChildren(XMLScanner& scanner, XMLElem& parent, int depth)
{
    String name = scanner.NextElementName();
    while (!name.IsEmpty()) {
        if (depth >= kMaxDepth) {
            scanner.SkipElement(name);
        } else {
            XMLElem* element = parent.AppendChild(name);
            ParseAttributes(scanner, *element);
            ParseChildren(scanner, *element, depth + 1);
            scanner.SkipToEndTag(name);
        }
        name = scanner.NextElementName();
    }
}

void XMLTree::ParseAttributes(XMLScanner& scanner, XMLElem& element)
{
    String name = scanner.NextAttributeName();
    while (!name.IsEmpty()) {
        String value = scanner.AttributeValue();
        element.AppendAttribute(name, value);
        name = scanner.NextAttributeName();
    }
    scanner.EndStartTag();
}

} // namespace tarno_support
