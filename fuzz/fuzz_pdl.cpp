// The pdl header reader on arbitrary files, in both layouts. A `pdl_error` is a normal
// outcome; a grid it accepts must have been counted without overflow.
#include <cstdint>
#include <string>

#include "common/fatal.hpp"
#include "fuzz_support.hpp"
#include "grid/pdl_header.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vrenk;
  const std::string path = fuzz::write_input("grid.pdl", fuzz::as_text(data, size));

  PdlHeader header;
  try {
    read_pdl_header(path, path, header);
    FUZZ_CHECK(header.layout_known);
    if (header.layout == PdlHeader::Layout::keyword) {
      FUZZ_CHECK(header.taken.size() == 13);
      FUZZ_CHECK(header.columns == header.grid.xcount && header.rows == header.grid.ycount);
    }
  } catch (const pdl_error& e) {
    FUZZ_CHECK(e.line() <= header.lines);
  } catch (const file_error&) {
  }
  return 0;
}
