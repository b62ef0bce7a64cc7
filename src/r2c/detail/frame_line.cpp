#include "r2c/detail/frame_line.hpp"

#include <string>

#include "common/keyword_line.hpp"
#include "common/text.hpp"

namespace vrenk::r2c::detail {

namespace {

std::string_view skip_blanks(std::string_view text) {
  const std::size_t at = text.find_first_not_of(" \t");
  return at == std::string_view::npos ? std::string_view{} : text.substr(at);
}

// Splits `text` at the first of `separators`: the piece before it (blanks around it
// dropped) goes to `piece`, the text after it stays in `text`. False when there is none.
bool take_piece(std::string_view& text, std::string_view separators, std::string_view& piece) {
  const std::size_t at = text.find_first_of(separators);
  if (at == std::string_view::npos) return false;
  piece = trim(text.substr(0, at));
  text.remove_prefix(at + 1);
  return true;
}

}  // namespace

bool parse_time_stamp(std::string_view stamp, FrameHeader& frame, const LineSource& source) {
  std::string_view rest = stamp;
  std::string_view piece;
  if (rest.find('/') != std::string_view::npos) {
    take_piece(rest, "/", piece);
    frame.year = integer_value(source, piece);
    if (!take_piece(rest, "/", piece)) return false;
    frame.month = integer_value(source, piece);
    rest = skip_blanks(rest);
    if (!take_piece(rest, " \t", piece)) return false;  // a date without a time
    frame.day = integer_value(source, piece);
  }
  if (!take_piece(rest, ":", piece)) return false;
  frame.hour = integer_value(source, piece);
  // Minutes, seconds and the fraction follow; nothing uses them.
  return true;
}

bool parse_frame_line(std::string_view value, FrameHeader& frame, const LineSource& source) {
  std::string token;
  std::string rest;
  if (next_token(value, token, rest) == 0) return false;
  frame.frame_number = integer_value(source, token);
  std::string after_step;
  if (next_token(rest, token, after_step) == 0) return false;
  frame.step_number = integer_value(source, token);
  if (next_token(after_step, token, rest) == 0) return false;
  return parse_time_stamp(token, frame, source);
}

}  // namespace vrenk::r2c::detail
