#include "files/JpegCoefficients.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

namespace pindle::files {

namespace {

// Rows kept behind the output's position, beyond what it asks for: the block smoothing of
// progressive files reads the rows above the one it decodes.
constexpr JDIMENSION kMarginRows = 16;

CoefficientRelease* hookOf(j_common_ptr cinfo) {
    return static_cast<CoefficientRelease*>(cinfo->client_data);
}

}  // namespace

void CoefficientRelease::install(jpeg_decompress_struct& cinfo) {
    cinfo.client_data = this;
    request_ = cinfo.mem->request_virt_barray;
    access_ = cinfo.mem->access_virt_barray;
    cinfo.mem->request_virt_barray = &CoefficientRelease::request;
    cinfo.mem->access_virt_barray = &CoefficientRelease::access;
}

// These run inside libjpeg, which may jump out of them: they hold nothing that needs
// destroying, and a failure to keep their own records only turns the release off.
jvirt_barray_ptr CoefficientRelease::request(j_common_ptr cinfo, int pool, boolean preZero,
                                             JDIMENSION blocksPerRow, JDIMENSION rowCount,
                                             JDIMENSION maxAccess) {
    CoefficientRelease* self = hookOf(cinfo);
    const jvirt_barray_ptr handle =
        self->request_(cinfo, pool, preZero, blocksPerRow, rowCount, maxAccess);
    if (self->usable_) {
        try {
            self->buffers_.push_back(
                {handle, static_cast<std::size_t>(blocksPerRow) * sizeof(JBLOCK), {}, 0});
            self->buffers_.back().rows.assign(rowCount, nullptr);
        } catch (const std::bad_alloc&) {
            self->usable_ = false;
        }
    }
    return handle;
}

JBLOCKARRAY CoefficientRelease::access(j_common_ptr cinfo, jvirt_barray_ptr handle,
                                       JDIMENSION first, JDIMENSION count, boolean writable) {
    CoefficientRelease* self = hookOf(cinfo);
    const JBLOCKARRAY rows = self->access_(cinfo, handle, first, count, writable);
    if (!self->usable_) return rows;
    for (Buffer& buffer : self->buffers_) {
        if (buffer.handle != handle) continue;
        for (JDIMENSION i = 0; i < count && first + i < buffer.rows.size(); ++i)
            buffer.rows[first + i] = rows[i];
        // The output reads the rows in order, from `first` on, once the scans are read.
        if (self->output_ && !writable && first > kMarginRows)
            self->release(buffer, first - kMarginRows);
        break;
    }
    return rows;
}

// Hands back the whole pages of the rows from `released` to `upTo`, where the memory
// manager holds them one after the other (it may split a buffer into several blocks).
void CoefficientRelease::release(Buffer& buffer, JDIMENSION upTo) {
    if (upTo <= buffer.released || upTo > buffer.rows.size()) return;
    const JDIMENSION from = buffer.released;
    buffer.released = upTo;
    for (JDIMENSION i = from; i < upTo; ++i)
        if (buffer.rows[i] == nullptr) return;
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    JDIMENSION runStart = from;
    for (JDIMENSION i = from + 1; i <= upTo; ++i) {
        const bool contiguous =
            i < upTo && reinterpret_cast<std::uintptr_t>(buffer.rows[i]) ==
                            reinterpret_cast<std::uintptr_t>(buffer.rows[i - 1]) + buffer.rowBytes;
        if (contiguous) continue;
        const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(buffer.rows[runStart]);
        const std::uintptr_t end =
            reinterpret_cast<std::uintptr_t>(buffer.rows[i - 1]) + buffer.rowBytes;
        // The page where the run begins may be handed back whole when the row before the
        // run lies before it in the same block and was handed back already.
        std::uintptr_t alignedBegin = (begin + page - 1) / page * page;
        if (runStart > 0 && runStart == from &&
            reinterpret_cast<std::uintptr_t>(buffer.rows[runStart - 1]) + buffer.rowBytes ==
                begin &&
            reinterpret_cast<std::uintptr_t>(buffer.rows[runStart - 1]) <= begin / page * page)
            alignedBegin = begin / page * page;
        const std::uintptr_t alignedEnd = end / page * page;
        if (alignedEnd > alignedBegin)
            madvise(reinterpret_cast<void*>(alignedBegin), alignedEnd - alignedBegin,
                    MADV_DONTNEED);
        runStart = i;
    }
}

}  // namespace pindle::files
