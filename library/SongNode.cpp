#include "library/SongNode.h"

TSongNode::TSongNode(const QString &fileName, const QString &title, quint64 seq)
    : QTreeWidgetItem(NodeType), FileName(fileName), Title(title), Seq(seq) {}

QVariant TSongNode::data(int column, int role) const {
  if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
    return Title;
  return QTreeWidgetItem::data(column, role);
}

int TSongNode::ImageIndex() const {
  return FileName.endsWith(".wav", Qt::CaseInsensitive) ? WavImage : OtherImage;
}

aSongFile TSongNode::Song() const {
  return {FileName, parent() ? parent()->text(0) : QString(), Title};
}

std::optional<aSongFile> SongOf(const QTreeWidgetItem *node) {
  if (!node || node->type() != TSongNode::NodeType)
    return std::nullopt;
  return static_cast<const TSongNode *>(node)->Song();
}
