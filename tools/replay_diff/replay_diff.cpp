// replay_diff: compares two state logs (twinchop --state-log) and names the first tick and key where they
// part. Exit 0 when they are the same, 1 with that one line when they differ, 2 on bad input.
#include "app/state_log.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: replay_diff STATE_LOG_A STATE_LOG_B\n");
    return 2;
  }
  const app::StateLogDiff d = app::CompareStateLogFiles(argv[1], argv[2]);
  if (d.status == app::StateLogDiff::Status::BadInput) {
    std::fprintf(stderr, "replay_diff: %s\n", d.message.c_str());
    return 2;
  }
  std::printf("%s\n", d.message.c_str());
  return static_cast<int>(d.status);
}
