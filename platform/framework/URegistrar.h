#pragma once
// The classes view resources may name: a four-character class id to a function that builds the
// object from its stream. A later registration of the same id replaces the earlier one.
//
// RegisterClass_<T> also records what the object is (pane, commander, attachment) and how to
// delete it, so the reanimator can place it and clean up after a failed build.

#include <type_traits>

#include "platform/framework/FrameworkTypes.h"

class LStream;
class LPane;
class LCommander;
class LAttachment;

using ClassCreatorFunc = void* (*)(LStream* stream);

struct SRegisteredClass {
  ClassCreatorFunc create = nullptr;
  void (*destroy)(void*) = nullptr;
  LPane* (*asPane)(void*) = nullptr;
  LCommander* (*asCommander)(void*) = nullptr;
  LAttachment* (*asAttachment)(void*) = nullptr;
};

class URegistrar {
 public:
  // An object the reanimator knows nothing about: a view resource that names it fails to build.
  static void RegisterClass(ClassIDT classID, ClassCreatorFunc creator);
  static void RegisterClass(ClassIDT classID, const SRegisteredClass& entry);
  static void UnregisterClass(ClassIDT classID);
  static const SRegisteredClass* FindClass(ClassIDT classID);

  template <class T>
  static void RegisterClass_(ClassIDT classID = T::class_ID) {
    SRegisteredClass entry;
    entry.create = [](LStream* stream) -> void* { return new T(stream); };
    entry.destroy = [](void* object) { delete static_cast<T*>(object); };
    entry.asPane = [](void* object) -> LPane* {
      if constexpr (std::is_base_of_v<LPane, T>) return static_cast<T*>(object);
      return nullptr;
    };
    entry.asCommander = [](void* object) -> LCommander* {
      if constexpr (std::is_base_of_v<LCommander, T>) return static_cast<T*>(object);
      return nullptr;
    };
    entry.asAttachment = [](void* object) -> LAttachment* {
      if constexpr (std::is_base_of_v<LAttachment, T>) return static_cast<T*>(object);
      return nullptr;
    };
    RegisterClass(classID, entry);
  }
};
