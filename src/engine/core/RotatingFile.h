// An append-only file of text lines with a size bound: when the next line would take the file past the bound,
// the file becomes `<path>.1` (replacing the one kept before) and a fresh file starts. A line is never split
// between the two, so each file holds whole lines and together they hold the latest ones, oldest first.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

namespace engine {

class RotatingFile {
  public:
    /// Opens `path` for appending (creating it when absent), to be rotated past `maxBytes`; a file already
    /// over the bound is rotated at the first line. False when it cannot be opened.
    bool open(const std::string& path, std::uintmax_t maxBytes);
    void close();
    bool isOpen() const { return file_.is_open(); }
    const std::string& path() const { return path_; }

    /// Appends `line` and a newline and flushes, rotating first when the line would not fit. A line longer
    /// than the bound gets a file of its own. False when writing failed; the file is then closed, cut back to
    /// its last whole line.
    bool writeLine(std::string_view line);

  private:
    void rotate();

    std::string path_;
    std::ofstream file_;
    std::uintmax_t size_ = 0, maxBytes_ = 0;
};

}  // namespace engine
