// The part of NewFile that is the same on every system: owning one open
// handle, moved and dropped. Creating, writing and closing are per system
// (posix/file_io.cpp, win32/file_io.cpp), as is drop().
#include "platform/file_io.h"

namespace qz::platform {

NewFile::NewFile(NewFile&& other) noexcept : handle_(other.handle_) { other.handle_ = kClosed; }

NewFile& NewFile::operator=(NewFile&& other) noexcept {
    if (this != &other) {
        drop();
        handle_ = other.handle_;
        other.handle_ = kClosed;
    }
    return *this;
}

NewFile::~NewFile() { drop(); }

}  // namespace qz::platform
