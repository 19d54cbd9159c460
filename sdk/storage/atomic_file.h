// Small files the SDKs keep in the data folder, written so that a crash or power loss at any moment
// leaves either the old content or the new one, never a torn file, and read so that no planted link,
// device or FIFO in the folder can hang, grow or redirect the program.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace sdk {

// Writes `content` to a temporary file of a unique name beside `path` (created fresh, never through a
// link), flushes it to disk, renames it over `path` and flushes the folder. On failure `path` is
// untouched and `error` (if given) says why in one line.
bool WriteFileAtomically(const std::string& path, const std::string& content, std::string* error = nullptr);

// Opens `name`.tmp.<pid>.<n> beside `path` for writing with O_CREAT|O_EXCL|O_NOFOLLOW; -1 and `error`
// on failure. `temp` receives the name.
int CreateUniqueTemp(const std::string& path, std::string* temp, std::string* error);

enum class ReadFailure {
  None,
  Missing,   // no such file: not an error
  Unusable,  // a link, a FIFO, a device, a folder or too large: damage, to be moved aside
  Failed,    // the file is there but could not be read (permissions, I/O)
};

struct ReadRules {
  std::size_t maxBytes = 16u << 20;  // a longer file is Unusable and never read into memory
  bool followLinks = false;          // files of the data folder are never read through a link
};

// The whole of a regular file, opened non-blocking, or nothing; `failure` and `error` (if given)
// say why: empty for a missing file, the reason alone for an Unusable one ("not a regular file"), a
// line naming the file otherwise.
std::optional<std::string> ReadWholeFile(const std::string& path, const ReadRules& rules, std::string* error,
                                         ReadFailure* failure = nullptr);
// Files shipped with the game (which may be links): followed, 16 MiB at most; every error names the file.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error = nullptr);

// Opens a regular file for reading on the same rules (the caller reads it in pieces and closes it);
// -1 on failure.
int OpenRegularFile(const std::string& path, const ReadRules& rules, std::string* error,
                    ReadFailure* failure);

// Renames a damaged file aside (`path` + ".damaged", replacing an older one) so that it is kept for
// inspection and the next write starts clean; a link is moved as a link. Returns the new name, or
// empty on failure.
std::string MoveAside(const std::string& path);

// `folder` joined with `name`; `folder` empty means the current folder.
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace sdk
