#pragma once
// A minimal test runner: reports "Testing <name>..." and "Passed." or "Failed." on standard output.
// A test fails when it answers false, raises a JqError or hits a failed JqAssert.

bool JqUnitTest(const char* name, bool (*test)());
