/*
 * Reads a view class's fields from the stream in the order its layout lists them and keeps each
 * one as a named value, so the accessors can look values up by name afterwards. Integers widen
 * into a 64-bit number, strings become std::string, and rectangles and points become a Rect.
 */
#include "platform/framework/SViewFields.h"

#include <cstring>

#include "platform/framework/LStream.h"
#include "platform/toolbox/MacErrors.h"
#include "platform/toolbox/MacTextUtils.h"
#include "platform/toolbox/ResourceFormat.h"

// A class without a layout throws before any byte is read, so the stream is left where it was.
SViewFields::SViewFields(LStream& stream, ClassIDT classID) {
  const ViewClassLayout* layout = FindAnyViewClassLayout(classID);
  if (!layout) throw MakeExceptionCode(paramErr);
  for (const ResField& field : layout->fields) {
    Value v;
    v.name = field.name;
    switch (field.kind) {
      case ResFieldKind::kUInt8:
      case ResFieldKind::kBoolean: {
        UInt8 b;
        stream >> b;
        v.number = b;
        break;
      }
      case ResFieldKind::kInt16: {
        SInt16 n;
        stream >> n;
        v.number = n;
        break;
      }
      case ResFieldKind::kInt32: {
        SInt32 n;
        stream >> n;
        v.number = n;
        break;
      }
      // Reading it unsigned keeps a four-character code with its high bit set positive in the
      // 64-bit number.
      case ResFieldKind::kOSType: {
        UInt32 n;
        stream >> n;
        v.number = n;
        break;
      }
      case ResFieldKind::kPString: {
        Str255 text;
        stream >> text;
        v.text = PStringToString(text);
        break;
      }
      case ResFieldKind::kRect: stream >> v.rect; break;
      case ResFieldKind::kPoint: {
        Point p;
        stream >> p;
        // A point becomes an empty rectangle with both corners on it: (v 10, h 20) gives {10, 20,
        // 10, 20}.
        v.rect = Rect{p.v, p.h, p.v, p.h};
        break;
      }
      default: throw MakeExceptionCode(paramErr);  // not a kind view classes use
    }
    mValues.push_back(std::move(v));
  }
}

// This is a linear search in which the first value of that name wins.
const SViewFields::Value& SViewFields::Find(const char* name) const {
  for (const Value& v : mValues) {
    if (std::strcmp(v.name, name) == 0) return v;
  }
  throw MakeExceptionCode(paramErr);
}

SInt32 SViewFields::Int(const char* name) const { return SInt32(Find(name).number); }
Boolean SViewFields::Bool(const char* name) const { return Find(name).number != 0; }
void SViewFields::Text(const char* name, Str255 out) const {
  StringToPString(Find(name).text, out);
}
Rect SViewFields::RectValue(const char* name) const { return Find(name).rect; }
