#pragma once
// Frames of a NetCDF-4 variable read from its HDF5 chunks as they are stored, and
// decoded here: libdeflate inflates a chunk about three times as fast as zlib, which
// HDF5's own deflate filter uses and which cannot be replaced (HDF5 keeps its filters
// of ids below 256 to itself). Applies to a variable of 32- or 64-bit reals in the byte
// order of the machine, stored in chunks of one time step each (a chunk holding the whole
// frame or a tile of it) with no filters but shuffle and deflate: what vrenk_convert
// writes, and what nccopy and CDO write by default. Any other variable is read by the
// NetCDF library, and so is a frame whose chunk is missing or cannot be decoded here:
// the library gives the fill values of the one and its own error for the other.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct libdeflate_decompressor;

namespace vrenk::convert {

class ChunkFrameReader {
 public:
  /// The reader for variable `name` of the NetCDF-4 file `path`, dimensioned (time, y, x)
  /// with `rows` y and `cols` x and read as 32-bit reals (`single`) or 64-bit ones, or
  /// nullptr when the variable is not stored in a way decoded here. The file is open in
  /// the NetCDF library meanwhile, which HDF5 shares with this reader.
  static std::unique_ptr<ChunkFrameReader> open(const std::string& path, const std::string& name, std::size_t rows,
                                                std::size_t cols, bool single);
  ChunkFrameReader(const ChunkFrameReader&) = delete;
  ChunkFrameReader& operator=(const ChunkFrameReader&) = delete;
  ~ChunkFrameReader();

  /// Reads the frame at time index `time` into `values` (rows x cols reals of the type
  /// chosen at opening, in the file's order); false, with `values` undefined, when a chunk
  /// of it is not stored or does not decode.
  bool read(std::size_t time, void* values);

  /// How many chunks make one frame.
  std::size_t chunks_per_frame() const { return tiles_y_ * tiles_x_; }

 private:
  ChunkFrameReader() = default;
  static std::unique_ptr<ChunkFrameReader> open_quietly(const std::string& path, const std::string& name,
                                                        std::size_t rows, std::size_t cols, bool single);
  bool read_quietly(std::size_t time, void* values);
  bool decode(std::size_t stored, unsigned mask, unsigned char* out);
  /// Whether each frame is one chunk of exactly its shape, decoded straight into the frame.
  bool whole_frame_chunks() const { return chunk_rows_ == rows_ && chunk_cols_ == cols_; }

  std::int64_t file_ = -1, dataset_ = -1;  // HDF5 identifiers
  std::size_t rows_ = 0, cols_ = 0, value_size_ = 0;
  std::size_t chunk_rows_ = 0, chunk_cols_ = 0, chunk_bytes_ = 0;
  std::size_t tiles_y_ = 0, tiles_x_ = 0;
  int shuffle_at_ = -1, deflate_at_ = -1;  // places in the filter pipeline, -1 for none
  libdeflate_decompressor* decompressor_ = nullptr;
  std::vector<unsigned char> stored_;    // a chunk as stored
  std::vector<unsigned char> inflated_;  // an inflated chunk still shuffled
  std::vector<unsigned char> tile_;      // a decoded chunk that is one tile of the frame
};

/// How a chunk is stored: its size decoded, the size of its elements, and the places of
/// the shuffle and deflate filters in its pipeline (-1 for none).
struct ChunkCoding {
  std::size_t chunk_bytes = 0;
  std::size_t value_size = 0;
  int shuffle_at = -1, deflate_at = -1;
};

/// Decodes the `stored` bytes of a chunk written with the filters that `mask` does not
/// mark as skipped into `out` (chunk_bytes); `scratch` (chunk_bytes) holds the inflated
/// chunk before it is unshuffled. False when the bytes do not decode to exactly one chunk.
bool decode_chunk(const ChunkCoding& coding, libdeflate_decompressor* decompressor, const unsigned char* stored,
                  std::size_t stored_size, unsigned mask, unsigned char* scratch, unsigned char* out);

/// Stops HDF5 from printing its error stack on the calling thread, as the NetCDF library
/// does on the thread that first opens a file: a thread that opens files later would
/// otherwise print the library's expected failures (attributes it looks for and does not
/// find) to standard error.
void quiet_hdf5_errors_on_this_thread();

/// Undoes HDF5's shuffle of `bytes` bytes of elements of `element_size` bytes: plane j of
/// the input holds byte j of every element, planes one after the other; the
/// `bytes % element_size` bytes that make no whole element are the same at the end of
/// both. `in` and `out` do not overlap.
void unshuffle_bytes(const unsigned char* in, std::size_t bytes, std::size_t element_size, unsigned char* out);

}  // namespace vrenk::convert
