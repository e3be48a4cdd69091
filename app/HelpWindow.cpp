#include "app/HelpWindow.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

QVariant THelpBrowser::loadResource(int type, const QUrl &name) {
  if (type == QTextDocument::HtmlResource && name.isLocalFile() &&
      !QFileInfo(name.toLocalFile()).isFile())
    return QString("<html><head><title>Page not found</title></head><body>"
                   "<h2>Page not found</h2><p>The help page %1 is missing. Installing "
                   "Korvane again puts the help pages back.</p></body></html>")
        .arg(name.toLocalFile().toHtmlEscaped());
  return QTextBrowser::loadResource(type, name);
}

THelpWindow::THelpWindow(const QString &contents, QWidget *owner)
    : QWidget(owner, Qt::Window), contents_(QUrl::fromLocalFile(contents)) {
  setObjectName("frmHelp");
  resize(760, 560);

  ButContents = new QPushButton("Contents", this);
  ButBack = new QPushButton("Back", this);
  ButForward = new QPushButton("Forward", this);
  Browser = new THelpBrowser(this);
  ButBack->setEnabled(false);
  ButForward->setEnabled(false);

  auto *bar = new QHBoxLayout;
  bar->addWidget(ButContents);
  bar->addWidget(ButBack);
  bar->addWidget(ButForward);
  bar->addStretch();
  auto *box = new QVBoxLayout(this);
  box->addLayout(bar);
  box->addWidget(Browser);

  connect(ButContents, &QPushButton::clicked, this, [this] { Browser->setSource(contents_); });
  connect(ButBack, &QPushButton::clicked, Browser, &QTextBrowser::backward);
  connect(ButForward, &QPushButton::clicked, Browser, &QTextBrowser::forward);
  connect(Browser, &QTextBrowser::backwardAvailable, ButBack, &QWidget::setEnabled);
  connect(Browser, &QTextBrowser::forwardAvailable, ButForward, &QWidget::setEnabled);
  connect(Browser, &QTextBrowser::sourceChanged, this, &THelpWindow::UpdateCaption);
  UpdateCaption();
}

void THelpWindow::ShowPage(const QUrl &page) {
  Browser->setSource(page);
  // Without a window manager (or with one that ignores the owner) a new
  // window opens at the screen's corner.
  if (!testAttribute(Qt::WA_Moved) && parentWidget())
    move(parentWidget()->geometry().center() - rect().center());
  show();
  raise();
  activateWindow();
}

void THelpWindow::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_Escape ||
      (e->key() == Qt::Key_W && e->modifiers() == Qt::ControlModifier)) {
    close();
    return;
  }
  QWidget::keyPressEvent(e);
}

void THelpWindow::UpdateCaption() {
  const QString title = Browser->documentTitle();
  setWindowTitle(title.isEmpty() ? "Korvane Help" : "Korvane Help - " + title);
}
