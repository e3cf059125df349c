// Test support without GoogleTest, shared with the fuzz targets: releasing
// a read document.
#pragma once

namespace harness {

// Releases everything the reader made and leaves the document as at
// program start, with an empty LineList.
void ResetDocument();

}  // namespace harness
