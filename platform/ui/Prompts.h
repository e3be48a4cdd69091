#pragma once
// Every modal prompt the program shows goes through TPrompts, so tests can
// install a scripted answerer and never wait on a modal loop.
#include <QString>
#include <QStringList>

class QWidget;

class TPrompts {
public:
  enum Icon { IconNone, IconInformation, IconWarning, IconError, IconQuestion };
  // Button sets and answers, valued like the classic message-box codes.
  enum Buttons { ButOk = 0, ButOkCancel = 1, ButYesNoCancel = 3, ButYesNo = 4 };
  enum Answer { AnsOk = 1, AnsCancel = 2, AnsYes = 6, AnsNo = 7 };

  virtual ~TPrompts() = default;
  virtual int MessageBox(QWidget *owner, const QString &text, const QString &caption,
                         Icon icon, Buttons buttons = ButOk) = 0;
  // A box whose buttons are `choices`, in that order, the last also taken by
  // Esc and the frame: the index of the one chosen.
  virtual int Choose(QWidget *owner, const QString &text, const QString &caption, Icon icon,
                     const QStringList &choices) = 0;
  // Returns false when the user cancels; value holds the initial text and the answer.
  virtual bool InputQuery(QWidget *owner, const QString &caption, const QString &prompt,
                          QString &value) = 0;
  // Empty list / empty string when the user cancels.
  virtual QStringList OpenFiles(QWidget *owner, const QString &caption, const QString &filter,
                                const QString &startDir) = 0;
  virtual QString OpenFile(QWidget *owner, const QString &caption, const QString &filter,
                           const QString &startDir) = 0;
  virtual QString BrowseForFolder(QWidget *owner, const QString &caption,
                                  const QString &startDir) = 0;
  // The name to save under, asked with `start` (a folder or a file name)
  // shown; the dialog asks before an existing file is replaced. Empty when
  // the user cancels.
  virtual QString SaveFile(QWidget *owner, const QString &caption, const QString &filter,
                           const QString &start) = 0;
};

// The prompts in force. Never null: the desktop dialogs unless a test set others.
TPrompts &Prompts();
// Installs p (not owned) in place of the desktop dialogs; nullptr restores them.
void SetPrompts(TPrompts *p);

// While one lives, message boxes are not shown: their text goes to standard
// error and they answer as if dismissed (Ok where Ok is all, else Cancel or
// No). For work nobody at the screen asked for, such as a media-control
// request: a box would wait for a person, one per request. The other prompts
// are those in force before.
class TUnattendedPrompts final : public TPrompts {
public:
  TUnattendedPrompts();
  ~TUnattendedPrompts() override;
  TUnattendedPrompts(const TUnattendedPrompts &) = delete;
  TUnattendedPrompts &operator=(const TUnattendedPrompts &) = delete;

  int MessageBox(QWidget *owner, const QString &text, const QString &caption, Icon icon,
                 Buttons buttons = ButOk) override;
  // The last choice, as a dismissed box.
  int Choose(QWidget *owner, const QString &text, const QString &caption, Icon icon,
             const QStringList &choices) override;
  bool InputQuery(QWidget *owner, const QString &caption, const QString &prompt,
                  QString &value) override;
  QStringList OpenFiles(QWidget *owner, const QString &caption, const QString &filter,
                        const QString &startDir) override;
  QString OpenFile(QWidget *owner, const QString &caption, const QString &filter,
                   const QString &startDir) override;
  QString BrowseForFolder(QWidget *owner, const QString &caption, const QString &startDir) override;
  QString SaveFile(QWidget *owner, const QString &caption, const QString &filter,
                   const QString &start) override;

private:
  TPrompts *previous_; // the override to put back, null for the desktop's
  TPrompts &before_;   // the prompts in force before
};
