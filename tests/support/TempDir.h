// A fresh folder in the system's temporary directory for one test, removed with everything in it when the
// object goes, so that a test leaves nothing behind even when an assertion ends it early.
#pragma once

#include <string>
#include <string_view>

namespace support {

class TempDir {
  public:
    /// Makes `<temp>/slowshot-<purpose>-XXXXXX` with a unique suffix; throws std::runtime_error naming the
    /// path when the folder cannot be made (the test then fails with that message).
    explicit TempDir(std::string_view purpose = "test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The folder's absolute path, without a trailing slash.
    const std::string& path() const { return path_; }
    /// `path()/name`.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

}  // namespace support
