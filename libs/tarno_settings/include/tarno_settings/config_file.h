#pragma once
// The configuration file: a uci and a winboard settings block.

#include "tarno_settings/protocol_config.h"

namespace tarno_settings {

inline constexpr const char* kConfigFileName = "Tarno.cnfg";

// The complete file as the configuration tool saves it: two header lines, an
// empty line and the tarno element with both blocks; lines end in LF.
String ConfigFileText(const ProtocolConfig& uci, const ProtocolConfig& winboard);

// Reads both blocks on top of the values they hold. False, with both left
// unchanged, when the file cannot be read or holds no top-level tarno
// element (it is no configuration file, whatever the lenient reader made of it).
bool ReadConfigFile(const String& path, ProtocolConfig& uci, ProtocolConfig& winboard);

// Writes the file through a temporary file, so that a failure leaves the old
// one. A text value the format cannot hold is refused before anything is
// written. Returns the empty string on success, else the reason.
String WriteConfigFile(const String& path, const ProtocolConfig& uci, const ProtocolConfig& winboard);

} // namespace tarno_settings
