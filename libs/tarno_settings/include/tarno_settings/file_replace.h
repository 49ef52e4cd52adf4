#pragma once
// Replaces a file's content without ever leaving half of it on disk.

#include "tarno_support/string.h"

namespace tarno_settings {

// Writes the bytes to a temporary file next to path, then renames it over
// path. On failure path is untouched, no temporary file remains and error
// (when given) receives "Cannot write file \"path\"\n" and the system text.
bool ReplaceFileContent(const tarno_support::String& path, const char* bytes, std::size_t length,
                        tarno_support::String* error = nullptr);

} // namespace tarno_settings
