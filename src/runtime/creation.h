// Creation of an object by one of its creation procedures, the way the system makes objects: a
// default-constructed object that the procedure then sets up.
#pragma once

#include <utility>

#include "runtime/ref_counted.h"

namespace runtime {

// A new heap object of class T, made by its creation procedure `creation` with `args`.
template <class T, class CREATION, class... ARGS>
Ref<T> create(CREATION creation, ARGS&&... args) {
  Ref<T> object = adopt_ref(new T);
  ((*object).*creation)(std::forward<ARGS>(args)...);
  return object;
}

// A new object of class T as a value (for views that nobody tells apart by identity).
template <class T, class CREATION, class... ARGS>
T created(CREATION creation, ARGS&&... args) {
  T object;
  (object.*creation)(std::forward<ARGS>(args)...);
  return object;
}

}  // namespace runtime
