#include "audio/PreviewButton.h"

#include "audio/Sndtools.h"

void TPreviewButton::Toggle(const QTreeWidget *list,
                            const std::function<void(const QString &)> &play) {
  if (Previewing()) {
    Tools->Stop();
    SetPreviewing(false);
    return;
  }
  const QList<QTreeWidgetItem *> selected = list->selectedItems();
  if (selected.isEmpty())
    return;
  SetPreviewing(true);
  play(selected.first()->text(0));
}
