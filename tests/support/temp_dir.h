// A fresh folder under the system's temporary folder for one test, removed afterwards; or, when asked,
// kept (and named on stdout) after a failed test, for a look at what the program left.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

struct TempDir {
  enum class Keep { Never, AfterFailure };

  std::string path;

  explicit TempDir(Keep keep = Keep::Never) : keep_(keep) {
    std::string pattern = (std::filesystem::temp_directory_path() / "twinchop-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot make a temporary folder " + pattern + ": " + std::strerror(errno));
    path = pattern;
  }
  ~TempDir() {
    if (keep_ == Keep::AfterFailure && ::testing::Test::HasFailure()) {
      std::printf("the folder is kept in %s\n", path.c_str());
      return;
    }
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string File(const std::string& name) const { return path + "/" + name; }
  // A folder inside, made when missing.
  std::string Folder(const std::string& name) const {
    std::filesystem::create_directories(File(name));
    return File(name);
  }

 private:
  Keep keep_;
};
