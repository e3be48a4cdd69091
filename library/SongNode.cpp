#include "library/SongNode.h"

#include "platform/base/Collate.h"

int LeadingNumber(QStringView value) {
  qsizetype end = 0;
  while (end < value.size() && end < 6 && value[end] >= u'0' && value[end] <= u'9')
    ++end;
  return end ? value.left(end).toInt() : 0;
}

quint32 TrackOrder(const QString &track, const QString &disc) {
  const int t = LeadingNumber(track);
  if (t <= 0)
    return kNoTrack;
  const int d = LeadingNumber(disc);
  // 12 bits of disc, 20 of track: more than any set holds.
  return quint32(qBound(1, d, 0xFFE)) << 20 | quint32(qMin(t, 0xFFFFF));
}

TSongNode::TSongNode(const QString &fileName, const QString &title, quint64 seq, quint32 order,
                     const QString &artist)
    : QTreeWidgetItem(NodeType), FileName(fileName), Title(title), Artist(artist), Seq(seq), Order(order) {}

QString TSongNode::Caption() const { return Artist.isEmpty() ? Title : Title + QStringLiteral(" — ") + Artist; }

QVariant TSongNode::data(int column, int role) const {
  if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
    return Caption();
  return QTreeWidgetItem::data(column, role);
}

bool SongBefore(const TSongNode &a, const TSongNode &b) {
  if (a.Order != b.Order)
    return a.Order < b.Order;
  const int c = CollateCompare(a.Title, b.Title);
  return c != 0 ? c < 0 : a.Seq < b.Seq;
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
