#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

// Reading a chosen file for the import: its bytes as UTF-8 text.
namespace corvantis::import {

struct FileText {
  std::string text;  // UTF-8
  // "UTF-8", or "Windows-1252" when the bytes were not valid UTF-8 (what
  // spreadsheet programs save as "ANSI").
  std::string encoding;
};

// The bytes as they are when they are valid UTF-8, else read as Windows-1252.
FileText decode_file_text(std::string bytes);

// Whether bytes can be a text file: no NUL byte, and at most one byte in a
// hundred a control character other than tab, line feed, carriage return
// and form feed.
bool looks_like_text(std::string_view bytes);

// Reads a regular file of at most 64 MB and decodes it; fails with a text
// for the user when it cannot or when the file is not text.
Result<FileText> read_file_text(const std::string& path);

}  // namespace corvantis::import
