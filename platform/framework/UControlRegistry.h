#pragma once
// Registers the framework's standard controls, text panes, radio groups and dialog boxes under
// their class ids, so view resources may name them.

class UControlRegistry {
 public:
  static void RegisterClasses();
};
