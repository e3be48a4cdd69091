#pragma once
// The program's modules over a temporary folder, with scripted prompts and the
// silent device: the set-up the player and converter tests share.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "AudioFixtures.h"
#include "TestHelpers.h"

class TModulesTest : public ::testing::Test {
protected:
  TSilentAudio silent;
  TScriptedPrompts prompts;
  TTestModules modules;
  QTemporaryDir dir;

  QString Path(const QString &name) const { return dir.path() + "/" + name; }
  QStringList Boxes() const { return prompts.BoxCaptions(); }
};
