#pragma once
// The application object and the program's life: single-instance check,
// the modules in their start-up order, the message loop.
#include <QApplication>
#include <exception>

class TApplication : public QApplication {
  Q_OBJECT
public:
  TApplication(int &argc, char **argv);
  // No exception ever crosses the event loop: it goes to the error handler.
  bool notify(QObject *receiver, QEvent *event) override;
  static void HandleException(const std::exception &e);
};

// The program entry; always returns 0.
int KorvaneMain(int argc, char **argv);
