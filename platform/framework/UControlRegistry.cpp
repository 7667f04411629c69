/*
 * Registers the standard controls, buttons, captions, text fields, pictures, progress bars, radio
 * and tab groups, group boxes and dialog boxes with URegistrar, so that a view resource naming one
 * of their class ids can build it. RegisterClasses has to run before any view resource that names
 * these classes is read.
 */
#include "platform/framework/UControlRegistry.h"

#include "platform/framework/LButton.h"
#include "platform/framework/LCaption.h"
#include "platform/framework/LDialogBox.h"
#include "platform/framework/LEditField.h"
#include "platform/framework/LGroupBox.h"
#include "platform/framework/LPicture.h"
#include "platform/framework/LProgressBar.h"
#include "platform/framework/LRadioGroup.h"
#include "platform/framework/LStdControl.h"
#include "platform/framework/LStdPopupMenu.h"
#include "platform/framework/LTabGroup.h"
#include "platform/framework/LToggleButton.h"
#include "platform/framework/URegistrar.h"

void UControlRegistry::RegisterClasses() {
  // Each call builds the registry entry from the class type given as the template argument alone,
  // so letting view resources name another control takes one more line here and its include.
  URegistrar::RegisterClass_<LControl>();
  URegistrar::RegisterClass_<LStdControl>();
  URegistrar::RegisterClass_<LStdButton>();
  URegistrar::RegisterClass_<LStdCheckBox>();
  URegistrar::RegisterClass_<LStdRadioButton>();
  URegistrar::RegisterClass_<LStdPopupMenu>();
  URegistrar::RegisterClass_<LPopupButton>();
  URegistrar::RegisterClass_<LSlider>();
  URegistrar::RegisterClass_<LProgressBar>();
  URegistrar::RegisterClass_<LButton>();
  URegistrar::RegisterClass_<LToggleButton>();
  URegistrar::RegisterClass_<LRadioGroup>();
  URegistrar::RegisterClass_<LCaption>();
  URegistrar::RegisterClass_<LStaticText>();
  URegistrar::RegisterClass_<LPicture>();
  URegistrar::RegisterClass_<LEditField>();
  URegistrar::RegisterClass_<LDialogBox>();
  URegistrar::RegisterClass_<LBevelButton>();
  URegistrar::RegisterClass_<LGroupBox>();
  URegistrar::RegisterClass_<LTabGroup>();
}
