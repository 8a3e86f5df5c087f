// An open file of the system (a descriptor, a Windows handle) owned by one
// object and closed when that object goes; movable, not copyable.
#pragma once

#include <cstdint>
#include <utility>

namespace morvane::platform {

// Closes a descriptor or handle the system gave; defined once per system.
void close_system_handle(std::intptr_t handle);

class OwnedHandle {
 public:
  static constexpr std::intptr_t kNone = -1;  // also INVALID_HANDLE_VALUE

  explicit OwnedHandle(std::intptr_t handle) : handle_(handle) {}
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, kNone)) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, kNone);
    }
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() { reset(); }

  std::intptr_t get() const { return handle_; }

 private:
  void reset() {
    if (handle_ != kNone) close_system_handle(std::exchange(handle_, kNone));
  }

  std::intptr_t handle_;
};

}  // namespace morvane::platform
