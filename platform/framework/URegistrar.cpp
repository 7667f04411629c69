/*
 * Keeps the class table in one function-local map that exists from its first use on, even while
 * other files' static objects are still being initialized; lookups answer a pointer into that map.
 */
#include "platform/framework/URegistrar.h"

#include <map>

namespace {

std::map<ClassIDT, SRegisteredClass>& Classes() {
  static std::map<ClassIDT, SRegisteredClass> classes;
  return classes;
}

}  // namespace

void URegistrar::RegisterClass(ClassIDT classID, ClassCreatorFunc creator) {
  SRegisteredClass entry;
  entry.create = creator;
  RegisterClass(classID, entry);
}

void URegistrar::RegisterClass(ClassIDT classID, const SRegisteredClass& entry) {
  // An entry without a create function is ignored, leaving any earlier registration of the id in
  // place.
  if (entry.create) Classes()[classID] = entry;
}

void URegistrar::UnregisterClass(ClassIDT classID) { Classes().erase(classID); }

const SRegisteredClass* URegistrar::FindClass(ClassIDT classID) {
  const auto it = Classes().find(classID);
  // The pointer points into the map, so it is no longer valid after UnregisterClass of that id.
  return it == Classes().end() ? nullptr : &it->second;
}
