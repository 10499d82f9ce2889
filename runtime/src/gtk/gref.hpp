// One owned reference of a GObject, released with its owner.
#pragma once

#include <glib-object.h>

namespace rt::detail {

template <class T>
class GRef {
 public:
  GRef() = default;
  // Adopts a reference the caller already owns, adding none; ref() adds one instead.
  explicit GRef(T* take) : p_(take) {}
  GRef(const GRef&) = delete;
  GRef& operator=(const GRef&) = delete;
  GRef(GRef&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  GRef& operator=(GRef&& o) noexcept {
    if (this != &o) {
      // The self-move check above keeps reset() from dropping the very reference that would be
      // kept.
      reset();
      p_ = o.p_;
      o.p_ = nullptr;
    }
    return *this;
  }
  ~GRef() { reset(); }
  // Null stays null, with no ref taken.
  static GRef ref(T* p) { return GRef(p ? static_cast<T*>(g_object_ref(p)) : nullptr); }
  void reset() {
    if (p_) g_object_unref(p_);
    p_ = nullptr;
  }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

}  // namespace rt::detail
