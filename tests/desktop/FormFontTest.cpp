// Every form of ours in one typeface and size: the one the captions and
// control sizes are laid out for.
#include <QFontInfo>
#include <QInputDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <memory>

#include "TestHelpers.h"
#include "app/Main.h"
#include "audio/Cdripper.h"
#include "audio/Progress.h"
#include "convert/Mp3towav.h"
#include "convert/Wavtomp3_blade.h"
#include "library/Addlist.h"
#include "library/ImportProgress.h"
#include "library/Listedit.h"
#include "settings/Preferences.h"

namespace {

// The font as drawn: the family and pixel size it resolved to.
std::string Drawn(const QWidget *w) {
  const QFontInfo f(w->font());
  return QString("%1 %2px%3").arg(f.family()).arg(f.pixelSize()).arg(f.bold() ? " bold" : "").toStdString();
}

// The desktop's input box, as the add dialog's "Song Name?" asks: its font.
std::string InputBoxFont(QWidget *owner) {
  TPrompts *scripted = &Prompts();
  SetPrompts(nullptr);
  std::string font;
  WhenShown<QInputDialog>([&](QInputDialog *d) { font = Drawn(d->findChild<QLabel *>()); });
  QString name = "intro.mp3";
  Prompts().InputQuery(owner, "Song Name?", "Please enter a song name for your playlist.", name);
  SetPrompts(scripted);
  return font;
}

TEST(FormFont, EveryFormUsesOne) {
  TTestModules m;
  const TfrmPref prefs(frmMain);
  const std::string form = Drawn(&prefs);
  const TfrmCdRipper ripper(frmMain);
  const TfrmMp3ToWav toWav(frmMain);
  const TfrmWavToMp3 toMp3(frmMain);
  TfrmAddToList add(frmMain);
  const TfrmEdit edit(frmMain);
  TfrmImport import(frmMain);
  import.setAttribute(Qt::WA_DeleteOnClose, false); // it lives on the stack here
  const struct {
    const char *what;
    const QWidget *w;
  } forms[] = {{"ripper", &ripper},      {"MP3 to WAV", &toWav},        {"WAV to MP3", &toMp3},
               {"progress", frmProgress}, {"add songs", &add},           {"its grid", add.ListEditor},
               {"edit", &edit},           {"its file name", edit.LabelFile},
               {"import", &import},       {"its log", import.Memo}};
  for (const auto &f : forms) {
    const std::string expected = f.w == edit.LabelFile ? form + " bold" : form;
    EXPECT_EQ(Drawn(f.w), expected) << f.what;
  }
  add.show();
  EXPECT_EQ(InputBoxFont(&add), form) << "the Song Name? box";
}

} // namespace
