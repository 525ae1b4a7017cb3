// The run-length encoded scan lines of the open file, decoded straight into
// the planes of video memory.
#pragma once

namespace imglook {

// Decodes lines yMin to yMax of the header from the file's position on: each
// line as four plane parts of bytesPerLine bytes (at least one), scan line y
// at video offset y*80 modulo 65536. Bytes past the end of the file are 0.
void DecodeImage();

}  // namespace imglook
