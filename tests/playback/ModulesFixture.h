#pragma once
// The program's modules over a temporary folder, with scripted prompts and the
// silent device: the set-up the player, engine and converter tests share.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "AudioFixtures.h"
#include "EngineModules.h"
#include "TestHelpers.h"

// Modules: TTestModules (all of them, the main window too) or TEngineModules
// (the engine and what it works with, no window).
template <class Modules> class TModulesTestOf : public ::testing::Test {
protected:
  TSilentAudio silent;
  TScriptedPrompts prompts;
  Modules modules;
  QTemporaryDir dir;

  QString Path(const QString &name) const { return dir.path() + "/" + name; }
  QStringList Boxes() const { return prompts.BoxCaptions(); }
};

using TModulesTest = TModulesTestOf<TTestModules>;
