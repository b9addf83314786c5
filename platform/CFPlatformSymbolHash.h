// The hash under which the platform library files its exported names, for C++ callers that
// work it out at compile time and hand it to CFPlatformResolveFunctionWithHash. The same
// function serves the library at run time, so the two cannot drift apart.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace cfp_hash {

static_assert(std::endian::native == std::endian::little,
              "names are read as little-endian words, at compile time as at run time");

// Names are short: they are read a word at a time, the last word overlapping the one before,
// so that hashing and comparing a name takes no loop over its bytes.

constexpr uint64_t LoadWord(const char* bytes, size_t count) {
  if (std::is_constant_evaluated()) {
    uint64_t word = 0;
    for (size_t i = 0; i < count; ++i)
      word |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[i])) << (8 * i);
    return word;
  }
  if (count == 8) {
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    return word;
  }
  uint32_t half;
  std::memcpy(&half, bytes, 4);
  return half;
}

constexpr uint64_t WordAt(const char* bytes, size_t offset) { return LoadWord(bytes + offset, 8); }

// A name of up to 8 bytes packed in one word: two names of the same length pack alike exactly
// when their bytes are the same.
constexpr uint64_t ShortWord(const char* bytes, size_t length) {
  if (length >= 4) return LoadWord(bytes, 4) << 32 | LoadWord(bytes + length - 4, 4);
  if (length == 0) return 0;
  const auto byte = [&](size_t i) { return static_cast<uint64_t>(static_cast<uint8_t>(bytes[i])); };
  return byte(0) | byte(length / 2) << 8 | byte(length - 1) << 16;
}

// The word that ends the name: its last 8 bytes, or all of a shorter name.
constexpr uint64_t LastWord(const char* bytes, size_t length) {
  return length >= 8 ? WordAt(bytes, length - 8) : ShortWord(bytes, length);
}

constexpr uint64_t NameHash(const char* name, size_t length) {
  constexpr uint64_t kMultiplier = 0xFF51AFD7ED558CCDull;
  uint64_t hash = 0x9E3779B97F4A7C15ull ^ length;
  for (size_t i = 0; i + 8 < length; i += 8) {
    hash = (hash ^ WordAt(name, i)) * kMultiplier;
    hash ^= hash >> 32;
  }
  hash = (hash ^ LastWord(name, length)) * kMultiplier;
  return hash ^ (hash >> 29);
}

}  // namespace cfp_hash
