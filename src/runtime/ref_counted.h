// Intrusive reference counting: objects shared by reference are released when the last reference goes.
#pragma once

#include <cassert>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace runtime {

// The count. It cannot be copied or moved: a copy of an object is a new object with a count of its own.
class REF_COUNTED {
 public:
  REF_COUNTED() = default;
  REF_COUNTED(const REF_COUNTED&) = delete;
  REF_COUNTED& operator=(const REF_COUNTED&) = delete;

  void ref() const { ++count_; }
  // Deletes the object when the last reference goes; the destructor chain is its release step.
  void unref() const {
    assert(count_ > 0);
    if (--count_ == 0) delete this;
  }
  [[nodiscard]] uint32_t ref_count() const { return count_; }

  virtual ~REF_COUNTED() = default;

 private:
  mutable uint32_t count_ = 1;
};

template <class T>
class Ref;
template <class T>
class RefPtr;

// Takes over the one reference that a new object starts with.
template <class T>
Ref<T> adopt_ref(T* object);

// A reference that is never void.
template <class T>
class Ref {
 public:
  Ref(T& object) : object_(&object) { object_->ref(); }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(*other.ptr()) {}
  Ref(const Ref& other) : Ref(*other.object_) {}
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(Ref<U>&& other) noexcept : object_(other.leak()) {}
  ~Ref() {
    if (object_) object_->unref();
  }
  Ref& operator=(Ref other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  T* ptr() const { return object_; }
  operator T&() const { return *object_; }

  // Gives up the reference without dropping it.
  T* leak() { return std::exchange(object_, nullptr); }

 private:
  struct ADOPT {};
  Ref(ADOPT, T* object) : object_(object) {}
  friend Ref adopt_ref<T>(T*);
  T* object_;
};

template <class T>
Ref<T> adopt_ref(T* object) {
  return Ref<T>(typename Ref<T>::ADOPT{}, object);
}

// A reference that may be void.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(std::nullptr_t) {}
  RefPtr(T* object) : object_(object) {
    if (object_) object_->ref();
  }
  RefPtr(T& object) : RefPtr(&object) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  RefPtr(const Ref<U>& other) : RefPtr(other.ptr()) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  RefPtr(Ref<U>&& other) : object_(other.leak()) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  RefPtr(const RefPtr<U>& other) : RefPtr(other.ptr()) {}
  RefPtr(const RefPtr& other) : RefPtr(other.object_) {}
  RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ~RefPtr() {
    if (object_) object_->unref();
  }
  RefPtr& operator=(RefPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  T* ptr() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  bool operator==(std::nullptr_t) const { return object_ == nullptr; }

 private:
  T* object_ = nullptr;
};

}  // namespace runtime
