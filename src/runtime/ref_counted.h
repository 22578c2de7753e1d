// Intrusive reference counting: objects shared by reference are released when the last reference goes.
//
// Ownership is in the type. A new object starts with one reference, which `adopt_ref` takes over;
// `Ref` and `RefPtr` then count. References and raw pointers only borrow: a counted reference to
// an object that is already held by one is taken by name (`counted_ref`, `counted_ptr`), never by
// an implicit conversion. An object that lives in place (on the stack, inside another object)
// keeps its first count and must not be counted at all: when it dies with counted references
// left, its destructor stops the process rather than let them dangle.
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

  // A counted object reaches here through its last `unref`, with a count of 0; an object that
  // lives in place still has the count it started with. Anything more is a counted reference
  // that would outlive the object. Only the test is inline, so that every destructor can inline
  // it and the test folds away for objects in place; the report is out of line.
  virtual ~REF_COUNTED() {
    if (count_ > 1) stop_with_references_left(count_ - 1);
  }

 private:
  // Reports the `left` counted references and stops the process.
  [[noreturn]] static void stop_with_references_left(uint32_t left);

  mutable uint32_t count_ = 1;
};

template <class T>
class Ref;
template <class T>
class RefPtr;

// Takes over the one reference that a new object starts with.
template <class T>
Ref<T> adopt_ref(T* object);
// A new counted reference to `object`, which a counted reference already holds.
template <class T>
Ref<T> counted_ref(T& object);
// A new counted reference to `object` (void for null), which a counted reference already holds.
template <class T>
RefPtr<T> counted_ptr(T* object);

// A reference that is never void.
template <class T>
class Ref {
 public:
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(COUNT{}, other.ptr()) {}
  Ref(const Ref& other) : Ref(COUNT{}, other.object_) {}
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

  // A moved-from reference holds no object: using it stops on an assertion where they are on.
  T* operator->() const {
    assert(object_);
    return object_;
  }
  T& operator*() const {
    assert(object_);
    return *object_;
  }
  T* ptr() const { return object_; }
  // Borrowing the object for a call.
  operator T&() const {
    assert(object_);
    return *object_;
  }

  // Gives up the reference without dropping it.
  T* leak() { return std::exchange(object_, nullptr); }

 private:
  struct ADOPT {};
  struct COUNT {};
  Ref(ADOPT, T* object) : object_(object) {}
  Ref(COUNT, T* object) : object_(object) { object_->ref(); }
  friend Ref adopt_ref<T>(T*);
  friend Ref counted_ref<T>(T&);
  T* object_;
};

template <class T>
Ref<T> adopt_ref(T* object) {
  return Ref<T>(typename Ref<T>::ADOPT{}, object);
}

template <class T>
Ref<T> counted_ref(T& object) {
  return Ref<T>(typename Ref<T>::COUNT{}, &object);
}

// A reference that may be void.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(std::nullptr_t) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  RefPtr(const Ref<U>& other) : RefPtr(COUNT{}, other.ptr()) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  RefPtr(Ref<U>&& other) : object_(other.leak()) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  RefPtr(const RefPtr<U>& other) : RefPtr(COUNT{}, other.ptr()) {}
  RefPtr(const RefPtr& other) : RefPtr(COUNT{}, other.object_) {}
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
  struct COUNT {};
  RefPtr(COUNT, T* object) : object_(object) {
    if (object_) object_->ref();
  }
  friend RefPtr counted_ptr<T>(T*);
  T* object_ = nullptr;
};

template <class T>
RefPtr<T> counted_ptr(T* object) {
  return RefPtr<T>(typename RefPtr<T>::COUNT{}, object);
}

// Whether T is a counted reference (Ref or RefPtr), and to objects of which class.
template <class T>
struct IS_REF : std::false_type {};
template <class T>
struct IS_REF<Ref<T>> : std::true_type {
  using TARGET = T;
};
template <class T>
struct IS_REF<RefPtr<T>> : std::true_type {
  using TARGET = T;
};

}  // namespace runtime
