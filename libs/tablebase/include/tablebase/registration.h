// Finding, checking and registering the table files on a list of folders.
#pragma once

#include <cstdint>
#include <string>

#include "tablebase/config.h"

namespace TABLEBASE_NS {

// Folder entries and file names longer than this register nothing.
inline constexpr size_t kTablebaseMaxPathLength = 1023;

// Highest table number looked for under the name whose extension has lost its
// point ("kqkrnbw.emd").
#ifndef TABLEBASE_POINTLESS_NAME_LAST_TABLE
#define TABLEBASE_POINTLESS_NAME_LAST_TABLE 145
#endif
inline constexpr int kPointlessNameLastTable = TABLEBASE_POINTLESS_NAME_LAST_TABLE;

// Compressed files opened by registration during the run.
extern int compressedFileCount;

// Forgets every registration, builds the enumeration tables and the signature
// tree on the first call, and registers the files found in the folders of
// `pathList` (entries separated by ',' or ';'; an empty entry is the current
// folder; earlier entries win). Returns the largest number of men among the
// registered tables: 0 (none, or a null list), 3, 4, 5 or 6. A present but
// unusable file prints one "***" line and ends the process with exit code 1.
// No probe may run meanwhile.
int InitTablebases(const char* pathList);

// Registers one part of a table side from a folder: 1 when it is registered
// (now or before), 0 when no file is found.
int RegisterTablebases(const std::string& folder, int table, int side, int part);

// Ends the process with the corrupted message unless `entries` fits the side.
void CheckTablebaseFileSize(int table, int side, uint64_t entries, const char* name);

// The file name of a table side and part in a folder, without any compressed
// form: "folder/kbnkbp.2.nbb".
std::string TablebaseFileName(const std::string& folder, int table, int side, int part);

}  // namespace TABLEBASE_NS
