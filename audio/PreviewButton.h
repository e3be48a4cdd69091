#pragma once
#include <QPushButton>
#include <QString>
#include <QTreeWidget>
#include <functional>

// The converters' and the ripper's preview button: its own caption while
// idle, "Stop Preview" while the preview it started plays.
class TPreviewButton : public QPushButton {
public:
  TPreviewButton(const QString &idleCaption, QWidget *parent)
      : QPushButton(idleCaption, parent), idle_(idleCaption) {}
  bool Previewing() const { return text() != idle_; }
  void SetPreviewing(bool on) { setText(on ? "Stop Preview" : idle_); }
  // A click: stops the running preview, or starts one of the list's first
  // selected item (the text of its first column) through play.
  void Toggle(const QTreeWidget *list, const std::function<void(const QString &)> &play);

private:
  QString idle_;
};
