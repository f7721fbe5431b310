#pragma once
// Whole-file reads and writes, folder creation, and a file created afresh and
// written in pieces, reporting the system's own error for every failure.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/io_error.h"
#include "platform/outcome.h"

namespace qz::platform {

// The error text of a read of something that is not a regular file (a
// FIFO, a device, a socket): such a read could wait for ever or never end.
inline constexpr const char* kNotRegularFile = "not a regular file";

// Every byte of the regular file at `file` (links followed), at most
// `maxBytes` of them. Anything else fails at once and is never read: a
// folder with the system's text for reading one, a FIFO, device or the
// like with kNotRegularFile. A file holding more than `maxBytes` fails with
// `tooLarge` set, having read no more than that.
Outcome<std::string, IoError> readWholeFile(const std::filesystem::path& file, std::uint64_t maxBytes = UINT64_MAX);

// The error of a read refused for the file's size.
inline IoError fileTooLarge(std::uint64_t maxBytes) {
    return IoError{false, "file is larger than " + std::to_string(maxBytes) + " bytes", true};
}

enum class Durability {
    Written,  // the bytes are handed to the system
    Flushed,  // and forced to the disk before the call returns
};

// Creates or truncates the file and writes `bytes` to it.
Outcome<Done, IoError> writeWholeFile(const std::filesystem::path& file, std::string_view bytes,
                                      Durability durability = Durability::Written);

// Creates the folder and every missing parent; an existing folder is fine,
// anything else in its place is an error.
Outcome<Done, IoError> createFolderAll(const std::filesystem::path& folder);

// A file this call creates: never one that was already there, nor a link to
// one (POSIX: readable and writable by this user alone). The path is used
// as the system's own (wide on Windows), so any name the file system holds
// works. Written in pieces; closed by close(), or when dropped.
class NewFile {
public:
    static Outcome<NewFile, IoError> create(const std::filesystem::path& file);

    NewFile(NewFile&& other) noexcept;
    NewFile& operator=(NewFile&& other) noexcept;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile();

    // Writes every byte (after a close: an error).
    Outcome<Done, IoError> write(std::string_view bytes);
    // Closes the file; a write the system held back may fail only here.
    Outcome<Done, IoError> close();

private:
    explicit NewFile(std::intptr_t handle) : handle_(handle) {}
    void drop();
    std::intptr_t handle_;  // the descriptor or HANDLE; kClosed once closed
    static constexpr std::intptr_t kClosed = -1;
};

}  // namespace qz::platform
