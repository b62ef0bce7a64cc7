/*
 * Pairs a final path with its ".partial" neighbour. commit renames one over the other, and the
 * destructor removes the temporary unless commit succeeded.
 */
#include "replaced_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vrenk::tools {

ReplacedFile::ReplacedFile(std::string final_path) : final_(std::move(final_path)), temporary_(final_ + ".partial") {}

ReplacedFile::~ReplacedFile() {
  if (!committed_) std::remove(temporary_.c_str());
}

bool ReplacedFile::commit(std::string& error) {
  // On failure, committed_ stays false, so the destructor still removes the temporary file.
  if (std::rename(temporary_.c_str(), final_.c_str()) != 0) {
    error = "cannot rename " + temporary_ + " to " + final_ + ": " + std::strerror(errno);
    return false;
  }
  committed_ = true;
  return true;
}

}  // namespace vrenk::tools
