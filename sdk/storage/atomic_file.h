// Small files the SDKs keep in the data folder, written so that a crash or power loss at any moment
// leaves either the old content or the new one, never a torn file.
#pragma once

#include <optional>
#include <string>

namespace sdk {

// Writes `content` to a temporary file beside `path`, flushes it to disk, renames it over `path` and
// flushes the folder. On failure `path` is untouched and `error` (if given) says why in one line.
bool WriteFileAtomically(const std::string& path, const std::string& content, std::string* error = nullptr);

// The whole file, or nothing when it does not exist or cannot be read (`error` then says which;
// empty for a missing file).
std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error = nullptr);

// Renames a damaged file aside (`path` + ".damaged", replacing an older one) so that it is kept for
// inspection and the next write starts clean. Returns the new name, or empty on failure.
std::string MoveAside(const std::string& path);

// `folder` joined with `name`; `folder` empty means the current folder.
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace sdk
