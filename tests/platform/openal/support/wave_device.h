// OpenAL Soft pointed at its wave-file driver for the whole test process: it reads its configuration
// once, at its first call, so every test that touches OpenAL asks for WaveOutputFile() first. Each process
// writes into a folder of its own, removed at exit.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace audiotest {

struct WaveDevice {
  std::string dir;
  std::string file;
  WaveDevice() {
    dir = (std::filesystem::temp_directory_path() / ("twinchop-al-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    file = dir + "/out.wav";
    const std::string conf = dir + "/alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=44100\n"
                        << "[wave]\nfile=" << file << "\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
  }
  ~WaveDevice() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

inline const std::string& WaveOutputFile() {
  static const WaveDevice device;
  return device.file;
}

}  // namespace audiotest
