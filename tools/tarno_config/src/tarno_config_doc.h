#pragma once
// The document: the settings of both protocol blocks of one configuration file.

#include "docview/document.h"
#include "tarno_settings/protocol_config.h"

namespace tarno_config {

class CTarnoConfigView;

class CTarnoConfigDoc : public docview::Document {
public:
    // Tab indexes of the form.
    static constexpr int kWinboardTab = 0;
    static constexpr int kUciTab = 1;

    void SetView(CTarnoConfigView* view) { view_ = view; }

    bool OnNewDocument() override;
    // Reads both blocks on top of the current values; "Failed to open file"
    // when the file is no configuration file.
    bool OnOpenDocument(const QString& path) override;
    // Takes the form's values, then writes both blocks.
    bool OnSaveDocument(const QString& path) override;

    tarno_settings::ProtocolConfig& Block(int tab) { return tab == kUciTab ? uci_ : winboard_; }
    tarno_settings::ProtocolConfig& Uci() { return uci_; }
    tarno_settings::ProtocolConfig& Winboard() { return winboard_; }

private:
    tarno_settings::ProtocolConfig uci_;
    tarno_settings::ProtocolConfig winboard_;
    CTarnoConfigView* view_ = nullptr;
};

} // namespace tarno_config
