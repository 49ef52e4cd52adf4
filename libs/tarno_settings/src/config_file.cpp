#include "tarno_settings/config_file.h"

#include "tarno_settings/file_replace.h"
#include "tarno_settings/xml_store.h"
#include "tarno_support/xml_tree.h"

namespace tarno_settings {

namespace {

void WriteBlock(XMLStore& store, const char* protocol, const ProtocolConfig& block)
{
    store.OpenElement("setting");
    store.AddAttribute("protocol", protocol);
    store.AddAttribute("enabled", "yes");
    block.WriteToXml(store);
    store.CloseElement();
}

} // namespace

String ConfigFileText(const ProtocolConfig& uci, const ProtocolConfig& winboard)
{
    XMLStore store;
    store.OpenElement("tarno");
    WriteBlock(store, "uci", uci);
    WriteBlock(store, "winboard", winboard);
    store.CloseElement();
    return String("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                  "<?xml-stylesheet href=\"TarnoConfig.xslt\" type=\"text/xsl\"?>\n"
                  "\n") +
        String(store.Text(), store.Length());
}

bool ReadConfigFile(const String& path, ProtocolConfig& uci, ProtocolConfig& winboard)
{
    tarno_support::XMLTree tree;
    if (!tree.Load(path))
        return false;
    const tarno_support::XMLElem* top = tree.Root().FirstChild();
    while (top && top->Name() != "tarno")
        top = top->NextSibling();
    if (!top)
        return false;
    uci.ReadFromXml(tree, ProtocolConfig::BlockPath("uci"));
    winboard.ReadFromXml(tree, ProtocolConfig::BlockPath("winboard"));
    return true;
}

String WriteConfigFile(const String& path, const ProtocolConfig& uci, const ProtocolConfig& winboard)
{
    struct Block { const char* protocol; const ProtocolConfig& config; };
    for (const Block& b : {Block{"uci", uci}, Block{"winboard", winboard}}) {
        String where = b.config.UnwritableValue();
        if (!where.IsEmpty())
            return String("Cannot save ") + where + " of the " + b.protocol +
                " settings: a double quote or a line break cannot be stored in the file";
    }
    String text = ConfigFileText(uci, winboard);
    String error;
    if (!ReplaceFileContent(path, text.Text(), static_cast<std::size_t>(text.Length()), &error))
        return error;
    return String();
}

} // namespace tarno_settings
