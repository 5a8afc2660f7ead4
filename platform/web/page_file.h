#pragma once

#include <memory>
#include <string>

#include "bitmap/byte_source.h"

namespace tolmo {

// The file the page was given that `fileName` stands for in the working folder, or null where
// it stands for none: the platform's files (TFileSource::SetPlatformFileFinder).
std::unique_ptr<TFileSource> FindPageFile(const std::string& fileName);

}  // namespace tolmo
