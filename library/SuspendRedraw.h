#pragma once
// Keeps a widget from repainting while it changes, also when a step throws.
#include <QWidget>

class TSuspendRedraw {
public:
  explicit TSuspendRedraw(QWidget *w) : w_(w), was_(w->updatesEnabled()) { w_->setUpdatesEnabled(false); }
  ~TSuspendRedraw() { w_->setUpdatesEnabled(was_); }
  TSuspendRedraw(const TSuspendRedraw &) = delete;
  TSuspendRedraw &operator=(const TSuspendRedraw &) = delete;

private:
  QWidget *w_;
  bool was_;
};
