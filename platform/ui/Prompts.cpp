#include "platform/ui/Prompts.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/ui/Fonts.h"

namespace {

// File names on Linux are case-sensitive: "*.mp3" would hide "SONG.MP3".
// Each pattern of the filter also matches in upper case.
QString AnyCaseFilter(const QString &filter) {
  static const QRegularExpression patterns(R"(\(([^)]*)\))");
  QString out = filter;
  auto it = patterns.globalMatch(filter);
  qsizetype shift = 0;
  while (it.hasNext()) {
    auto m = it.next();
    QStringList list = m.captured(1).split(' ', Qt::SkipEmptyParts);
    for (const QString &p : m.captured(1).split(' ', Qt::SkipEmptyParts))
      if (p.toUpper() != p && !list.contains(p.toUpper()))
        list << p.toUpper();
    const QString joined = list.join(' ');
    out.replace(m.capturedStart(1) + shift, m.capturedLength(1), joined);
    shift += joined.size() - m.capturedLength(1);
  }
  return out;
}

class TDesktopPrompts final : public TPrompts {
public:
  int MessageBox(QWidget *owner, const QString &text, const QString &caption, Icon icon,
                 Buttons buttons) override {
    QMessageBox box(owner);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case IconInformation: box.setIcon(QMessageBox::Information); break;
    case IconWarning: box.setIcon(QMessageBox::Warning); break;
    case IconError: box.setIcon(QMessageBox::Critical); break;
    case IconQuestion: box.setIcon(QMessageBox::Question); break;
    case IconNone: break;
    }
    switch (buttons) {
    case ButOk: box.setStandardButtons(QMessageBox::Ok); break;
    case ButOkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case ButYesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case ButYesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return AnsOk;
    case QMessageBox::Yes: return AnsYes;
    case QMessageBox::No: return AnsNo;
    default: return AnsCancel;
    }
  }

  int Choose(QWidget *owner, const QString &text, const QString &caption, Icon icon,
             const QStringList &choices) override {
    QMessageBox box(owner);
    box.setWindowTitle(caption);
    box.setText(text);
    box.setIcon(icon == IconWarning  ? QMessageBox::Warning
                : icon == IconError  ? QMessageBox::Critical
                : icon == IconQuestion ? QMessageBox::Question
                : icon == IconInformation ? QMessageBox::Information
                                          : QMessageBox::NoIcon);
    std::vector<QPushButton *> buttons;
    for (const QString &c : choices)
      buttons.push_back(box.addButton(c, QMessageBox::ActionRole));
    if (!buttons.empty())
      box.setEscapeButton(buttons.back());
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i)
      if (box.clickedButton() == buttons[i])
        return int(i);
    return int(choices.size()) - 1;
  }

  bool InputQuery(QWidget *owner, const QString &caption, const QString &prompt,
                  QString &value) override {
    QInputDialog box(owner);
    box.setFont(FormFont()); // a window does not take its owner's font
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setTextValue(value);
    if (box.exec() != QDialog::Accepted)
      return false;
    value = box.textValue();
    return true;
  }

  QStringList OpenFiles(QWidget *owner, const QString &caption, const QString &filter,
                        const QString &startDir) override {
    return QFileDialog::getOpenFileNames(owner, caption, startDir, AnyCaseFilter(filter));
  }

  QString OpenFile(QWidget *owner, const QString &caption, const QString &filter,
                   const QString &startDir) override {
    return QFileDialog::getOpenFileName(owner, caption, startDir, AnyCaseFilter(filter));
  }

  QString BrowseForFolder(QWidget *owner, const QString &caption,
                          const QString &startDir) override {
    return QFileDialog::getExistingDirectory(owner, caption, startDir);
  }

  QString SaveFile(QWidget *owner, const QString &caption, const QString &filter,
                   const QString &start) override {
    return QFileDialog::getSaveFileName(owner, caption, start, AnyCaseFilter(filter));
  }
};

TPrompts *g_override = nullptr;

} // namespace

TPrompts &Prompts() {
  static TDesktopPrompts desktop;
  return g_override ? *g_override : desktop;
}

void SetPrompts(TPrompts *p) { g_override = p; }

TUnattendedPrompts::TUnattendedPrompts() : previous_(g_override), before_(Prompts()) {
  SetPrompts(this);
}

TUnattendedPrompts::~TUnattendedPrompts() { SetPrompts(previous_); }

int TUnattendedPrompts::MessageBox(QWidget *, const QString &text, const QString &caption, Icon,
                                   Buttons buttons) {
  std::fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name,
               caption.toLocal8Bit().constData(),
               text.simplified().toLocal8Bit().constData());
  switch (buttons) {
  case ButOk: return AnsOk;
  case ButYesNo: return AnsNo;
  default: return AnsCancel;
  }
}

int TUnattendedPrompts::Choose(QWidget *, const QString &text, const QString &caption, Icon,
                               const QStringList &choices) {
  std::fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name,
               caption.toLocal8Bit().constData(), text.simplified().toLocal8Bit().constData());
  return int(choices.size()) - 1;
}

bool TUnattendedPrompts::InputQuery(QWidget *owner, const QString &caption, const QString &prompt,
                                    QString &value) {
  return before_.InputQuery(owner, caption, prompt, value);
}

QStringList TUnattendedPrompts::OpenFiles(QWidget *owner, const QString &caption,
                                          const QString &filter, const QString &startDir) {
  return before_.OpenFiles(owner, caption, filter, startDir);
}

QString TUnattendedPrompts::OpenFile(QWidget *owner, const QString &caption, const QString &filter,
                                     const QString &startDir) {
  return before_.OpenFile(owner, caption, filter, startDir);
}

QString TUnattendedPrompts::BrowseForFolder(QWidget *owner, const QString &caption,
                                            const QString &startDir) {
  return before_.BrowseForFolder(owner, caption, startDir);
}

QString TUnattendedPrompts::SaveFile(QWidget *owner, const QString &caption, const QString &filter,
                                     const QString &start) {
  return before_.SaveFile(owner, caption, filter, start);
}
