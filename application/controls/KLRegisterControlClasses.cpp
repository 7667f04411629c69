/*
 * Registers the ten control classes with the framework's registrar so views read from streams can
 * create them, and unregisters them by class ID.
 */
#include "application/controls/KLRegisterControlClasses.h"

#include "application/controls/CArrowPopup.h"
#include "application/controls/CBrEditField.h"
#include "application/controls/CColorSlider.h"
#include "application/controls/CKLTrashButton.h"
#include "application/controls/CPicRadioButton.h"
#include "application/controls/CQvEditField.h"
#include "application/controls/CQvPalette.h"
#include "application/controls/CQvTitledPictButton.h"
#include "application/controls/CStdPopupMenu.h"
#include "application/controls/CSwatch.h"
#include "platform/framework/URegistrar.h"

namespace {

// Must list the same classes as the registration calls below. A class registered there but missing
// here stays registered after unregistering.
constexpr ClassIDT kControlClasses[] = {
    CQvPalette::class_ID,    CColorSlider::class_ID,        CSwatch::class_ID,         CBrEditField::class_ID,
    CQvEditField::class_ID,  CQvTitledPictButton::class_ID, CPicRadioButton::class_ID, CArrowPopup::class_ID,
    CStdPopupMenu::class_ID, CKLTrashButton::class_ID,
};

}  // namespace

void KLRegisterControlClasses() {
  URegistrar::RegisterClass_<CQvPalette>();
  URegistrar::RegisterClass_<CColorSlider>();
  URegistrar::RegisterClass_<CSwatch>();
  URegistrar::RegisterClass_<CBrEditField>();
  URegistrar::RegisterClass_<CQvEditField>();
  URegistrar::RegisterClass_<CQvTitledPictButton>();
  URegistrar::RegisterClass_<CPicRadioButton>();
  URegistrar::RegisterClass_<CArrowPopup>();
  URegistrar::RegisterClass_<CStdPopupMenu>();
  URegistrar::RegisterClass_<CKLTrashButton>();
}

void KLUnregisterControlClasses() {
  // Unregistering goes by the IDs alone, in the table's order.
  for (ClassIDT id : kControlClasses) URegistrar::UnregisterClass(id);
}
