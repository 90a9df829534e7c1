// A small PNG encoder for 8-bit RGBA pictures, shared by the asset generator and the hosts.
#pragma once

#include <cstdint>
#include <vector>

// `pixels` holds width x height values 0xAARRGGBB, top row first. Empty when the compressor
// cannot have the memory it needs.
std::vector<uint8_t> png_encode_rgba(int32_t width, int32_t height,
                                     const std::vector<uint32_t>& pixels);
