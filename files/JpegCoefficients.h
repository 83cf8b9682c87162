#pragma once

#include <cstdio>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <vector>

namespace pindle::files {

// Progressive and multi-scan JPEG files are decoded through whole-picture buffers of DCT
// coefficients (2 bytes a coefficient: as much as the picture itself for 4:2:0 colour, twice
// it for 4:4:4). Once every scan has been read, the picture is made from the buffers top to
// bottom, and a row of coefficients that the output has passed is not read again. This hook
// on libjpeg's memory manager hands the pages of such rows back to the system as the output
// goes on, so the coefficients and the picture are not held in full at the same time.
class CoefficientRelease {
  public:
    // Hooks the decoder's memory manager; call after jpeg_create_decompress. The object
    // must outlive the decoder's use of it.
    void install(jpeg_decompress_struct& cinfo);
    // Call once jpeg_start_decompress has returned: every scan is read, the output begins.
    void outputBegins() { output_ = true; }

  private:
    struct Buffer {
        jvirt_barray_ptr handle;
        std::size_t rowBytes;
        std::vector<JBLOCKROW> rows;  // each row's storage, as the memory manager gave it
        JDIMENSION released = 0;      // rows before this one are handed back
    };
    static jvirt_barray_ptr request(j_common_ptr cinfo, int pool, boolean preZero,
                                    JDIMENSION blocksPerRow, JDIMENSION rowCount,
                                    JDIMENSION maxAccess);
    static JBLOCKARRAY access(j_common_ptr cinfo, jvirt_barray_ptr handle, JDIMENSION first,
                              JDIMENSION count, boolean writable);
    void release(Buffer& buffer, JDIMENSION upTo);

    decltype(jpeg_memory_mgr::request_virt_barray) request_ = nullptr;
    decltype(jpeg_memory_mgr::access_virt_barray) access_ = nullptr;
    std::vector<Buffer> buffers_;
    bool output_ = false;
    bool usable_ = true;
};

}  // namespace pindle::files
