// Reader of compressed table files: open a file, then read and decode its
// blocks through a block state.
//
//   std::unique_ptr<DatacompFileInfo> info;
//   DatacompOpen(&info, file);                    // once, at registration
//   DatacompInitBlockState(state, output);        // output: 8192 + slack bytes
//   DatacompReadBlock(state, info.get(), file, i);
//   DatacompDecodeBlock(info.get(), state, output + state->decodedLength);
#pragma once

#include "tablebase/datacomp/block_state.h"
#include "tablebase/datacomp/config.h"
#include "tablebase/datacomp/crc.h"
#include "tablebase/datacomp/errors.h"
#include "tablebase/datacomp/file_info.h"
