// SPDX-License-Identifier: MIT
// Ogg Vorbis decoded straight from an asset's bytes in memory, for the music stream and for
// long sounds decoded on a worker.
#pragma once

#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <memory>

#include "platform/assets/asset_source.h"

struct OggMemory {
    std::shared_ptr<const AssetBytes> bytes;
    size_t pos = 0;
};

// Opens `file` over `source`, which must stay put while the file is open. 0 on success, as
// ov_open_callbacks; on failure the file needs no clearing.
int OpenOggMemory(OggMemory& source, OggVorbis_File& file);
