#pragma once
// Builds view hierarchies from view resources ('PPob', layout in ResourceFormat.h).
//
// Objects are built in stream order, each from its own record (a constructor cannot read past
// it). Panes go inside the view whose 'begs' they follow; attachments attach to the object built
// just before them. After the whole resource is built, FinishCreate runs on the first object,
// which reaches every pane, subpanes before their superview.
//
// The build fails as a whole — everything built is deleted and no object is answered — when the
// resource is missing, when a record is truncated or the stream ends early, when a class is not
// registered (a user object whose class is not registered is built as its base class), when the
// first object is not a pane, when a later pane has no view to go into, or when the nesting does
// not match. Exceptions of the constructors pass on after the same clean-up.

#include "platform/framework/FrameworkTypes.h"

class LPane;
class LStream;

class UReanimator {
 public:
  static LPane* ReadViewResource(ResIDT id);
  static LPane* ObjectsFromStream(LStream* stream);
};
