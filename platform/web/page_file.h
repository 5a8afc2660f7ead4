#pragma once

namespace tolmo {

// From now on a texture the page is given, chosen or dropped, is what `fileName` in the working
// folder stands for: the platform's files (TFileSource::SetPlatformFileFinder) open it there.
void UsePageFiles(const char* fileName);

}  // namespace tolmo
