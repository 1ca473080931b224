#pragma once

#include <string>
#include <string_view>

namespace zak::history {

// zlib's compress and uncompress for the stored images and key list files, which are
// mostly zeros or repeated text. Both throw std::runtime_error when zlib fails.
std::string Compress(std::string_view bytes);
// `size` is the length of the bytes before they were compressed.
std::string Uncompress(std::string_view compressed, std::size_t size);

}  // namespace zak::history
