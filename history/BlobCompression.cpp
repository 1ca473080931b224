/*
 * Wraps zlib's one-shot calls. Compress sizes its buffer by compressBound, the worst case, then
 * trims it to what was written. Uncompress needs the original length up front and rejects any
 * result of another length.
 */
#include "BlobCompression.h"

#include <zlib.h>

#include <stdexcept>

namespace zak::history {

std::string Compress(std::string_view bytes) {
    uLongf length = compressBound(bytes.size());
    std::string out(length, '\0');
    const int status =
        compress2(reinterpret_cast<Bytef*>(out.data()), &length,
                  reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), Z_BEST_COMPRESSION);
    if (status != Z_OK)
        throw std::runtime_error("cannot compress a stored file (zlib error " +
                                 std::to_string(status) + ")");
    // compress2 writes the length it used back into `length`, so the buffer shrinks from the bound
    // to the real size.
    out.resize(length);
    return out;
}

std::string Uncompress(std::string_view compressed, std::size_t size) {
    std::string out(size, '\0');
    uLongf length = size;
    const int status =
        uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                   reinterpret_cast<const Bytef*>(compressed.data()), compressed.size());
    if (status != Z_OK || length != size)
        throw std::runtime_error("a stored file does not uncompress to its recorded size");
    return out;
}

}  // namespace zak::history
