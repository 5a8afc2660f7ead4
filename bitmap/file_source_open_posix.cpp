/*
 * Opens every name as a file of the system's own.
 */
#include "bitmap/file_source_posix.h"

namespace tolmo {

std::unique_ptr<TFileSource> TFileSource::Open(const std::string& fileName) {
    return OpenPosixFile(fileName);
}

}  // namespace tolmo
