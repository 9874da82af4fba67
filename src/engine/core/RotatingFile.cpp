#include "engine/core/RotatingFile.h"

#include <filesystem>

namespace engine {

bool RotatingFile::open(const std::string& path, std::uintmax_t maxBytes) {
    close();
    path_ = path;
    maxBytes_ = maxBytes;
    file_.open(path, std::ios::app | std::ios::binary);
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    size_ = ec ? 0 : size;
    return file_.is_open();
}

void RotatingFile::close() {
    if (file_.is_open()) file_.close();
    file_.clear();
    size_ = 0;
}

void RotatingFile::rotate() {
    file_.close();
    std::error_code ec;
    std::filesystem::rename(path_, path_ + ".1", ec);
    // Where the old file cannot be kept aside, starting it afresh still keeps the folder within its bound.
    file_.clear();
    file_.open(path_, (ec ? std::ios::trunc : std::ios::app) | std::ios::out | std::ios::binary);
    size_ = 0;
}

bool RotatingFile::writeLine(std::string_view line) {
    if (!file_.is_open()) return false;
    std::uintmax_t bytes = line.size() + 1;
    if (size_ > 0 && size_ + bytes > maxBytes_) rotate();
    if (!file_.is_open()) return false;
    file_.write(line.data(), static_cast<std::streamsize>(line.size()));
    file_.put('\n');
    file_.flush();
    if (!file_) {
        // A write cut short (a full disk) must not leave part of a line for the next one to run on from.
        std::uintmax_t whole = size_;
        close();
        std::error_code ec;
        std::filesystem::resize_file(path_, whole, ec);
        return false;
    }
    size_ += bytes;
    return true;
}

}  // namespace engine
