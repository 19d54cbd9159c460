// A process-unique key per C++ type, for the container and the signal bus (no RTTI tables).
#pragma once

#include <typeinfo>

namespace engine {

using TypeKey = const void*;

template <class T>
struct TypeKeyOf {
  static constexpr char tag = 0;
};

template <class T>
constexpr TypeKey KeyOf() {
  return &TypeKeyOf<T>::tag;
}

template <class T>
const char* TypeName() {
  return typeid(T).name();
}

}  // namespace engine
