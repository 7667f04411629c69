#pragma once
// Reads one class's own fields from a view-resource stream by the class's declared field list
// (kViewClassLayouts, or kAppViewClassLayouts for the application's own classes, in
// ResourceFormat.h), the same list the resource compiler writes from. Stream constructors take
// their values from here by name, so the bytes they read always follow the declaration. Asking
// for a name the class does not declare throws ExceptionCode(paramErr).

#include <string>
#include <vector>

#include "platform/framework/FrameworkTypes.h"

class LStream;

class SViewFields {
 public:
  // Throws ExceptionCode(paramErr) for a class without a layout; the stream's own exception when
  // it ends early.
  SViewFields(LStream& stream, ClassIDT classID);

  SInt32 Int(const char* name) const;
  Boolean Bool(const char* name) const;
  void Text(const char* name, Str255 out) const;
  Rect RectValue(const char* name) const;

 private:
  struct Value {
    const char* name;
    SInt64 number = 0;
    std::string text;
    Rect rect{};
  };
  const Value& Find(const char* name) const;

  std::vector<Value> mValues;
};
