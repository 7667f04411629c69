/*
 * Checks the Gestalt emulation against a table of selectors, where answered ones return noErr with
 * their value and unanswered ones return gestaltUndefSelectorErr and leave the response alone. A
 * null response pointer gives paramErr, and Navigation Services report present and load and unload
 * without error.
 */
#include <gtest/gtest.h>

#include "platform/toolbox/MacGestalt.h"

TEST(MacGestalt, AnswersTable) {
  struct Case {
    const char* selector;
    OSErr err;
    SInt32 value;  // expected response; untouched (the sentinel) when the selector is not answered
  };
  constexpr SInt32 kSentinel = 0x5A5A5A5A;
  const Case cases[] = {
      {"qtim", noErr, 0x03000000},
      {"thds", gestaltUndefSelectorErr, kSentinel},
      {"appr", noErr, 1},
      {"apvr", noErr, 0x0110},
      {"scr#", noErr, 1},
      {"sysv", noErr, 0x1000},
      {"ICAp", gestaltUndefSelectorErr, kSentinel},
      {"zzzz", gestaltUndefSelectorErr, kSentinel},
  };
  for (const Case& c : cases) {
    char code[5] = {c.selector[0], c.selector[1], c.selector[2], c.selector[3], 0};
    // Preset to the sentinel, so a row expecting the sentinel proves the call never wrote the
    // variable.
    SInt32 response = kSentinel;
    EXPECT_EQ(Gestalt(FourCC(code), &response), c.err) << c.selector;
    EXPECT_EQ(response, c.value) << c.selector;
  }
  EXPECT_EQ(Gestalt(FourCC("qtim"), nullptr), paramErr);
}

TEST(MacGestalt, NavigationServicesPresent) {
  EXPECT_TRUE(NavServicesAvailable());
  EXPECT_EQ(NavLoad(), noErr);
  EXPECT_EQ(NavUnload(), noErr);
}
