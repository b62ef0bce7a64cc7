#include "chunk_frame_reader.hpp"

#include <hdf5.h>
#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vrenk::convert {

static_assert(std::is_same_v<hid_t, std::int64_t>, "HDF5 identifiers are held as 64-bit integers");

namespace {

// Closes an HDF5 identifier of any kind when the scope ends.
class Held {
 public:
  explicit Held(hid_t id) : id_(id) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (id_ >= 0) H5Idec_ref(id_);
  }
  hid_t get() const { return id_; }
  hid_t release() {
    const hid_t id = id_;
    id_ = -1;
    return id;
  }

 private:
  hid_t id_;
};

// The dataset of a NetCDF variable of `rows` x `cols` frames: the one of its name (or path), or,
// for a variable that shares its name with a dimension it does not describe, the one the
// NetCDF library names after it (the first is then the dimension's).
hid_t open_dataset(hid_t file, const std::string& name, std::size_t rows, std::size_t cols) {
  // A variable in a group is named by its path ("/Grid/precipitation").
  const std::size_t slash = name.rfind('/');
  const std::string group = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (!group.empty() && group != "/" && H5Lexists(file, group.substr(0, group.size() - 1).c_str(), H5P_DEFAULT) <= 0)
    return -1;
  for (const std::string& candidate : {group + base, group + "_nc4_non_coord_" + base}) {
    if (H5Lexists(file, candidate.c_str(), H5P_DEFAULT) <= 0) continue;
    Held dataset(H5Dopen2(file, candidate.c_str(), H5P_DEFAULT));
    if (dataset.get() < 0) continue;
    const Held space(H5Dget_space(dataset.get()));
    hsize_t dims[3] = {};
    if (space.get() >= 0 && H5Sget_simple_extent_ndims(space.get()) == 3 &&
        H5Sget_simple_extent_dims(space.get(), dims, nullptr) == 3 && dims[1] == rows && dims[2] == cols)
      return dataset.release();
  }
  return -1;
}

#if defined(__SSE2__)
// Elements 16 at a time: 16 bytes of each plane interleaved, bytes of pairs of planes
// first, then pairs of those. Returns how many elements were done.
std::size_t unshuffle_4(const unsigned char* in, std::size_t n, unsigned char* out) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n + i));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * n + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * n + i));
    const __m128i ab_lo = _mm_unpacklo_epi8(a, b), ab_hi = _mm_unpackhi_epi8(a, b);
    const __m128i cd_lo = _mm_unpacklo_epi8(c, d), cd_hi = _mm_unpackhi_epi8(c, d);
    auto* o = reinterpret_cast<__m128i*>(out + 4 * i);
    _mm_storeu_si128(o + 0, _mm_unpacklo_epi16(ab_lo, cd_lo));
    _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(ab_lo, cd_lo));
    _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(ab_hi, cd_hi));
    _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(ab_hi, cd_hi));
  }
  return i;
}

std::size_t unshuffle_8(const unsigned char* in, std::size_t n, unsigned char* out) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    __m128i plane[8];
    for (std::size_t j = 0; j < 8; ++j) plane[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + j * n + i));
    // Bytes 2k and 2k+1 of elements 0-7 (lo) and 8-15 (hi).
    __m128i lo[4], hi[4];
    for (std::size_t k = 0; k < 4; ++k) {
      lo[k] = _mm_unpacklo_epi8(plane[2 * k], plane[2 * k + 1]);
      hi[k] = _mm_unpackhi_epi8(plane[2 * k], plane[2 * k + 1]);
    }
    // Bytes 0-3 (quad[g]) and 4-7 (quad[g + 4]) of elements 4g to 4g+3.
    const __m128i quad[8] = {
        _mm_unpacklo_epi16(lo[0], lo[1]), _mm_unpackhi_epi16(lo[0], lo[1]), _mm_unpacklo_epi16(hi[0], hi[1]),
        _mm_unpackhi_epi16(hi[0], hi[1]), _mm_unpacklo_epi16(lo[2], lo[3]), _mm_unpackhi_epi16(lo[2], lo[3]),
        _mm_unpacklo_epi16(hi[2], hi[3]), _mm_unpackhi_epi16(hi[2], hi[3]),
    };
    auto* o = reinterpret_cast<__m128i*>(out + 8 * i);
    for (std::size_t g = 0; g < 4; ++g) {
      _mm_storeu_si128(o + 2 * g, _mm_unpacklo_epi32(quad[g], quad[g + 4]));
      _mm_storeu_si128(o + 2 * g + 1, _mm_unpackhi_epi32(quad[g], quad[g + 4]));
    }
  }
  return i;
}
#endif

}  // namespace

void quiet_hdf5_errors_on_this_thread() { H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr); }

void unshuffle_bytes(const unsigned char* in, std::size_t bytes, std::size_t element_size, unsigned char* out) {
  const std::size_t n = element_size == 0 ? 0 : bytes / element_size;
  std::size_t done = 0;
#if defined(__SSE2__)
  if (element_size == 4) done = unshuffle_4(in, n, out);
  if (element_size == 8) done = unshuffle_8(in, n, out);
#endif
  for (std::size_t j = 0; j < element_size && done < n; ++j)
    for (std::size_t i = done; i < n; ++i) out[i * element_size + j] = in[j * n + i];
  if (bytes > n * element_size) std::memcpy(out + n * element_size, in + n * element_size, bytes - n * element_size);
}

std::unique_ptr<ChunkFrameReader> ChunkFrameReader::open(const std::string& path, const std::string& name,
                                                         std::size_t rows, std::size_t cols, bool single) {
  if (rows == 0 || cols == 0) return nullptr;
  // Whatever HDF5 refuses here only means that the library reads the variable: no messages.
  std::unique_ptr<ChunkFrameReader> reader;
  H5E_BEGIN_TRY { reader = open_quietly(path, name, rows, cols, single); }
  H5E_END_TRY;
  return reader;
}

std::unique_ptr<ChunkFrameReader> ChunkFrameReader::open_quietly(const std::string& path, const std::string& name,
                                                                 std::size_t rows, std::size_t cols, bool single) {
  // The NetCDF library has the file open with a weak close, which a second opening in the
  // same process must ask for too.
  const Held access(H5Pcreate(H5P_FILE_ACCESS));
  if (access.get() < 0 || H5Pset_fclose_degree(access.get(), H5F_CLOSE_WEAK) < 0) return nullptr;
  Held file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, access.get()));
  if (file.get() < 0) return nullptr;
  Held dataset(open_dataset(file.get(), name, rows, cols));
  if (dataset.get() < 0) return nullptr;
  const Held type(H5Dget_type(dataset.get()));
  if (type.get() < 0 || H5Tequal(type.get(), single ? H5T_NATIVE_FLOAT : H5T_NATIVE_DOUBLE) <= 0) return nullptr;

  const Held create(H5Dget_create_plist(dataset.get()));
  hsize_t chunk[3] = {};
  if (create.get() < 0 || H5Pget_layout(create.get()) != H5D_CHUNKED || H5Pget_chunk(create.get(), 3, chunk) != 3 ||
      chunk[0] != 1 || chunk[1] == 0 || chunk[2] == 0)
    return nullptr;
  std::unique_ptr<ChunkFrameReader> reader(new ChunkFrameReader);
  reader->value_size_ = single ? sizeof(float) : sizeof(double);
  const int filters = H5Pget_nfilters(create.get());
  if (filters < 0 || filters > 2) return nullptr;
  for (int i = 0; i < filters; ++i) {
    unsigned flags = 0;
    std::size_t count = 4;
    unsigned values[4] = {};
    const H5Z_filter_t id =
        H5Pget_filter2(create.get(), static_cast<unsigned>(i), &flags, &count, values, 0, nullptr, nullptr);
    // Shuffled before compressed, never after; the shuffle of the variable's own elements.
    if (id == H5Z_FILTER_SHUFFLE && reader->shuffle_at_ < 0 && reader->deflate_at_ < 0 && count >= 1 &&
        values[0] == reader->value_size_)
      reader->shuffle_at_ = i;
    else if (id == H5Z_FILTER_DEFLATE && reader->deflate_at_ < 0)
      reader->deflate_at_ = i;
    else
      return nullptr;
  }
  if (reader->deflate_at_ >= 0 && (reader->decompressor_ = libdeflate_alloc_decompressor()) == nullptr) return nullptr;

  reader->rows_ = rows;
  reader->cols_ = cols;
  reader->chunk_rows_ = static_cast<std::size_t>(chunk[1]);
  reader->chunk_cols_ = static_cast<std::size_t>(chunk[2]);
  reader->chunk_bytes_ = reader->chunk_rows_ * reader->chunk_cols_ * reader->value_size_;
  reader->tiles_y_ = (rows + reader->chunk_rows_ - 1) / reader->chunk_rows_;
  reader->tiles_x_ = (cols + reader->chunk_cols_ - 1) / reader->chunk_cols_;
  if (reader->shuffle_at_ >= 0 && reader->deflate_at_ >= 0) reader->inflated_.resize(reader->chunk_bytes_);
  // A chunk that is not the frame exactly (one tile of several, or one chunk larger than the
  // frame, as netCDF4-python makes for unlimited spatial dimensions) is decoded aside and
  // the part of it inside the frame copied.
  if (!reader->whole_frame_chunks()) reader->tile_.resize(reader->chunk_bytes_);
  reader->file_ = file.release();
  reader->dataset_ = dataset.release();
  return reader;
}

ChunkFrameReader::~ChunkFrameReader() {
  if (decompressor_ != nullptr) libdeflate_free_decompressor(decompressor_);
  if (dataset_ >= 0) H5Dclose(dataset_);
  if (file_ >= 0) H5Fclose(file_);
}

bool decode_chunk(const ChunkCoding& coding, libdeflate_decompressor* decompressor, const unsigned char* stored,
                  std::size_t stored_size, unsigned mask, unsigned char* scratch, unsigned char* out) {
  const bool inflate = coding.deflate_at >= 0 && (mask & (1u << coding.deflate_at)) == 0;
  const bool unshuffle = coding.shuffle_at >= 0 && (mask & (1u << coding.shuffle_at)) == 0;
  const unsigned char* data = stored;
  if (inflate) {
    if (decompressor == nullptr) return false;
    unsigned char* into = unshuffle ? scratch : out;
    // The chunk is known to inflate to exactly chunk_bytes: anything else is damage.
    if (libdeflate_zlib_decompress(decompressor, data, stored_size, into, coding.chunk_bytes, nullptr) !=
        LIBDEFLATE_SUCCESS)
      return false;
    data = into;
  } else if (stored_size != coding.chunk_bytes) {
    return false;
  }
  if (unshuffle)
    unshuffle_bytes(data, coding.chunk_bytes, coding.value_size, out);
  else if (data != out)
    std::memcpy(out, data, coding.chunk_bytes);
  return true;
}

// The `stored` bytes of a chunk, written with the filters that `mask` does not mark as
// skipped, decoded into `out` (one chunk).
bool ChunkFrameReader::decode(std::size_t stored, unsigned mask, unsigned char* out) {
  const ChunkCoding coding{chunk_bytes_, value_size_, shuffle_at_, deflate_at_};
  return decode_chunk(coding, decompressor_, stored_.data(), stored, mask, inflated_.data(), out);
}

bool ChunkFrameReader::read(std::size_t time, void* values) {
  // A chunk never written is an error to HDF5, and a message on the thread's error stack.
  bool done = false;
  H5E_BEGIN_TRY { done = read_quietly(time, values); }
  H5E_END_TRY;
  return done;
}

bool ChunkFrameReader::read_quietly(std::size_t time, void* values) {
  auto* frame = static_cast<unsigned char*>(values);
  const bool whole = whole_frame_chunks();
  for (std::size_t ty = 0; ty < tiles_y_; ++ty)
    for (std::size_t tx = 0; tx < tiles_x_; ++tx) {
      const hsize_t offset[3] = {time, ty * chunk_rows_, tx * chunk_cols_};
      hsize_t stored = 0;
      if (H5Dget_chunk_storage_size(dataset_, offset, &stored) < 0 || stored == 0) return false;
      if (stored_.size() < stored) stored_.resize(static_cast<std::size_t>(stored));
      std::uint32_t mask = 0;
      if (H5Dread_chunk(dataset_, H5P_DEFAULT, offset, &mask, stored_.data()) < 0) return false;
      if (whole) return decode(static_cast<std::size_t>(stored), mask, frame);
      if (!decode(static_cast<std::size_t>(stored), mask, tile_.data())) return false;
      // What of the tile lies inside the frame (tiles at the far edges reach past it).
      const std::size_t row0 = ty * chunk_rows_, col0 = tx * chunk_cols_;
      const std::size_t tile_rows = std::min(chunk_rows_, rows_ - row0);
      const std::size_t tile_cols = std::min(chunk_cols_, cols_ - col0);
      for (std::size_t r = 0; r < tile_rows; ++r)
        std::memcpy(frame + ((row0 + r) * cols_ + col0) * value_size_, tile_.data() + r * chunk_cols_ * value_size_,
                    tile_cols * value_size_);
    }
  return true;
}

}  // namespace vrenk::convert
