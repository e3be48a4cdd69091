// One main for every test binary: a headless Qt application around GoogleTest.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "app/Application.h"

int main(int argc, char **argv) {
  if (!std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Rips ask a database after their last track: never the public one from a
  // test, a closed port on this machine unless a test serves one.
  setenv("KORVANE_ACCURATERIP_URL", "http://127.0.0.1:9/", 1);
  // The same for the disc's titles and cover, asked when the ripper shows a disc.
  for (const char *service : {"KORVANE_MUSICBRAINZ_URL", "KORVANE_CDDB_URL", "KORVANE_COVERART_URL"})
    setenv(service, "http://127.0.0.1:9/", 1);
  ::testing::InitGoogleTest(&argc, argv);
  TApplication app(argc, argv);
  QApplication::setApplicationName("Korvane");
  // No test ever waits on a real modal prompt: unscripted ones answer Ok or cancel.
  TScriptedPrompts fallback;
  return RUN_ALL_TESTS();
}
