#pragma once
// The bytes of a file buffer. Unlike std::vector<char>, growing it leaves the new bytes
// uninitialised: the buffers are 1 MB and are always written before they are read, so
// zero-filling them at every open of a file (and touching each of their pages) is pure
// cost; in the sanitizer builds it is most of the cost of reading a small file.
#include <cstddef>
#include <cstring>
#include <memory>

namespace vrenk {

/// The size of the file buffers: 1 MB, or the few kilobytes that the fuzz build sets, so
/// that its small inputs also go through the paths that refill and grow a buffer, and an
/// input costs no megabytes of fresh memory.
#ifdef VRENK_FUZZ_FILE_BUFFER_BYTES
inline constexpr std::size_t file_buffer_bytes = VRENK_FUZZ_FILE_BUFFER_BYTES;
#else
inline constexpr std::size_t file_buffer_bytes = std::size_t{1} << 20;
#endif

class ByteBuffer {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char* data() { return bytes_.get(); }
  const char* data() const { return bytes_.get(); }
  char& operator[](std::size_t i) { return bytes_[i]; }
  char operator[](std::size_t i) const { return bytes_[i]; }

  /// Grows to `n` bytes keeping the current ones (the new ones are uninitialised), or
  /// shrinks to `n` keeping the first `n`.
  void resize(std::size_t n) {
    if (n > capacity_) {
      std::unique_ptr<char[]> grown(new char[n]);
      if (size_ > 0) std::memcpy(grown.get(), bytes_.get(), size_);
      bytes_ = std::move(grown);
      capacity_ = n;
    }
    size_ = n;
  }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace vrenk
