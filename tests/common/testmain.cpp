// One main for every test binary: a headless Qt application around GoogleTest.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "app/Application.h"

int main(int argc, char **argv) {
  if (!std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  TApplication app(argc, argv);
  QApplication::setApplicationName("Korvane");
  // No test ever waits on a real modal prompt: unscripted ones answer Ok or cancel.
  TScriptedPrompts fallback;
  return RUN_ALL_TESTS();
}
